/*
 * Connects the input fields of a currency conversion to CurrencyConvertPresenterImpl, which holds
 * the values and does the arithmetic. User edits go to the presenter, and refreshFields() copies
 * its state back into the widgets, so the fields are never computed here. The constructor runs
 * start() first, builds the rows from the presenter's answers, and attaches itself as the view
 * only once the widgets exist. The action start() returned is carried out later, from the event
 * loop. Confirming closes the route and passes the completed values to the caller; a result
 * without values leaves the dialog open.
 */
#include "ui/currency/convertdialog/currency_convert_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/currency/currency_choose_widget.h"
#include "ui/currency/selected_currency_list_sheet.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/zt_money_formatter.h"

namespace {

// A fixed width for the labels and a minimum one for the trailing widgets keep the input fields of
// the separate row layouts aligned with each other.
constexpr int kCurrencyConvertLabelWidth = 92;
constexpr int kCurrencyConvertCodeWidth = 72;

QFrame* currencyConvertDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("currencyConvertDivider"));
    line->setFixedHeight(1);
    base::followTheme(line, [line] {
        line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(base::theme().dividerColor.name(QColor::HexArgb)));
    });
    return line;
}

// Equal text is left alone because setText() moves the cursor to the end and clears the undo
// history, which would disturb the field being typed in. A null field is accepted and ignored.
void currencyConvertSetText(QLineEdit* field, const QString& text) {
    if (field && field->text() != text) field->setText(text);
}

}  // namespace

