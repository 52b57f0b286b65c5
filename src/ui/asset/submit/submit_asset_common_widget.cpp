/*
 * Builds and runs the form that creates or edits an asset. The constructor makes the rows once,
 * and from then on the presenter's state() is what they show: sheets, switches and clear icons
 * write into it, or hand their answer to the presenter, and refreshRows copies it back to the
 * widgets. Name, remark and balance differ, as their text enters the state only when _onSave
 * collects it. The presenter talks back through the view methods, such as onStateChanged,
 * setSaving and askDiff. Callbacks given to sheets and dialogs hold a QPointer to the form,
 * because it can be gone by the time they answer.
 */
#include "ui/asset/submit/submit_asset_common_widget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/config/user_api_configs.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/assettype/choose_asset_type_sheet_widget.h"
#include "ui/asset/diff/asset_diff_page.h"
#include "ui/asset/submit/choose_asset_sheet_widget.h"
#include "ui/asset/submit/set_credit_limit_widget.h"
#include "ui/asset/submit/set_credit_pay_date_sheet.h"
#include "ui/base/language_applier.h"
#include "ui/base/navigation.h"
#include "ui/base/zelto_dialog.h"
#include "ui/base/overlay_route.h"
#include "ui/currency/currency_guide_sheet.h"
#include "ui/currency/selected_currency_list_sheet.h"
#include "ui/widget/choose_date_sheet.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_simple_dialog.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"
#include "utils/platform_utils.h"
#include "utils/zt_money_formatter.h"

namespace {

// The label lets mouse events through, so a click on the value reaches the row under it and runs
// the row's action.
QLabel* submitAssetTrailing(QWidget* parent, const QString& objectName) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A value with its clear icon after it; the icon empties the field.
QWidget* submitAssetClearable(QWidget* parent, QLabel* value, QToolButton** clear, std::function<void()> onClear) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    value->setParent(box);
    row->addWidget(value);
    auto* button = new QToolButton(box);
    // Built from the value's own name, so that must be set before this call:
    // "SubmitAssetStateDate" gives "SubmitAssetStateDateClear".
    button->setObjectName(value->objectName() + QStringLiteral("Clear"));
    button->setAutoRaise(true);
    button->setToolTip(S::current().common_remove());
    // Tab can reach the icon, but a click on it does not take the focus.
    button->setFocusPolicy(Qt::TabFocus);
    QObject::connect(button, &QToolButton::clicked, box, std::move(onClear));
    // The colour is drawn into the picture, so a new theme needs a new icon.
    base::followTheme(button, [button] {
        button->setIcon(QIcon(base::glyphPicture(base::Glyph::Clear, 18, base::theme().hintColor)));
    });
    row->addWidget(button);
    *clear = button;
    return box;
}

// A tappable row: the title (and a hint under it), the trailing control.
OptionItem* submitAssetRow(QWidget* parent, const QString& title, QWidget* trailing, std::function<void()> onTap,
                           const QString& subTitle = QString()) {
    OptionItemOptions options;
    options.subTitle = subTitle;
    options.onTap = std::move(onTap);
    auto* row = new OptionItem(title, trailing, options, parent);
    row->setFocusPolicy(Qt::StrongFocus);
    // A long hint wraps instead of widening the form past narrow windows.
    if (row->subTitleLabel()) row->subTitleLabel()->setWordWrap(true);
    return row;
}

// Makes a row's title, with a help mark after it, open the row's help;
// a tap elsewhere on the row still runs the row's own action.
class SubmitAssetHelpTap : public QObject {
public:
    SubmitAssetHelpTap(std::function<void()> onHelp, QObject* parent) : QObject(parent), _onHelp(std::move(onHelp)) {}

protected:
    // Swallows presses as well as releases, otherwise the row below would see the press and could
    // run its own action. A double click's second press arrives as its own event type, so it is
    // caught here too.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) return true;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            auto* widget = qobject_cast<QWidget*>(watched);
            // Only a left button let go inside the label counts: pressing and dragging off before
            // the release cancels the tap.
            if (mouse->button() == Qt::LeftButton && widget && widget->rect().contains(mouse->position().toPoint()))
                _onHelp();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> _onHelp;
};

