/*
 * Builds and drives the last form of the wizard, from the debt switches and amounts to the plan
 * preview and the save. User input reaches a setter or a field's textChanged signal, and refresh()
 * then recomputes the derived texts from the typed amounts, the start date and the borrowed plan.
 * A valid preview must come first: _showPlan() starts the delay after which refresh() reveals the
 * save button. Saving then goes through _onSave(), a confirmation dialog and the coroutine
 * _doSave(), which closes the wizard on success. Callbacks that may run later hold a QPointer to
 * the page and do nothing once it is gone.
 */
#include "ui/cycle/installment/submit/installment_submit_page2.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "core/config/user_api_configs.h"
#include "core/functions/functions.h"
#include "core/platform/delays.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/navigator.h"
#include "ui/base/overlay_route.h"
#include "ui/cycle/installment/submit/installment_plan_bills_sheet.h"
#include "ui/cycle/installment/submit/installment_submit_page.h"
#include "ui/cycle/installment/submit/installment_submit_steps.h"
#include "ui/widget/abs_list_sheet.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/platform_utils.h"
#include "utils/zt_money_formatter.h"

namespace {

// Today in local time, taken from the app's clock so that the executed count and the check before
// saving use the same day.
QDate instPage2Today() { return QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).date(); }

// A switch row whose title carries a help icon that explains it.
QWidget* instPage2SwitchRow(const QString& title, const QString& help, ZTSwitchWidget* toggle, QWidget* parent) {
    auto* titleBox = new QWidget;
    auto* titleRow = new QHBoxLayout(titleBox);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(4);
    auto* label = new QLabel(title, titleBox);
    base::styleLabel(label, base::theme().bodyLarge.size, 0, base::theme().textMain);
    auto* helpButton = new QToolButton(titleBox);
    helpButton->setAutoRaise(true);
    helpButton->setFixedSize(24, 24);
    helpButton->setIconSize(QSize(20, 20));
    helpButton->setIcon(QIcon(AppIcons::glyphPixmap(QStringLiteral("help_outline"), 20, base::theme().hintColor)));
    helpButton->setToolTip(title);
    // The texts are captured by value because the handler runs long after the reference parameters
    // of this function have ended.
    const auto showHelp = [title, help] {
        platform_utils::DialogReactOptions options;
        options.title = title;
        options.message = help;
        options.confirmText = S::current().common_close();
        options.withCancel = false;
        platform_utils::showDialogReact(std::move(options));
    };
    QObject::connect(helpButton, &QToolButton::clicked, helpButton, showHelp);
    titleRow->addWidget(label);
    titleRow->addWidget(helpButton);
    titleRow->addStretch(1);
    ZTListTileOptions options;
    options.titleWidget = titleBox;
    // A tap on the row flips the switch too; the guard turns the tap into a no-op if the switch
    // has been destroyed.
    QPointer<ZTSwitchWidget> guard(toggle);
    options.onTap = [guard] {
        if (guard) guard->toggle();
    };
    return new ZTListTile(QString(), toggle, options, parent);
}

QLabel* instPage2Tip(QWidget* parent) {
    auto* tip = new QLabel(parent);
    tip->setWordWrap(true);
    tip->setContentsMargins(12, 8, 12, 8);
    base::styleLabel(tip, base::theme().bodySmall.size, 0, base::theme().textSubtitle);
    return tip;
}

}  // namespace

