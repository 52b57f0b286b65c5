/*
 * Builds a form over one state object: edits are written straight into the state, and refresh()
 * shows the state in the widgets again. The base constructor adds the icon, name and remark; a
 * derived constructor then adds its own rows, calls finishForm and ends with finishSave. That
 * order matters because rows land in the layout in the order of the calls. Sheets report back
 * through callbacks that hold a QPointer to the page, since the page may be gone when they run.
 */
#include "ui/savingplan/submit/base_saving_plan_submit_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/config/user_api_configs.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/language_applier.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/text_editor_helper.h"
#include "ui/currency/currency_guide_sheet.h"
#include "ui/currency/selected_currency_list_sheet.h"
#include "ui/savingplan/submit/set_icon_widget.h"
#include "ui/savingplan/submit/submit_saving_plan_custom_page.h"
#include "ui/savingplan/submit/submit_saving_plan_fixed_amount_page.h"
#include "ui/savingplan/submit/submit_saving_plan_increasing_page.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/growing_text_edit.h"
#include "ui/widget/icon_picker_widget.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

namespace {

// The name and remark fields: `type` is the field's class.
QString savingSubmitFieldStyle(const ThemeData& t, const char* type) {
    // arg() fills the lowest numbered markers still left, so the calls must follow the numbers:
    // the first takes %1 and %2, the size takes %3, and the last takes %4 and both places of %5.
    return QStringLiteral("%5 { background: %1; color: %2; border: 1px solid transparent; border-radius: 8px;"
                          " padding: 9px 11px; font-size: %3px; }"
                          "%5:focus { border: 1px solid %4; }")
        .arg(t.cardColor.name(QColor::HexArgb), t.textMain.name(QColor::HexArgb))
        .arg(t.bodyLarge.size)
        .arg(t.colorScheme.secondary.name(QColor::HexArgb), QLatin1String(type));
}

}  // namespace

// A null state ends the call before a page is made, so pageOf is dereferenced only for a mode that
// create accepted. The page is chosen by the mode the state reports, not by the argument, and the
// state is then moved into the page, which owns it from there on.
bool BaseSavingPlanSubmitPage::open(QWidget* context, SavingsMode mode, const std::optional<SavingPlan>& plan) {
    std::unique_ptr<BaseSavingPlanSubmitState> state = BaseSavingPlanSubmitState::create(mode, plan);
    if (!state) return false;
    QWidget* page = nullptr;
    switch (*BaseSavingPlanSubmitState::pageOf(state->mode())) {
    case BaseSavingPlanSubmitState::Page::fixedAmount:
        page = new SubmitSavingPlanFixedAmountPage(std::move(state));
        break;
    case BaseSavingPlanSubmitState::Page::increasing:
        page = new SubmitSavingPlanIncreasingPage(std::move(state));
        break;
    case BaseSavingPlanSubmitState::Page::custom:
        page = new SubmitSavingPlanCustomPage(std::move(state));
        break;
    }
    gotoPage(context, page);
    return true;
}