// Hides the row's own title and puts a box with a copy of its text and a "?" button in its place.
// The copy is needed because the mark must follow the text directly. A row without a box layout or
// a title label is left as it was, with no help.
void submitAssetHelpTitle(OptionItem* row, const QString& helpName, std::function<void()> onHelp) {
    auto* layout = qobject_cast<QBoxLayout*>(row->layout());
    QLabel* title = row->titleLabel();
    if (!layout || !title) return;
    auto* box = new QWidget(row);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto* label = new QLabel(title->text(), box);
    label->setTextFormat(Qt::PlainText);
    auto* help = new QToolButton(box);
    help->setObjectName(helpName);
    help->setText(QStringLiteral("?"));
    help->setToolTip(title->text());
    help->setCursor(Qt::PointingHandCursor);
    help->setFixedSize(18, 18);
    line->addWidget(label);
    line->addWidget(help);
    // Takes up the spare width, so the mark stays beside the text instead of drifting to the
    // trailing control.
    line->addStretch(1);
    title->hide();
    layout->insertWidget(0, box, 1);
    // The filter gets a copy of onHelp, and the connection below moves the original away. In the
    // other order the filter would be left with a moved-from function. The label owns the filter,
    // so both go together.
    auto* filter = new SubmitAssetHelpTap(onHelp, label);
    label->installEventFilter(filter);
    QObject::connect(help, &QToolButton::clicked, box, std::move(onHelp));
    base::followTheme(label, [label] { base::styleLabel(label, base::theme().bodyMedium); });
}

}  // namespace

