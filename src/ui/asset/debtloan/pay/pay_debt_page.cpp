/*
 * Form that records a repayment of a debt or a collection on a loan. The constructor builds the
 * rows, with wording chosen by the side the asset is on, and keeps the handles that saving reads
 * later. _onSave checks the input and may ask for confirmation, _doSave passes the values to the
 * presenter, and onFinished ends the saving state that _doSave started.
 */
#include "ui/asset/debtloan/pay/pay_debt_page.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "core/config/user_api_configs.h"
#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/debtloan/debt_form_rows.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"
#include "utils/date_utils.h"
#include "utils/platform_utils.h"
#include "utils/zt_money_formatter.h"

PayDebtPage::PayDebtPage(Asset debt, bool asDialog, QWidget* parent)
    : DebtFormPage(QStringLiteral("PayDebtPage"), parent), _presenter(std::make_unique<PayDebtPresenterImpl>(this)), _debt(std::move(debt)) {
    const S& s = S::current();
    const bool debtSide = isDebt();
    buildFrame(debtSide ? s.title_pay_debt() : s.title_pay_loan(), asDialog);
    rows()->addName(s.title_debtloan_name(), _debt.name, false);
    _principal = rows()->addMoney(s.title_pay_money());
    _interest = rows()->addMoney(debtSide ? s.title_lixi_outcome_money() : s.title_lixi_income_money());
    _remark = rows()->addRemark(s.bill_remark_title());
    rows()->addImages(debtSide ? s.title_debt_pay_image() : s.title_loan_pay_image());
    rows()->addBook();
    rows()->addAccount(debtSide ? s.title_pay_debt_account() : s.title_pay_loa_account(),
                      debtSide ? s.hint_pay_debt_account() : s.hint_pay_loan_account(), !debtSide);
    _date = rows()->addDate(debtSide ? s.title_pay_debt_date() : s.title_pay_loan_date(), QDateTime::currentDateTime(),
                           UserApiConfigs::isBillTimeOpen());
    rows()->addSave(s.common_save(), [this] { _onSave(); });
    if (_principal->field()) _principal->field()->setFocus();
}

// The presenter was given this page as its view, so the link is cut before the page's members go.
PayDebtPage::~PayDebtPage() { _presenter->detachView(); }

void PayDebtPage::show(QWidget* context, const Asset& debt) {
    // The lambda holds its own copy of the debt, so the caller's reference need not outlive this
    // call.
    openDialogOrPage(context, QSize(480, 640), [debt](bool asDialog) { return new PayDebtPage(debt, asDialog); });
}

void PayDebtPage::_onSave() {
    if (saving()) return;
    if (!rows()->imagesReady()) return;
    // The interest is read only once the principal could be read, so one press of save deals with
    // one bad field at a time.
    const std::optional<double> principalRead = ZTMoneyFormatter::readAmountField(_principal->text());
    const std::optional<double> interestRead =
        principalRead ? ZTMoneyFormatter::readAmountField(_interest->text()) : std::nullopt;
    if (!principalRead || !interestRead) return;
    const double principal = std::abs(*principalRead);
    const double interest = std::abs(*interestRead);
    // One of the two amounts is enough: principal 0 with interest 5 is saved as an interest-only
    // payment, while 0 and 0 is refused.
    if (principal <= 0 && interest <= 0) {
        functions::toast(S::current().alert_no_money());
        if (_principal->field()) _principal->field()->setFocus();
        return;
    }
    // The principal alone is compared with the balance, so interest never causes the question.
    if (!PayDebtPresenterImpl::exceedsBalance(_debt, principal)) {
        _doSave(principal, interest);
        return;
    }
    // More than what is still owed or lent: ask first.
    QPointer<PayDebtPage> self(this);
    platform_utils::DialogReactOptions options;
    options.title = S::current().common_tips();
    options.message = QStringLiteral("%1 > %2").arg(date_utils::formatMoney(principal), date_utils::formatMoney(std::abs(_debt.money)));
    options.confirmText = S::current().common_save();
    // The dialog can outlive the page, hence the guarded pointer. The amounts are captured by
    // value, so what is saved is what the question showed, even if the fields change meanwhile.
    options.confirmCallback = [self, principal, interest] {
        if (self) self->_doSave(principal, interest);
    };
    static_cast<void>(platform_utils::showDialogReact(std::move(options)));
}

void PayDebtPage::_doSave(double principal, double interest) {
    // Checked again because the confirmation dialog also leads here, possibly after another save
    // has begun.
    if (saving()) return;
    startSaving();
    const qint64 time = rows()->date(_date).value_or(QDateTime::currentDateTime()).toSecsSinceEpoch();
    // The page may be closed while the presenter runs, so it must be tested before it is touched
    // again.
    QPointer<PayDebtPage> self(this);
    static_cast<void>(_presenter->savePayBill(rows()->book(), _debt, rows()->account(), principal, interest,
                                              isDebt() ? Bill::kTypeDebtRepay : Bill::kTypeDebtReceive,
                                              _remark->text().trimmed(), time, rows()->imageKeys()));
    // If the presenter is not saving when the call returns, no later answer will end the saving
    // state, so it is ended here and the form can be used again.
    if (self && !_presenter->saving()) onFinished(false);
}

void PayDebtPage::onFinished(bool saved) { endSave(saved); }