InstallmentSubmitPage2::InstallmentSubmitPage2(Installment* plan, QWidget* parent) : QWidget(parent), _plan(plan) {
    setObjectName(QStringLiteral("InstallmentSubmitPage2"));
    const S& s = S::current();
    // Without a login _withTime keeps its default of false, so the start is picked and shown as a
    // date only.
    if (AccountManager::instance().isLogin()) _withTime = UserApiConfigs::isBillTimeOpen();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("InstallmentSubmitPage2Content"));
    // The form takes the viewport's width; long texts wrap.
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    column->addWidget(BaseInstallmentSubmitState::buildPageIndicator(2, content));
    column->addSpacing(12);
    QPointer<InstallmentSubmitPage2> self(this);

    // The switch reports to the setter, which also writes the value back to the switch, so a call
    // to setInDebt() from code leaves both in the same state.
    _debtSwitch = new ZTSwitchWidget(_inDebt, [self](bool on) {
        if (self) self->setInDebt(on);
    });
    _debtSwitch->setObjectName(QStringLiteral("InstallmentInDebt"));
    column->addWidget(instPage2SwitchRow(s.installment_incount(), s.installment_incount_tips(), _debtSwitch, content));
    _feeSwitch = new ZTSwitchWidget(_feeInDebt, [self](bool on) {
        if (self) self->setFeeInDebt(on);
    });
    _feeSwitch->setObjectName(QStringLiteral("InstallmentFeeInDebt"));
    _feeRow = instPage2SwitchRow(s.installment_fee_in_count(), s.installment_fee_in_count_tips(), _feeSwitch, content);
    column->addWidget(_feeRow);
    column->addSpacing(12);

    // The row hands its value label back through _startValue; refresh() writes the chosen date or
    // the "select" text into it.
    OptionItem* startRow = installmentChoiceRow(s.installment_start_date(), &_startValue, QStringLiteral("InstallmentStart"), [self] {
        if (self) self->_showDatePicker();
    }, content, s.installment_start_date_hint());
    column->addWidget(startRow);

    OptionEditItemOptions money;
    money.hint = ZTMoneyFormatter::getEmptyMoneyHint();
    money.isMoney = true;
    money.maxLength = 12;
    money.keyboardType = Qt::ImhFormattedNumbersOnly;
    _principal = new OptionEditItem(s.installment_total_money(), money, content);
    _principal->setObjectName(QStringLiteral("InstallmentPrincipal"));
    column->addWidget(_principal);
    OptionEditItemOptions count;
    count.hint = s.installment_count_hint();
    count.maxLength = 4;
    count.keyboardType = Qt::ImhDigitsOnly;
    _periods = new OptionEditItem(s.installment_total_count(), count, content);
    _periods->setObjectName(QStringLiteral("InstallmentPeriods"));
    // The validator accepts zero to four digits, so the field can be cleared and holds at most
    // 9999; signs and separators are refused even when pasted.
    if (_periods->lineEdit())
        _periods->lineEdit()->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), _periods->lineEdit()));
    column->addWidget(_periods);
    OptionEditItemOptions executed;
    executed.hint = s.installment_count_hint();
    // This row only displays a count that refresh() derives from the start date and the periods.
    // It takes no typing, and a tap explains the number instead.
    executed.enabled = false;
    executed.requestFocusOnTap = false;
    _executed = new OptionEditItem(s.installment_has_count(), executed, content);
    _executed->setObjectName(QStringLiteral("InstallmentExecuted"));
    _executed->setOnTap([self] {
        if (self) self->_showInitCountTips();
    });
    column->addWidget(_executed);
    _moneyTips = instPage2Tip(content);
    _moneyTips->setObjectName(QStringLiteral("InstallmentMoneyTips"));
    column->addWidget(_moneyTips);
    _interest = new OptionEditItem(s.installment_total_fee(), money, content);
    _interest->setObjectName(QStringLiteral("InstallmentInterest"));
    column->addWidget(_interest);
    column->addWidget(installmentChoiceRow(s.installment_fee_type(), &_feeTypeValue, QStringLiteral("InstallmentFeeType"), [self] {
        if (self) self->showFeeTypePicker();
    }, content));
    _feeTips = instPage2Tip(content);
    _feeTips->setObjectName(QStringLiteral("InstallmentFeeTips"));
    column->addWidget(_feeTips);
    column->addWidget(installmentChoiceRow(s.installment_left_type_title(), &_leftTypeValue, QStringLiteral("InstallmentLeftType"), [self] {
        if (self) self->showLeftTypePicker();
    }, content));
    if (startRow->subTitleLabel()) startRow->subTitleLabel()->setWordWrap(true);
    // The rule's long explanation, wrapped under its row.
    auto* leftTypeTips = instPage2Tip(content);
    leftTypeTips->setText(s.installment_left_type_tips());
    base::followTheme(leftTypeTips, [leftTypeTips] {
        base::styleLabel(leftTypeTips, base::theme().bodySmall.size, 0, base::theme().hintColor);
    });
    column->addWidget(leftTypeTips);

    column->addSpacing(24);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 0);
    buttons->setSpacing(12);
    _planButton = new ZTButtonCommon(s.installment_plan(), [self] {
        if (self) self->_showPlan();
    }, QIcon(AppIcons::glyphPixmap(QStringLiteral("visibility"), 18, base::theme().colorScheme.onSecondary)), content);
    _planButton->setObjectName(QStringLiteral("InstallmentPlanButton"));
    _planButton->setMinimumHeight(44);
    buttons->addWidget(_planButton, 1);
    ProcessButtonOptions saveOptions;
    auto* check = new QLabel;
    check->setPixmap(AppIcons::glyphPixmap(QStringLiteral("check"), 18, base::theme().colorScheme.onSecondary));
    saveOptions.icon = check;
    _save = new ProcessButton(s.common_save(), [self] {
        if (self) self->_onSave();
    }, saveOptions, content);
    _save->setObjectName(QStringLiteral("InstallmentSave"));
    _save->setMinimumHeight(44);
    // Hidden until a valid preview has been opened; refresh() shows it once _needPreview is false.
    _save->hide();
    buttons->addWidget(_save, 1);
    column->addLayout(buttons);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // Connected only after the rows and labels exist, because refresh() dereferences them without
    // null checks. The executed row is left out on purpose of order: refresh() writes its text
    // itself, and a connection would lead back into refresh().
    for (OptionEditItem* field : {_principal, _periods, _interest})
        connect(field, &OptionEditItem::textChanged, this, [this] { refresh(); });
    base::followTheme(content, [this, content] {
        content->setStyleSheet(QStringLiteral("#InstallmentSubmitPage2Content { background: %1; }")
                                   .arg(base::theme().scaffoldBackground.name()));
        // The value labels are styled with concrete theme colours, so they have to be styled again
        // along with the background.
        refresh();
    });
}