// The presenter is created before the body runs because the rows take their first texts and switch
// positions from its state. The order in which rows are added is their order on screen.
SubmitAssetCommonWidget::SubmitAssetCommonWidget(std::optional<AssetType> assetType, std::optional<Bank> bank,
                                                 std::optional<Asset> editAsset, bool asDialog, QWidget* parent)
    : DebtFormPage(QStringLiteral("SubmitAssetCommonWidget"), parent),
      _presenter(std::make_unique<SubmitAssetPresenterImpl>(this, std::move(assetType), std::move(bank), std::move(editAsset))) {
    const S& s = S::current();
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("SubmitAssetForm"));
    auto* rows = new QVBoxLayout(form);
    rows->setContentsMargins(12, 12, 12, 12);
    rows->setSpacing(0);

    _typeName = submitAssetTrailing(form, QStringLiteral("SubmitAssetTypeName"));
    rows->addWidget(submitAssetRow(form, s.account_type(), _typeName, [this] { _chooseAssetAddType(); }));

    OptionEditItemOptions nameOptions;
    nameOptions.text = _presenter->state().name;
    nameOptions.hint = s.common_click_to_input();
    nameOptions.maxLength = SubmitAssetPresenterImpl::kNameLimit;
    _name = new OptionEditItem(s.asset_submit_name(), nameOptions, form);
    _name->setObjectName(QStringLiteral("SubmitAssetName"));
    rows->addWidget(_name);
    OptionEditItemOptions remarkOptions;
    remarkOptions.text = _presenter->state().remark;
    remarkOptions.hint = s.common_click_to_input();
    remarkOptions.maxLength = SubmitAssetPresenterImpl::kRemarkLimit;
    remarkOptions.maxLines = 4;
    _remark = new OptionEditItem(s.remark_not_must(), remarkOptions, form);
    _remark->setObjectName(QStringLiteral("SubmitAssetRemark"));
    rows->addWidget(_remark);
    // Return in the name goes on to the remark, and Return in the balance further down saves. The
    // remark has no such shortcut, being a field of up to four lines.
    if (_name->lineEdit())
        connect(_name->lineEdit(), &QLineEdit::returnPressed, this, [this] { if (_remark->field()) _remark->field()->setFocus(); });

    // The credit rows.
    _credit = new QWidget(form);
    auto* creditRows = new QVBoxLayout(_credit);
    creditRows->setContentsMargins(0, 0, 0, 0);
    creditRows->setSpacing(0);
    _limitValue = new SetCreditLimitWidget(_credit);
    auto* limitRow = submitAssetRow(_credit, s.account_credit_limit(), _limitValue, [this] { _chooseLimit(); });
    // Kept because refreshRows renames this row when the limit is shared with another card.
    _limitTitle = limitRow->titleLabel();
    creditRows->addWidget(limitRow);
    rows->addWidget(_credit);

    OptionEditItemOptions balanceOptions;
    balanceOptions.text = _presenter->state().balanceText;
    balanceOptions.hint = ZTMoneyFormatter::getEmptyMoneyHint();
    balanceOptions.isMoney = true;
    balanceOptions.maxLength = 12;
    // The debt hint under the title shows on a credit-card form only.
    balanceOptions.subTitle = s.account_credit_debt_hint();
    _balance = new OptionEditItem(s.account_money(), balanceOptions, form);
    _balance->setObjectName(QStringLiteral("SubmitAssetBalance"));
    // Looked up by object name so that refreshRows can hide the hint whenever the asset is not a
    // credit card.
    _balanceHint = _balance->findChild<QLabel*>(QStringLiteral("OptionSubTitle"));
    if (_balanceHint) _balanceHint->setWordWrap(true);
    if (_balance->lineEdit()) {
        connect(_balance->lineEdit(), &QLineEdit::returnPressed, this, [this] { _onSave(); });
    }
    // A lookup without a name gives the first label found in the item. refreshRows writes the
    // caption into it, so a label placed ahead of the title inside the item would receive that
    // text instead.
    _balanceTitle = _balance->findChild<QLabel*>();
    rows->addWidget(_balance);

    // The credit rows come in two containers because the balance row stands between them: the
    // limit above it, the installment, dates and counting switch below. refreshRows shows and
    // hides both together.
    auto* creditTail = new QWidget(form);
    auto* tailRows = new QVBoxLayout(creditTail);
    tailRows->setContentsMargins(0, 0, 0, 0);
    tailRows->setSpacing(0);
    _installValue = submitAssetTrailing(creditTail, QStringLiteral("SubmitAssetInstallment"));
    // The empty action makes this row information only. It appears just for an edited card whose
    // installment debt is not zero.
    _installRow = submitAssetRow(creditTail, s.asset_submit_exist_installment(), _installValue, {});
    tailRows->addWidget(_installRow);
    _stateValue = submitAssetTrailing(creditTail, QStringLiteral("SubmitAssetStateDate"));
    QWidget* stateTrailing = submitAssetClearable(creditTail, _stateValue, &_stateClear, [this] {
        // -1 means no day is set; refreshRows treats every value below 1 that way.
        _presenter->state().stateDate = -1;
        refreshRows();
    });
    tailRows->addWidget(submitAssetRow(creditTail, s.account_state_date(), stateTrailing, [this] { _chooseDate(); }));
    _payValue = submitAssetTrailing(creditTail, QStringLiteral("SubmitAssetPayDate"));
    QWidget* payTrailing = submitAssetClearable(creditTail, _payValue, &_payClear, [this] {
        // An empty optional is the unset form here, unlike the -1 of the billing day.
        _presenter->state().payDate.reset();
        refreshRows();
    });
    tailRows->addWidget(submitAssetRow(creditTail, s.account_pay_date(), payTrailing, [this] { _choosePayDate(); }));
    // The state is written first and the switch then set from it, and the row's tap below does the
    // same, so both ways of flipping leave state and switch equal. The callback reaches the switch
    // through this, as the pointer is not assigned yet while the constructor call is being put
    // together.
    _stateIn = new ZTSwitchWidget(_presenter->state().stateIn, [this](bool on) {
        _presenter->state().stateIn = on;
        _stateIn->setValue(on);
    }, creditTail);
    // The row flips the switch; its title and help mark explain it.
    auto* stateInRow = submitAssetRow(creditTail, s.account_state_date_incount(), _stateIn, [this] {
        _presenter->state().stateIn = !_presenter->state().stateIn;
        _stateIn->setValue(_presenter->state().stateIn);
    });
    stateInRow->setObjectName(QStringLiteral("SubmitAssetStateInRow"));
    // The title and its mark explain the option, while the rest of the row still flips it. The
    // dialog has no cancel button and does not close on a tap outside it.
    submitAssetHelpTitle(stateInRow, QStringLiteral("SubmitAssetStateInHelp"), [] {
        platform_utils::DialogReactOptions options;
        options.title = S::current().account_state_date_incount();
        options.message = S::current().account_state_date_incount_hint();
        options.withCancel = false;
        options.barrierDismissible = false;
        static_cast<void>(platform_utils::showDialogReact(std::move(options)));
    });
    tailRows->addWidget(stateInRow);
    rows->addWidget(creditTail);
    _creditTail = creditTail;

    _currencyValue = submitAssetTrailing(form, QStringLiteral("SubmitAssetCurrency"));
    rows->addWidget(submitAssetRow(form, s.asset_currency(), _currencyValue, [this] { _onClickCurrency(); },
                                   s.asset_currency_hint()));
    // Works like the switch above: state first, then the widget, for a tap on the switch as well
    // as on the row.
    _incount = new ZTSwitchWidget(_presenter->state().incount, [this](bool on) {
        _presenter->state().incount = on;
        _incount->setValue(on);
    }, form);
    rows->addWidget(submitAssetRow(form, s.account_in_count(), _incount, [this] {
        _presenter->state().incount = !_presenter->state().incount;
        _incount->setValue(_presenter->state().incount);
    }, s.account_in_count_hint()));

    rows->addSpacing(24);
    _save = new ProcessButton(s.common_save(), [this] { _onSave(); }, {}, form);
    _save->setObjectName(QStringLiteral("SubmitAssetSave"));
    rows->addWidget(_save);
    rows->addSpacing(32);
    rows->addStretch(1);
    // The frame takes the finished form; its title comes from the presenter.
    buildFrame(_presenter->_getTitle(), asDialog, form);

    // Has to come after the last row is made, since refreshRows uses nearly all the row pointers
    // without checking them.
    base::followTheme(this, [this] { refreshRows(); });
    // A language switch keeps what was typed and chosen; the composed title
    // and rows take the new language, and the type's (or bank's) name the
    // server's list in it.
    followLanguage(this, [this] { _followLanguage(); });
    QPointer<SubmitAssetCommonWidget> self(this);
    // A zero timer fires once control is back in the event loop, so loading starts only after this
    // constructor has returned. With this as its context, the timer is also dropped if the form is
    // destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_presenter->loadAfterFirstFrame();
    });
    if (_name->field()) _name->field()->setFocus();
}