CurrencyConvertDialog::CurrencyConvertDialog(int billType, std::optional<Asset> asset, const CurrencyValues& values,
                                             OnConfirmed onConfirmed, QWidget* parent)
    : QWidget(parent),
      _presenter(std::make_unique<CurrencyConvertPresenterImpl>(billType, std::move(asset), values, nullptr)),
      _onConfirmed(std::move(onConfirmed)) {
    setObjectName(QStringLiteral("CurrencyConvertDialog"));
    const S& s = S::current();
    // start() comes before any widget is made, as the editable flags, titles and symbols used
    // below are asked of the presenter afterwards. working is a reference into the presenter, not
    // a copy.
    const CurrencyConvertPresenterImpl::StartAction action = _presenter->start();
    const CurrencyValues& working = _presenter->values();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(0);
    auto* title = new QLabel(s.currency_convert_title(), this);
    title->setObjectName(QStringLiteral("currencyConvertTitle"));
    column->addWidget(title);
    column->addSpacing(4);
    auto* tips = new QLabel(s.currency_convert_tips(), this);
    tips->setWordWrap(true);
    column->addWidget(tips);
    column->addSpacing(12);
    column->addWidget(currencyConvertDivider(this));

    QList<QLabel*> rowLabels;
    // Adds one line of label, field and trailing widget, followed by a divider. It captures by
    // reference and is used only inside the constructor, so the references to column and the rest
    // stay valid.
    const auto addRow = [&](QWidget* label, QLineEdit* field, QWidget* trailing) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 8, 0, 8);
        row->setSpacing(8);
        label->setFixedWidth(kCurrencyConvertLabelWidth);
        row->addWidget(label, 0, Qt::AlignVCenter);
        row->addWidget(field, 1);
        trailing->setMinimumWidth(kCurrencyConvertCodeWidth);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
        column->addLayout(row);
        column->addWidget(currencyConvertDivider(this));
    };
    // Also records the label in rowLabels, which is how the theme callback finds it. A row label
    // created any other way would miss its styling.
    const auto makeLabel = [&](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        rowLabels.append(label);
        return label;
    };

    // Shared by the callbacks below that are handed to other objects or run later; each does
    // nothing once the dialog is gone.
    QPointer<CurrencyConvertDialog> self(this);
    _src = makeField(_presenter->srcEditable(), 2, 12);
    _src->setObjectName(QStringLiteral("currencyConvertSrc"));
    _srcCode = new CurrencyChooseWidget(working.srcSymbol.value_or(QString()), [self] {
        if (self) self->_chooseSrcSymbol();
    }, _presenter->canChangeSrcSymbol(), this);
    addRow(makeLabel(_presenter->getFromAmountName()), _src, _srcCode);

    // The fee field is created even when there is no fee row, because the signal connections, the
    // tab order, refreshFields() and the theme callback use it without a null check. Outside a
    // layout it would be drawn over the dialog, so it is hidden. _feeTitle and _feeCode do stay
    // null in that case.
    _fee = makeField(_presenter->feeEditable(), 2, 12);
    _fee->setObjectName(QStringLiteral("currencyConvertFee"));
    if (_presenter->showFeeRow()) {
        _feeTitle = makeLabel(_presenter->getFeeOrCouponTitle());
        _feeCode = new CurrencyChooseWidget(working.srcSymbol.value_or(QString()), {}, false, this);
        addRow(_feeTitle, _fee, _feeCode);
    } else {
        _fee->hide();
    }

    // The rate takes up to 8 decimals and a length of 20, where the amounts take 2 and 12: a rate
    // such as 0.00685 would lose its digits at two decimals.
    _price = makeField(true, 8, 20);
    _price->setObjectName(QStringLiteral("currencyConvertPrice"));
    // The refresh button and the spinner share one box, and refreshFields() shows one or the other
    // depending on loading(). The stretches on both sides keep the visible one centred.
    auto* refreshBox = new QWidget(this);
    auto* refreshLayout = new QHBoxLayout(refreshBox);
    refreshLayout->setContentsMargins(0, 0, 0, 0);
    _refresh = new QToolButton(refreshBox);
    _refresh->setObjectName(QStringLiteral("currencyConvertRefresh"));
    _refresh->setAutoRaise(true);
    _refresh->setCursor(Qt::PointingHandCursor);
    _refresh->setIconSize(QSize(20, 20));
    _refresh->setFocusPolicy(Qt::StrongFocus);
    _spinner = new ZTActivityIndicator(QColor(), 8, refreshBox);
    _spinner->hide();
    refreshLayout->addStretch(1);
    refreshLayout->addWidget(_refresh);
    refreshLayout->addWidget(_spinner);
    refreshLayout->addStretch(1);
    connect(_refresh, &QToolButton::clicked, this, [self] {
        if (self) self->_presenter->_autoConvert();
    });
    addRow(makeLabel(s.currency_price()), _price, refreshBox);

    _target = makeField(true, 2, 12);
    _target->setObjectName(QStringLiteral("currencyConvertTarget"));
    auto* targetLabel = new QWidget(this);
    auto* targetColumn = new QVBoxLayout(targetLabel);
    targetColumn->setContentsMargins(0, 0, 0, 0);
    targetColumn->setSpacing(2);
    // makeLabel() parents the label to the dialog; adding it to targetColumn below moves it into
    // targetLabel. The title and its hint then act as the single label widget that addRow()
    // expects.
    _targetTitle = makeLabel(_presenter->getTargetTitle());
    _targetTitle->setObjectName(QStringLiteral("currencyConvertTargetTitle"));
    _targetHint = new QLabel(_presenter->getTargetHint(), targetLabel);
    _targetHint->setWordWrap(true);
    _targetHint->setVisible(!_presenter->getTargetHint().isEmpty());
    targetColumn->addWidget(_targetTitle);
    targetColumn->addWidget(_targetHint);
    _targetCode = new CurrencyChooseWidget(working.targetSymbol.value_or(QString()), {}, false, this);
    addRow(targetLabel, _target, _targetCode);

    column->addSpacing(8);
    _formula = new QLabel(this);
    _formula->setObjectName(QStringLiteral("currencyConvertFormula"));
    _formula->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(_formula);
    column->addSpacing(16);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    QPushButton* cancel = ZTDialogReact::buildCancelButton(this);
    cancel->setObjectName(QStringLiteral("currencyConvertCancel"));
    cancel->setMinimumHeight(40);
    const ThemeData& theme = base::theme();
    _confirmButton = ZTDialogReact::buildActionButton(s.common_confirm(), theme.colorScheme.secondary,
                                                      theme.colorScheme.onSecondary, [self] {
                                                          if (self) self->_onConfirm();
                                                      }, this);
    _confirmButton->setObjectName(QStringLiteral("currencyConvertConfirm"));
    _confirmButton->setMinimumHeight(40);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(_confirmButton, 1);
    column->addLayout(buttons);

    // textEdited fires for user input only, not for setText(). With textChanged, the values
    // refreshFields() writes into the dependent fields would come back as edits and start another
    // calculation.
    connect(_src, &QLineEdit::textEdited, this, [this](const QString& t) { _presenter->_onSrcValueChanged(t); });
    connect(_fee, &QLineEdit::textEdited, this, [this](const QString& t) { _presenter->_onFeeValueChanged(t); });
    connect(_price, &QLineEdit::textEdited, this, [this](const QString& t) { _presenter->_onPriceValueChanged(t); });
    connect(_target, &QLineEdit::textEdited, this, [this](const QString& t) { _presenter->_onTargetValueChange(t); });
    // "Next" on the amounts and the rate, "done" on the target.
    connect(_src, &QLineEdit::returnPressed, this, [this] { (_fee->isVisible() ? _fee : _price)->setFocus(); });
    connect(_fee, &QLineEdit::returnPressed, this, [this] { _price->setFocus(); });
    connect(_price, &QLineEdit::returnPressed, this, [this] { _target->setFocus(); });
    connect(_target, &QLineEdit::returnPressed, this, [this] { _onConfirm(); });
    // Each call links just one pair, so the chain must be given from start to end in this order.
    // It follows the rows down and ends with the two buttons.
    setTabOrder(_src, _srcCode);
    setTabOrder(_srcCode, _fee);
    setTabOrder(_fee, _price);
    setTabOrder(_price, _refresh);
    setTabOrder(_refresh, _target);
    setTabOrder(_target, cancel);
    setTabOrder(cancel, _confirmButton);

    // Captures the local widgets by value, including a copy of the rowLabels list, because this
    // callback outlives the constructor. The labels without translated row text, _targetHint and
    // _formula, are styled separately.
    base::followTheme(this, [this, title, tips, rowLabels, cancel] {
        const ThemeData& t = base::theme();
        base::styleLabel(title, t.appBarTitle.size, t.appBarTitle.weight, t.textMain);
        base::styleLabel(tips, t.bodySmall.size, 0, t.textSubtitle);
        for (QLabel* label : rowLabels) base::styleLabel(label, t.bodyMedium.size, 500, t.textMain);
        base::styleLabel(_targetHint, t.bodySmall.size, 0, t.textSubtitle);
        base::styleLabel(_formula, t.bodySmall.size, 0, t.textSubtitle);
        _refresh->setIcon(QIcon(base::glyphPicture(base::Glyph::Refresh, 20, t.colorScheme.secondary)));
        for (QLineEdit* field : {_src, _fee, _price, _target}) {
            // Read-only fields take the disabled colour, editable ones the accent. The font is two
            // pixels larger than body text, so a bodyLarge size of 16 gives 18px.
            const QColor color = field->isReadOnly() ? t.disabledColor : t.colorScheme.secondary;
            field->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; color: %1; "
                                                "font-size: %2px; font-weight: 600; padding: 4px 0; }"
                                                "QLineEdit:focus { border-bottom: 2px solid %3; }")
                                     .arg(color.name(QColor::HexArgb))
                                     .arg(t.bodyLarge.size + 2)
                                     .arg(t.colorScheme.secondary.name(QColor::HexArgb)));
        }
        static_cast<void>(cancel);
    });
    // The view is set only now, since refreshFields() dereferences widgets from every part of the
    // constructor. The direct call after it fills the fields with the starting values before any
    // rate is requested.
    _presenter->setView(this);
    refreshFields();
    // Queued, so the presenter's first load starts after the constructor has returned and control
    // is back in the event loop. The dialog can be deleted before that, hence the guard.
    QMetaObject::invokeMethod(this, [self, action] {
        if (self) self->afterFirstFrame(action);
    }, Qt::QueuedConnection);
}