// Passes the texts as typed, with no parsing; the presenter interprets them. The start is empty
// until a date has been picked.
InstallmentSubmitPresenterImpl::Amounts InstallmentSubmitPage2::amounts() const {
    return {_startDate, _principal->text(), _periods->text(), _interest->text()};
}

// Brings the widgets in line with the current state. It has to run after each change to that
// state, and it is cheap to repeat because it sets values outright instead of adjusting them.
void InstallmentSubmitPage2::refresh() {
    const ThemeData& theme = base::theme();
    // Hiding the row leaves _feeInDebt as it was, so the choice is back when the debt switch is
    // turned on again.
    _feeRow->setVisible(_inDebt);
    if (_startDate) {
        _startValue->setText(_withTime ? date_utils::time2DateTimeNoSecond(_startDate->toSecsSinceEpoch())
                                       : date_utils::format2Date(*_startDate));
        base::styleLabel(_startValue, theme.bodyMedium.size, 0, theme.colorScheme.secondary);
    } else {
        _startValue->setText(S::current().common_to_select());
        base::styleLabel(_startValue, theme.bodyMedium.size, 0, theme.hintColor);
    }
    const int periods = InstallmentSubmitPresenterImpl::readCount(_periods->text());
    // Kept in a field because _showInitCountTips() quotes the same number later.
    _executedCount = InstallmentSubmitPresenterImpl::executedCount(_startDate, instPage2Today(), periods);
    // A count of 0 becomes an empty text, so the row falls back to its hint; a count of 3 shows
    // "3".
    _executed->setText(_executedCount > 0 ? QString::number(_executedCount) : QString());
    const InstallmentSubmitPresenterImpl::Amounts typed = amounts();
    _moneyTips->setText(InstallmentSubmitPresenterImpl::moneyTips(*_plan, typed));
    _feeTips->setText(InstallmentSubmitPresenterImpl::feeTips(*_plan, typed));
    // An empty tip shrinks to a 12 px gap with no vertical padding, while a filled one gets 8 px
    // above and below and its natural height. The rows around it therefore keep some distance
    // either way.
    for (QLabel* tip : {_moneyTips, _feeTips}) {
        tip->setMinimumHeight(tip->text().isEmpty() ? 12 : 0);
        tip->setContentsMargins(12, tip->text().isEmpty() ? 0 : 8, 12, tip->text().isEmpty() ? 0 : 8);
    }
    // The plan may have no data yet. The label functions then receive an empty optional, as they
    // do when the code itself is unset.
    const std::optional<QString> fee = _plan->data ? _plan->data->feetype : std::nullopt;
    const std::optional<QString> left = _plan->data ? _plan->data->lefttype : std::nullopt;
    _feeTypeValue->setText(InstallmentSubmitPresenterImpl::feeTypeLabel(fee));
    _leftTypeValue->setText(InstallmentSubmitPresenterImpl::leftTypeLabel(left));
    for (QLabel* value : {_feeTypeValue, _leftTypeValue}) base::styleLabel(value, theme.bodyMedium.size, 0, theme.textSubtitle);
    _save->setVisible(!_needPreview);
    _save->setLoading(_saving);
}