// Detaches the view while the form is still whole. The presenter itself is freed just after,
// together with the other members.
SubmitAssetCommonWidget::~SubmitAssetCommonWidget() { _presenter->detachView(); }

void SubmitAssetCommonWidget::show(QWidget* context, std::optional<AssetType> assetType, std::optional<Bank> bank,
                                   std::optional<Asset> editAsset) {
    // The factory keeps its own copies of the arguments, so it does not depend on the caller's
    // objects when it runs. It is told whether it builds for a dialog or a page and passes that on
    // to the frame.
    openDialogOrPage(context, QSize(480, 620), [assetType, bank, editAsset](bool asDialog) {
        return new SubmitAssetCommonWidget(assetType, bank, editAsset, asDialog);
    });
}

// Copies the state to the widgets, one way. It can run at any time and as often as needed, and
// whoever changes the state directly must call it afterwards. It leaves the typed name, remark and
// balance alone, so a refresh does not disturb what the user is writing.
void SubmitAssetCommonWidget::refreshRows() {
    const S& s = S::current();
    const ThemeData& t = base::theme();
    const SubmitAssetFormState& state = _presenter->state();
    const bool credit = _presenter->_isCredit();
    _typeName->setText(_presenter->typeDisplayName());
    base::styleLabel(_typeName, t.bodyLarge.size, 0, t.colorScheme.secondary);
    _credit->setVisible(credit);
    _creditTail->setVisible(credit);
    if (_balanceTitle) _balanceTitle->setText(credit ? s.account_credit_debt() : s.account_money());
    if (_balanceHint) _balanceHint->setVisible(credit);
    _limitTitle->setText(state.shareLimitAsset ? s.credit_limit_share() : s.account_credit_limit());
    _limitValue->setValue(state.limit, state.shareLimitAsset);
    // Needs an edited asset and a debt that is both present and not zero, so a new card has no
    // such row. The next line adds the credit condition, which hides the row again if the type is
    // changed to something else.
    const bool hasInstall = _presenter->_isEdit() && state.installDebt && *state.installDebt != 0;
    _installRow->setVisible(credit && hasInstall);
    if (hasInstall) _installValue->setText(date_utils::formatMoney(*state.installDebt, -1, QString(), 2, false, true));
    // The day is padded to two digits between the localized prefix and suffix: 5 reads "05" and 12
    // reads "12". With 0 or -1 the prompt to select shows instead.
    _stateValue->setText(state.stateDate < 1 ? s.common_to_select()
                                             : s.account_pay_date_fix_prefix() + QStringLiteral("%1").arg(state.stateDate, 2, 10, QLatin1Char('0')) +
                                                   s.account_pay_date_fix_suffix());
    // payDate is kept as the text the sheet built, "5" for a fixed day or "5d" for days after
    // billing, and is turned into words only for display.
    _payValue->setText(state.payDate ? CreditInfo::getPayDateDisplay(*state.payDate) : s.common_to_select());
    // Gives all three values the plain text colour. The two calls below then recolour the dates,
    // so they must stay after this loop.
    for (QLabel* label : {_installValue, _stateValue, _payValue})
        base::styleLabel(label, t.bodyLarge.size, 0, t.textMain);
    // A set day reads in the accent colour with its clear icon.
    base::styleLabel(_stateValue, t.bodyLarge.size, 0, state.stateDate < 1 ? t.hintColor : t.colorScheme.secondary);
    base::styleLabel(_payValue, t.bodyLarge.size, 0, !state.payDate ? t.hintColor : t.colorScheme.secondary);
    // Uses the same test as the colour above, so the icon is there exactly when there is a day to
    // clear.
    _stateClear->setVisible(state.stateDate >= 1);
    _payClear->setVisible(state.payDate.has_value());
    _stateIn->setValue(state.stateIn);
    _currencyValue->setText(state.currency);
    // The hint colour tells that a tap will not open the currency list: with multi-currency off,
    // _onClickCurrency shows the guide instead.
    base::styleLabel(_currencyValue, t.bodyLarge.size, 0,
                     UserApiConfigs::isMultiCurrencyOpen() ? t.colorScheme.secondary : t.hintColor);
    _incount->setValue(state.incount);
    update();
}