CurrencyConvertDialog::~CurrencyConvertDialog() = default;

void CurrencyConvertDialog::show(QWidget* context, int billType, const std::optional<Asset>& asset,
                                 const CurrencyValues& values, OnConfirmed onConfirmed) {
    // In the standard dialog frame on desktop widths; a bottom sheet where
    // the frame would be too narrow for the rows.
    QPointer<CurrencyConvertDialog> dialog;
    // The builder borrows the parameters by reference and moves onConfirmed away, so it has to run
    // at most once and before openSheet() returns. It also sets dialog, which the focus line below
    // needs; if that is still null, no focus is set.
    openSheet(context, [&](QWidget*) {
        dialog = new CurrencyConvertDialog(billType, asset, values, std::move(onConfirmed));
        return dialog.data();
    });
    // A read-only source field cannot be typed in, so the focus goes to the rate, which is always
    // created editable.
    if (dialog) (dialog->srcField()->isReadOnly() ? dialog->priceField() : dialog->srcField())->setFocus();
}

// A field that is not editable also gets NoFocus, which lets both Tab and mouse clicks pass it by.
// The decimals and length limits are handed on to installMoneyInput().
QLineEdit* CurrencyConvertDialog::makeField(bool editable, int decimals, int length) {
    auto* field = new QLineEdit(this);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setPlaceholderText(ZTMoneyFormatter::getEmptyMoneyHint());
    field->setReadOnly(!editable);
    field->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    field->setMinimumWidth(96);
    base::installMoneyInput(field, true, decimals, length);
    return field;
}