void InstallmentSubmitPage2::setStart(const QDateTime& start) {
    _startDate = start;
    refresh();
}

void InstallmentSubmitPage2::setInDebt(bool on) {
    _inDebt = on;
    _debtSwitch->setValue(on);
    refresh();
}

// No refresh() is needed here, since nothing it computes depends on _feeInDebt; the value is first
// used when the save applies it to the plan.
void InstallmentSubmitPage2::setFeeInDebt(bool on) {
    _feeInDebt = on;
    _feeSwitch->setValue(on);
}

void InstallmentSubmitPage2::setFeeType(const QString& code) {
    // The data part is created only when absent, so a remainder rule chosen earlier survives a
    // change of the fee type.
    if (!_plan->data) _plan->data = InstallmentData();
    _plan->data->feetype = code;
    refresh();
}

void InstallmentSubmitPage2::setLeftType(const QString& code) {
    if (!_plan->data) _plan->data = InstallmentData();
    _plan->data->lefttype = code;
    refresh();
}

bool InstallmentSubmitPage2::_preCheck() {
    // Takes the focus out of the field being edited before its text is read for the check.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    // The presenter returns a message when it refuses the input and an empty optional when the
    // input passes. The message goes straight to the user.
    if (const auto refusal = InstallmentSubmitPresenterImpl::preCheck(*_plan, amounts(), instPage2Today())) {
        functions::toast(*refusal);
        return false;
    }
    return true;
}

void InstallmentSubmitPage2::_showPlan() {
    if (!_preCheck()) return;
    // _previewScheduled lets the delay start once, however often the preview is opened within that
    // second. Afterwards _needPreview stays false, so later previews just open the sheet, and
    // editing a field does not hide the save button again.
    if (_needPreview && !_previewScheduled) {
        _previewScheduled = true;
        QPointer<InstallmentSubmitPage2> self(this);
        // The timer starts before the sheet opens and runs alongside it, so the save button can
        // appear behind an open sheet.
        Delays::current().after(kSaveDelayMs, this, [self] {
            if (!self) return;
            self->_needPreview = false;
            self->refresh();
        });
    }
    InstallmentPlanBillsSheet::show(this, *_plan);
}

void InstallmentSubmitPage2::_onSave() {
    // The check runs again because the fields may have been edited since the preview that revealed
    // the button.
    if (_saving || !_preCheck()) return;
    QPointer<InstallmentSubmitPage2> self(this);
    platform_utils::DialogReactOptions options;
    options.title = S::current().common_confirm();
    options.message = S::current().installment_save_message();
    // Confirming starts the coroutine and drops its task. A QCoro task starts at once and
    // continues without an owner, so nothing here waits for it.
    options.confirmCallback = [self] {
        if (self) self->_doSave();
    };
    platform_utils::showDialogReact(std::move(options));
}

QCoro::Task<> InstallmentSubmitPage2::_doSave() {
    // Checked a second time because the dialog is answered later, when a save may already be under
    // way.
    if (_saving) co_return;
    QPointer<InstallmentSubmitPage2> self(this);
    // The switches live in this page until now; they must reach the plan before it is copied for
    // saving.
    InstallmentSubmitPresenterImpl::applyDebt(*_plan, _inDebt, _feeInDebt);
    _saving = true;
    refresh();
    // The copy lives in the coroutine's own frame, so it stays valid across the co_await even if
    // the wizard and its plan are destroyed meanwhile.
    const Installment plan = *_plan;
    const bool saved = co_await InstallmentSubmitPresenterImpl::save(plan);
    // From here on members may be touched only after this test, since the page can disappear while
    // the save is suspended.
    if (!self) co_return;
    if (!saved) {
        // Only a failed save clears the flag, which lets the user try again. After success it
        // stays set, so a second save cannot begin while the wizard closes.
        self->_saving = false;
        self->refresh();
        co_return;
    }
    // The wizard page closes.
    QWidget* wizard = self->parentWidget();
    Navigator* navigator = Navigator::of(self);
    // The wizard is this page's parent. It is popped only while it is the current page; if another
    // page has come on top, that one is left alone.
    if (navigator && wizard && navigator->currentPage() == wizard) navigator->pop();
}