// Refreshes in two passes. The first puts the texts already at hand into the new language at once;
// the second runs only if the presenter reports true after its wait.
QCoro::Task<> SubmitAssetCommonWidget::_followLanguage() {
    QPointer<SubmitAssetCommonWidget> self(this);
    _showTitle();
    refreshRows();
    // self is tested after the wait, not before it, because the form may be closed while the
    // coroutine is suspended. Touching a member after that without the check would use a destroyed
    // object.
    if (!co_await _presenter->followListLanguage() || !self) co_return;
    _showTitle();
    refreshRows();
}

// Finds the bar among the children each time and does nothing if the frame has none.
void SubmitAssetCommonWidget::_showTitle() {
    if (auto* bar = findChild<ZTAppBar*>(); bar && bar->titleLabel()) bar->titleLabel()->setText(_presenter->_getTitle());
}

void SubmitAssetCommonWidget::showEvent(QShowEvent* event) {
    DebtFormPage::showEvent(event);
    // The style sheets of the page or dialog that holds the form polish its
    // labels as they first show, which drops the colours set before: the
    // rows take them again now.
    refreshRows();
}

// The state wins over the field: a balance text that differs is replaced. When both are equal the
// field is not written, which spares it a needless reset while it is being edited.
void SubmitAssetCommonWidget::onStateChanged() {
    if (_balance->text() != _presenter->state().balanceText) _balance->setText(_presenter->state().balanceText);
    refreshRows();
}

void SubmitAssetCommonWidget::setSaving(bool saving) { _save->setLoading(saving); }

void SubmitAssetCommonWidget::focusName() {
    if (_name->field()) _name->field()->setFocus();
}