BaseSavingPlanSubmitPage::BaseSavingPlanSubmitPage(std::unique_ptr<BaseSavingPlanSubmitState> state, QWidget* parent)
    : QWidget(parent), _state(std::move(state)) {
    setObjectName(QStringLiteral("SavingPlanSubmitPage"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ZTAppBarOptions bar;
    bar.title = _state->getTitle();
    column->addWidget(ZTAppBar::build(std::move(bar), this));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("SavingPlanSubmitForm"));
    // The resizable scroll area stretches the form only up to this width. In a viewport 1000 wide
    // the form stays at 720 and the centred alignment leaves 140 on each side.
    form->setMaximumWidth(720);
    _rows = new QVBoxLayout(form);
    _rows->setContentsMargins(12, 16, 12, 16);
    _rows->setSpacing(0);

    _iconTile = new ZTTapSurface(form);
    _iconTile->setObjectName(QStringLiteral("SavingPlanSubmitIcon"));
    _iconTile->setFocusPolicy(Qt::StrongFocus);
    _iconTile->setCorners(CornerRadii{14, 14, 14, 14});
    auto* tileLayout = new QHBoxLayout(_iconTile);
    tileLayout->setContentsMargins(2, 2, 2, 2);
    _icon = new SetIconWidget(_state->icon, _state->color, 12, _iconTile);
    // The icon lies over the tile, so it has to let mouse events through for the tap to reach the
    // tile.
    _icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    tileLayout->addWidget(_icon);
    QPointer<BaseSavingPlanSubmitPage> self(this);
    _iconTile->setOnTap([self] {
        if (self) self->showIconPicker();
    });
    _rows->addWidget(_iconTile, 0, Qt::AlignHCenter);
    _rows->addSpacing(16);

    _name = new QLineEdit(_state->nameText, form);
    _name->setObjectName(QStringLiteral("SavingPlanSubmitName"));
    _name->setAlignment(Qt::AlignCenter);
    _name->setMaxLength(BaseSavingPlanSubmitState::kNameMaxLength);
    _name->setPlaceholderText(s.saving_plan_name_hint());
    _remark = new GrowingTextEdit({1, 5, BaseSavingPlanSubmitState::kRemarkMaxLength, Qt::AlignHCenter}, form);
    _remark->setObjectName(QStringLiteral("SavingPlanSubmitRemark"));
    _remark->setText(_state->remarkText);
    _remark->setPlaceholderText(s.remark());
    TextEditorHelper::resetSelectOnFocus(_name);
    // Connected after the stored texts were put in, so filling the fields does not write back to
    // the state. Name and remark need no refresh(), as no other row is drawn from them here.
    connect(_name, &QLineEdit::textChanged, this, [this](const QString& text) { _state->nameText = text; });
    connect(_remark, &GrowingTextEdit::textEdited, this, [this](const QString& text) { _state->remarkText = text; });
    connect(_name, &QLineEdit::returnPressed, _remark, [this] { _remark->setFocus(); });
    // The amount rows are looked up when Enter is pressed, not now: derived constructors add them
    // later. Without an amount row the focus stays where it is.
    connect(_remark, &GrowingTextEdit::submitted, this, [this] {
        if (!_amountRows.isEmpty() && _amountRows.first()->field()) _amountRows.first()->field()->setFocus();
    });
    _rows->addWidget(_name);
    _rows->addSpacing(8);
    _rows->addWidget(_remark);
    _rows->addSpacing(16);

    scroll->setWidget(form);
    scroll->setAlignment(Qt::AlignHCenter);
    // Viewport and form stay unfilled so that the background drawn in paintEvent shows through.
    scroll->viewport()->setAutoFillBackground(false);
    form->setAutoFillBackground(false);
    auto* centre = new QHBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(scroll);
    column->addLayout(centre, 1);

    _state->onChanged = [self] {
        if (self) self->refresh();
    };
    // A language switch keeps what was typed and chosen and shows the
    // form's composed texts (dates, the amount hint, the rule's rows) anew.
    followLanguage(this, [this] { refresh(); });
    // The style sheets hold the colours as fixed text, so they have to be built again for each
    // theme; refresh() then restyles the labels.
    base::followTheme(this, [this] {
        _name->setStyleSheet(savingSubmitFieldStyle(base::theme(), "QLineEdit"));
        _remark->setStyleSheet(savingSubmitFieldStyle(base::theme(), "QPlainTextEdit"));
        refresh();
    });
}

// The hook must go before the members do. A QPointer to the page is not yet cleared while this
// body runs, so a late call from the state would still reach refresh() on a page being torn down.
BaseSavingPlanSubmitPage::~BaseSavingPlanSubmitPage() { _state->onChanged = nullptr; }

// The row keeps the pointer `text` for as long as it lives, so it must point into the form's state
// and not at a local string. Rows are numbered before they are appended: the first is
// SavingPlanSubmitAmount0. Their order in _amountRows is also the order in which Enter walks
// through them.
OptionEditItem* BaseSavingPlanSubmitPage::addAmountRow(const QString& title, QString* text) {
    OptionEditItemOptions options;
    options.text = *text;
    options.isMoney = true;
    options.maxLength = BaseSavingPlanSubmitState::kAmountMaxLength;
    options.hint = date_utils::formatMoney(0);
    options.keyboardType = Qt::ImhFormattedNumbersOnly;
    auto* row = new OptionEditItem(title, options, _rows->parentWidget());
    row->setObjectName(QStringLiteral("SavingPlanSubmitAmount%1").arg(_amountRows.size()));
    // The text is stored before the redraw because the preview is computed from the state.
    connect(row, &OptionEditItem::textChanged, this, [this, text](const QString& typed) {
        *text = typed;
        refresh();
    });
    if (QLineEdit* field = row->lineEdit()) {
        TextEditorHelper::resetSelectOnFocus(field);
        // Enter is taken here (see eventFilter): the row would hand it on
        // as a tap that focuses its own field again.
        field->installEventFilter(this);
    }
    _amountRows.append(row);
    _rows->addWidget(row);
    return row;
}

// Hands the two new labels back through `value` and `chevron`; they are empty until showValue
// fills them. Both sit in one trailing widget, whose layout a derived page can extend through the
// label's parent. The tap runs onTap whatever showValue was last told, so a callback that must
// hold back at times checks that itself, as the currency row does.
OptionItem* BaseSavingPlanSubmitPage::addValueRow(const QString& title, QLabel** value, QLabel** chevron,
                                                   std::function<void()> onTap) {
    auto* trailing = new QWidget(_rows->parentWidget());
    auto* line = new QHBoxLayout(trailing);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    *value = new QLabel(trailing);
    *chevron = new QLabel(trailing);
    (*value)->setAttribute(Qt::WA_TransparentForMouseEvents);
    (*chevron)->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(*value);
    line->addWidget(*chevron);
    OptionItemOptions options;
    QPointer<BaseSavingPlanSubmitPage> self(this);
    options.onTap = [self, onTap = std::move(onTap)] {
        if (self && onTap) onTap();
    };
    auto* row = new OptionItem(title, trailing, options, _rows->parentWidget());
    row->setFocusPolicy(Qt::StrongFocus);
    _rows->addWidget(row);
    return row;
}

void BaseSavingPlanSubmitPage::showValue(QLabel* value, QLabel* chevron, const QString& text, bool active) {
    const ThemeData& t = base::theme();
    value->setText(text);
    base::styleLabel(value, t.bodyLarge.size, 0, active ? t.colorScheme.secondary : t.hintColor);
    chevron->setVisible(active);
    // Drawn anew on each call because the picture has the theme's hint colour baked in.
    if (active) chevron->setPixmap(base::glyphPicture(base::Glyph::ChevronRight, 20, t.hintColor));
}

// Only places the label; refresh() fills it and hides it while the hint is empty.
void BaseSavingPlanSubmitPage::addPreview() {
    _preview = new QLabel(_rows->parentWidget());
    _preview->setObjectName(QStringLiteral("SavingPlanSubmitPreview"));
    _preview->setWordWrap(true);
    _preview->setContentsMargins(4, 8, 4, 8);
    _rows->addWidget(_preview);
}

// Call this once the rows of the plan's rule are in, since both rows are appended at the end of
// the layout. Their labels are null until then, which refresh() allows for.
void BaseSavingPlanSubmitPage::finishForm() {
    const S& s = S::current();
    _rows->addSpacing(12);
    QPointer<BaseSavingPlanSubmitPage> self(this);
    _currencyRow = addValueRow(s.asset_currency(), &_currencyValue, &_currencyChevron, [self] {
        // A plan's currency stays what it was made with.
        if (self && !self->_state->isEdit()) self->onClickCurrency();
    });
    _currencyRow->setObjectName(QStringLiteral("SavingPlanSubmitCurrency"));
    _startRow = addValueRow(s.common_start_date(), &_startValue, &_startChevron, [self] {
        if (!self) return;
        // Storing the date is enough here: startDatePicker calls refresh() after this callback.
        self->startDatePicker(self->_state->startDate, [self](const QDateTime& picked) {
            if (self) self->_state->startDate = picked;
        });
    });
    _startRow->setObjectName(QStringLiteral("SavingPlanSubmitStart"));
}

// The last step of a derived constructor: rows added later would end up below the button and the
// stretch.
void BaseSavingPlanSubmitPage::finishSave() {
    _rows->addSpacing(24);
    QPointer<BaseSavingPlanSubmitPage> self(this);
    // The returned task is not awaited: a QCoro task starts at once and runs on when its handle is
    // dropped.
    _save = new ProcessButton(S::current().common_save(), [self] {
        if (self) self->startSave();
    }, {}, _rows->parentWidget());
    _save->setObjectName(QStringLiteral("SavingPlanSubmitSave"));
    _rows->addWidget(_save);
    // Takes up the spare height, so the rows stay together at the top of a tall window.
    _rows->addStretch(1);
    // Called from a derived constructor's body, so the virtual refreshOwnRows already reaches that
    // class. From the base constructor it would run the empty base version.
    refresh();
    // The page takes the focus when it is pushed: the icon tile, first in
    // the Tab order, so the fields still show their hints.
    setFocusProxy(_iconTile);
    _iconTile->setFocus();
}

// Each optional row is tested for null because the form is built in steps. The name, remark and
// amount fields are left alone: their text is what the user is typing, and setting it again could
// move the cursor.
void BaseSavingPlanSubmitPage::refresh() {
    const ThemeData& t = base::theme();
    _icon->setIcon(_state->icon, _state->color);
    // The currency counts as active only for a new plan; when editing it turns to the hint colour
    // and loses its chevron.
    if (_currencyValue) showValue(_currencyValue, _currencyChevron, _state->currency, !_state->isEdit());
    if (_startValue) showValue(_startValue, _startChevron, date_utils::format2Date(_state->startDate), true);
    if (_preview) {
        _preview->setText(_state->getAmountHint());
        _preview->setVisible(!_preview->text().isEmpty());
        base::styleLabel(_preview, t.bodySmall.size, 0, t.textSubtitle);
    }
    if (_save) _save->setLoading(_state->saving());
    refreshOwnRows();
}

// The page can be closed while the save is awaited, so it is checked before the route is popped.
// When the state reports false the page stays open with what was entered.
QCoro::Task<> BaseSavingPlanSubmitPage::startSave() {
    QPointer<BaseSavingPlanSubmitPage> self(this);
    const bool made = co_await _state->startSave();
    if (made && self) popRoute(self);
}

// Takes the focus from a QLineEdit only, which covers the name and the amounts; another focused
// widget, such as the icon tile, keeps it.
void BaseSavingPlanSubmitPage::hideSoftKeyboard() {
    if (QWidget* focused = focusWidget(); qobject_cast<QLineEdit*>(focused)) focused->clearFocus();
}

void BaseSavingPlanSubmitPage::showIconPicker() {
    hideSoftKeyboard();
    QPointer<BaseSavingPlanSubmitPage> self(this);
    // The picker takes a plain string, so a plan without an icon is passed as an empty one. Icon
    // and colour are copied so that the sheet's builder needs nothing from the page.
    const QString icon = _state->icon.value_or(QString());
    const QColor color = _state->color;
    SheetOptions options;
    options.isFullHeight = true;
    options.backgroundColor = base::theme().canvasColor;
    openSheet(this, [self, icon, color](QWidget*) -> QWidget* {
        // The pick callback has to close the picker's own route, but the picker does not exist yet
        // when the callback is made. The shared holder is filled right after construction and
        // turns null if the picker is destroyed.
        auto holder = std::make_shared<QPointer<QWidget>>();
        auto* picker = new IconPickerWidget(icon, color, [self, holder](const QString& chosen, const QColor& chosenColor) {
            if (self) {
                self->_state->setIcon(chosen, chosenColor);
                self->refresh();
            }
            // Outside the check of self, so the sheet closes even when the page is gone.
            if (*holder) OverlayRoute::closeRouteOf(*holder);
        });
        *holder = picker;
        return picker;
    }, options);
}

void BaseSavingPlanSubmitPage::onClickCurrency() {
    hideSoftKeyboard();
    // Without multi-currency the guide is shown instead of the list, and the plan's currency stays
    // unchanged.
    if (!UserApiConfigs::isMultiCurrencyOpen()) {
        showMultiCurrencyGuide(this);
        return;
    }
    QPointer<BaseSavingPlanSubmitPage> self(this);
    SelectedCurrencyListSheet::show(this, S::current().asset_currency_choose(), [self](const Currency& currency) {
        if (!self) return;
        self->_state->currency = currency.symbol;
        self->refresh();
    });
}

void BaseSavingPlanSubmitPage::startDatePicker(std::optional<QDateTime> current,
                                               std::function<void(const QDateTime&)> onPicked) {
    hideSoftKeyboard();
    DatePickerOptions options;
    options.value = current;
    options.showQuickItems = true;
    QPointer<BaseSavingPlanSubmitPage> self(this);
    DatePickerWidget::show(this, options, [self, onPicked = std::move(onPicked)](const QDateTime& picked) {
        if (!self) return;
        // onPicked runs first, as refresh() reads the date it has just stored.
        onPicked(picked);
        self->refresh();
    });
}

// Compares the watched object with each amount field in turn. With three rows, Enter in row 0
// moves to row 1 and Enter in row 2 saves; with a single row, 1 < 1 fails at once, so Enter saves.
// Other keys and objects go on to QWidget.
bool BaseSavingPlanSubmitPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            for (int at = 0; at < _amountRows.size(); ++at) {
                if (_amountRows[at]->lineEdit() != watched) continue;
                // The next amount, and the save from the last one.
                if (at + 1 < _amountRows.size() && _amountRows[at + 1]->field()) _amountRows[at + 1]->field()->setFocus();
                else startSave();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Receives the keys that the focused child left unhandled.
void BaseSavingPlanSubmitPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        popRoute(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

// A press on a spot where no child takes it ends the typing.
void BaseSavingPlanSubmitPage::mousePressEvent(QMouseEvent* event) {
    hideSoftKeyboard();
    QWidget::mousePressEvent(event);
}

void BaseSavingPlanSubmitPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), base::theme().scaffoldBackground);
}