// The choice was made by start() in the constructor: LoadRecords loads the currencies first,
// anything else goes straight to the conversion.
void CurrencyConvertDialog::afterFirstFrame(CurrencyConvertPresenterImpl::StartAction action) {
    if (action == CurrencyConvertPresenterImpl::StartAction::LoadRecords) _presenter->_loadCurrency();
    else _presenter->_autoConvert();
}

// Copies the presenter's whole state into the widgets and changes nothing in the presenter, so it
// can be called at any time after construction. The fee is in the source currency, which is why
// its code follows srcSymbol. An empty formula or hint hides its label instead of leaving a blank
// line.
void CurrencyConvertDialog::refreshFields() {
    currencyConvertSetText(_src, _presenter->text(CurrencyConvertPresenterImpl::Field::Src));
    currencyConvertSetText(_fee, _presenter->text(CurrencyConvertPresenterImpl::Field::Fee));
    currencyConvertSetText(_price, _presenter->text(CurrencyConvertPresenterImpl::Field::Price));
    currencyConvertSetText(_target, _presenter->text(CurrencyConvertPresenterImpl::Field::Target));
    _formula->setText(_presenter->formulaLine());
    _formula->setVisible(!_presenter->formulaLine().isEmpty());
    const CurrencyValues& values = _presenter->values();
    _srcCode->setCode(values.srcSymbol.value_or(QString()));
    if (_feeCode) _feeCode->setCode(values.srcSymbol.value_or(QString()));
    _targetCode->setCode(values.targetSymbol.value_or(QString()));
    _targetTitle->setText(_presenter->getTargetTitle());
    _targetHint->setText(_presenter->getTargetHint());
    _targetHint->setVisible(!_presenter->getTargetHint().isEmpty());
    _refresh->setVisible(!_presenter->loading());
    _spinner->setVisible(_presenter->loading());
}

void CurrencyConvertDialog::_chooseSrcSymbol() {
    // Checked again at the time of the click, independently of the flag the code widget was given
    // when it was built.
    if (!_presenter->canChangeSrcSymbol()) return;
    // Takes the focus out of the field being edited before the sheet opens over the dialog.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    QPointer<CurrencyConvertDialog> self(this);
    SelectedCurrencyListSheet::show(this, S::current().currency_manage_title(), [self](const Currency& currency) {
        if (self) self->_presenter->chooseSrcSymbol(currency.symbol);
    });
}

// The presenter decides whether the input is complete. Without values the dialog stays open and
// the caller hears nothing; the focus moves to the refresh button only if it is offered and
// visible, which it is not while rates are loading.
void CurrencyConvertDialog::_onConfirm() {
    const CurrencyConvertPresenterImpl::ConfirmResult result = _presenter->_onConfirm();
    if (!result.values) {
        // Without rates the refresh icon is the way on.
        if (result.offerRefresh && _refresh->isVisible()) _refresh->setFocus();
        return;
    }
    // The callback and the values are copied to locals first, because closing the route may end
    // the life of this dialog and its members. The caller is then called last, with the dialog
    // already closed.
    const OnConfirmed onConfirmed = _onConfirmed;
    const CurrencyValues values = *result.values;
    OverlayRoute::closeRouteOf(this);
    if (onConfirmed) onConfirmed(values);
}

void CurrencyConvertDialog::keyPressEvent(QKeyEvent* event) {
    // Escape closes the dialog without calling onConfirmed, so the edits are dropped. Other keys
    // keep their normal handling.
    if (event->key() == Qt::Key_Escape) {
        OverlayRoute::closeRouteOf(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

QSize CurrencyConvertDialog::sizeHint() const {
    const QSize hint = QWidget::sizeHint();
    // Asks for a width of at least 420: a layout hint of 380 becomes 420, while 500 stays 500. The
    // height is left to the layout.
    return {std::max(hint.width(), 420), hint.height()};
}