void SubmitAssetCommonWidget::showUnsyncedDialog() { showUnsyncedBillsDialog(); }

// The page is given the new value before the old one, the reverse of this method's own order. Both
// are doubles, so the compiler would not notice a swap.
void SubmitAssetCommonWidget::askDiff(double oldValue, double newValue,
                                      std::function<void(std::optional<AssetDiffParams>)> answer) {
    AssetDiffPage::show(this, std::move(answer), newValue, oldValue);
}

// The class name is needed: an unqualified call would be this method calling itself without end.
void SubmitAssetCommonWidget::closePage() { DebtFormPage::closePage(); }

// The one place where the typed texts enter the state, for the save button and for Return in the
// balance alike. They must be copied before the presenter starts, or it would save the older
// values. Its result is dropped here; it reports through the view methods.
void SubmitAssetCommonWidget::_onSave() {
    _presenter->state().name = _name->text();
    _presenter->state().remark = _remark->text();
    _presenter->state().balanceText = _balance->text();
    static_cast<void>(_presenter->_onSave());
}

// Takes the focus from the field being edited, if there is one, before a sheet or dialog opens.
// focusWidget gives null when no child has had the focus.
void SubmitAssetCommonWidget::_hideInputKeyboard() {
    if (QWidget* focused = focusWidget()) focused->clearFocus();
}

void SubmitAssetCommonWidget::_chooseAssetAddType() {
    _hideInputKeyboard();
    QPointer<SubmitAssetCommonWidget> self(this);
    ChooseAssetTypeSheetWidget::show(this, [self](const AssetType& type, const std::optional<Bank>& bank) {
        // The choice goes to the presenter instead of straight into the state, and refreshing the
        // rows is left to it.
        if (self) self->_presenter->chooseType(type, bank);
    });
}

void SubmitAssetCommonWidget::_chooseLimit() {
    _hideInputKeyboard();
    QPointer<SubmitAssetCommonWidget> self(this);
    const S& s = S::current();
    // Builds one option row. The action is a member function pointer, so both options share the
    // same steps: close the dialog, then run the action if the form still exists.
    auto option = [self](const QString& text, const QString& name, void (SubmitAssetCommonWidget::*action)()) {
        auto* row = new ZTSimpleDialogOption(text, {}, true);
        row->setObjectName(name);
        QPointer<ZTSimpleDialogOption> that(row);
        row->setOnTap([that, self, action] {
            // Closing comes first, so the amount dialog or the card sheet opened by the action
            // does not stack on top of this one.
            if (that) OverlayRoute::closeRouteOf(that);
            if (self) (self->*action)();
        });
        return row;
    };
    // The cancel row is the dialog's own last row.
    OverlayRoute* route = showSimpleDialog(
        this, new ZTSimpleDialogTitle(s.credit_limit_option_title()),
        {option(s.credit_limit_option_set(), QStringLiteral("CreditLimitOptionSet"), &SubmitAssetCommonWidget::_inputLimit),
         option(s.credit_limit_option_share(), QStringLiteral("CreditLimitOptionShare"),
                &SubmitAssetCommonWidget::_chooseShareLimitAsset)});
    if (route) route->setObjectName(QStringLiteral("CreditLimitOptionDialog"));
}

void SubmitAssetCommonWidget::_inputLimit() {
    // No title and an empty field; the hint shows the form of an amount.
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("CreditLimitInput"));
    field->setPlaceholderText(date_utils::formatMoney(0));
    field->setAlignment(Qt::AlignCenter);
    field->setMinimumHeight(40);
    base::installMoneyInput(field, false);
    QPointer<SubmitAssetCommonWidget> self(this);
    // The dialog receives the field, so the confirm callback follows it with a guarded pointer and
    // does nothing once the field is gone.
    QPointer<QLineEdit> input(field);
    TextFieldAlertOptions options;
    options.textField = field;
    options.barrierDismissible = true;
    options.onConfirm = [self, input](const QString&) {
        if (!self || !input) return;
        // Text that cannot be read as an amount gives no value, and the limit stays as it was.
        if (const std::optional<double> limit = ZTMoneyFormatter::readAmountField(input->text()))
            self->_presenter->setLimit(*limit);
    };
    OverlayRoute* route = openTextFieldAlertDialog(this, std::move(options));
    // The dialog can be found only once its route is open, so Return is connected here and not
    // where the field is set up.
    if (auto* dialog = route ? route->findChild<TextFieldAlertDialog*>() : nullptr)
        connect(field, &QLineEdit::returnPressed, dialog, &TextFieldAlertDialog::confirm);
    field->setFocus();
}