void InstallmentSubmitPage2::_showDatePicker() {
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    DatePickerOptions options;
    // The picker opens on the date chosen before, or on the current moment when there is none.
    options.value = _startDate.value_or(QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()));
    options.withTime = _withTime;
    options.showQuickItems = true;
    QPointer<InstallmentSubmitPage2> self(this);
    DatePickerWidget::show(this, options, [self](const QDateTime& picked) {
        if (self) self->setStart(picked);
    });
}

void InstallmentSubmitPage2::_showInitCountTips() {
    const S& s = S::current();
    // Without a start there is no count to explain, so the user is asked for the date first.
    if (!_startDate) {
        functions::toast(s.common_select_start_date());
        return;
    }
    platform_utils::DialogReactOptions options;
    options.title = s.installment_has_count();
    options.withCancel = false;
    options.confirmText = s.common_i_see();
    // The sentence joins the prefix, the date, a comma, the suffix and the count. A count of 0 is
    // written out here, although the row itself stays blank for it.
    options.message = s.installment_has_count_hint_prefix() + QLatin1Char(' ') + date_utils::format2Date(*_startDate) +
                      s.common_comma() + s.installment_has_count_hint_suffix() + QLatin1Char(' ') +
                      QString::number(_executedCount);
    platform_utils::showDialogReact(std::move(options));
}

void InstallmentSubmitPage2::showFeeTypePicker() {
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    QStringList labels;
    const QStringList codes = InstallmentSubmitPresenterImpl::feeTypeCodes();
    // Labels are appended in the order of the codes, so the index picked in the sheet also finds
    // its code.
    for (const QString& code : codes) labels.append(InstallmentSubmitPresenterImpl::feeTypeLabel(code));
    QPointer<InstallmentSubmitPage2> self(this);
    ListSheetOptions sheet;
    sheet.title = S::current().installment_fee_type();
    sheet.shrinkWrap = true;
    openSheet(this, [=](QWidget* route) {
        // The callback has to exist before the list it closes, so it gets a shared slot that is
        // filled right after construction. The slot holds a QPointer, which does not keep the list
        // alive and turns null when the list is destroyed.
        auto holder = std::make_shared<QPointer<QWidget>>();
        auto* list = new SimpleOptionListSheet(labels, [holder, self, codes](int index, const QString&) {
            // The sheet is closed first, then the choice is applied; the index is checked against
            // the codes before it is used.
            if (*holder) OverlayRoute::closeRouteOf(*holder);
            if (self && index >= 0 && index < codes.size()) self->setFeeType(codes[index]);
        }, sheet, {}, route);
        *holder = list;
        return list;
    });
}

void InstallmentSubmitPage2::showLeftTypePicker() {
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    QStringList labels;
    SimpleOptionListOptions extra;
    const QStringList codes = InstallmentSubmitPresenterImpl::leftTypeCodes();
    for (const QString& code : codes) {
        labels.append(InstallmentSubmitPresenterImpl::leftTypeLabel(code));
        // Hints follow the same order as the labels, one explanation for each rule.
        extra.hints.append(InstallmentSubmitPresenterImpl::leftTypeTips(code));
    }
    QPointer<InstallmentSubmitPage2> self(this);
    ListSheetOptions sheet;
    sheet.title = S::current().installment_left_type_title();
    sheet.shrinkWrap = true;
    openSheet(this, [=](QWidget* route) {
        auto holder = std::make_shared<QPointer<QWidget>>();
        auto* list = new SimpleOptionListSheet(labels, [holder, self, codes](int index, const QString&) {
            if (*holder) OverlayRoute::closeRouteOf(*holder);
            if (self && index >= 0 && index < codes.size()) self->setLeftType(codes[index]);
        }, sheet, extra, route);
        *holder = list;
        return list;
    });
}