void SubmitAssetCommonWidget::_chooseShareLimitAsset() {
    QPointer<SubmitAssetCommonWidget> self(this);
    if (_presenter->state().sharedByOthers) {
        // Other cards use this card's limit: it cannot share another's.
        platform_utils::DialogReactOptions tip;
        tip.title = S::current().common_tips();
        tip.message = S::current().credit_limit_has_been_shared();
        tip.confirmText = S::current().common_i_see();
        tip.withCancel = false;
        static_cast<void>(platform_utils::showDialogReact(std::move(tip)));
        return;
    }
    ChooseAssetSheetOptions options;
    options.title = S::current().choose_asset_for_credit();
    options.assetType = Asset::kTypeCredit;
    // A card cannot share its own limit, so the edited one is left out of the list. A new card has
    // no entry to leave out.
    if (const auto& edited = _presenter->editAsset()) options.excludeIds = {edited->assetId};
    options.callback = [self](const std::optional<Asset>& card) {
        // An answer without a card changes nothing.
        if (self && card) self->_presenter->setShareLimitAsset(*card);
    };
    ChooseAssetSheetWidget::pick(this, std::move(options));
}

void SubmitAssetCommonWidget::_chooseDate() {
    _hideInputKeyboard();
    QPointer<SubmitAssetCommonWidget> self(this);
    // Days run up to 31, and the current day is passed in, -1 if none is set. The answer is
    // written straight into the state, so this callback has to refresh the rows itself.
    ChooseDateSheet::show(this, S::current().asset_choose_state_date(), _presenter->state().stateDate, 31, [self](int day) {
        if (!self) return;
        self->_presenter->state().stateDate = day;
        self->refreshRows();
    });
}

void SubmitAssetCommonWidget::_choosePayDate() {
    _hideInputKeyboard();
    QPointer<SubmitAssetCommonWidget> self(this);
    SetCreditPayDateSheet::show(this, _presenter->state().payDate, [self](const QString& text) {
        if (!self) return;
        self->_presenter->state().payDate = text;
        self->refreshRows();
    });
}

// Three outcomes: with multi-currency off, the guide; for a new asset, the list at once; for an
// existing asset, a warning first, with the list opened only from its confirm button.
void SubmitAssetCommonWidget::_onClickCurrency() {
    _hideInputKeyboard();
    const S& s = S::current();
    QPointer<SubmitAssetCommonWidget> self(this);
    if (!UserApiConfigs::isMultiCurrencyOpen()) {
        showMultiCurrencyGuide(this);
        return;
    }
    if (!_presenter->_isEdit()) {
        _doChooseCurrency();
        return;
    }
    platform_utils::DialogReactOptions options;
    options.title = s.common_tips();
    options.message = s.asset_currency_change_alert();
    options.themeColor = base::theme().colorScheme.error;
    options.confirmText = s.asset_currency_change_confirm();
    options.confirmCallback = [self] {
        if (self) self->_doChooseCurrency();
    };
    static_cast<void>(platform_utils::showDialogReact(std::move(options)));
}

void SubmitAssetCommonWidget::_doChooseCurrency() {
    QPointer<SubmitAssetCommonWidget> self(this);
    SelectedCurrencyListSheet::show(this, S::current().asset_currency_choose(), [self](const Currency& currency) {
        if (!self) return;
        // Only the symbol of the chosen currency is kept in the state.
        self->_presenter->state().currency = currency.symbol;
        self->refreshRows();
    });
}

// A press on an empty part of the form ends the editing of a field. Presses that a child widget
// handles itself do not arrive here.
void SubmitAssetCommonWidget::mousePressEvent(QMouseEvent* event) {
    _hideInputKeyboard();
    QWidget::mousePressEvent(event);
}
