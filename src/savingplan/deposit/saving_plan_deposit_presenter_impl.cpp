/*
 * Sends one deposit to the server, copies what the server made into the local tables and then
 * wakes the pages that show it. doSave repeats none of the checks of checkDeposit, so these have
 * to run first, on the number from amountOf. As doSave can outlive the presenter, it touches
 * members after its wait only behind the shared _alive flag.
 */
#include "savingplan/deposit/saving_plan_deposit_presenter_impl.h"

#include "account/account_manager.h"
#include "core/database/db_error.h"
#include "core/database/sqlite_transaction.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/network/api/saving_plan_api.h"
#include "core/network/parser/saving_plan_deposit_result.h"
#include "database/bill_dao.h"
#include "database/saving_transaction_dao.h"
#include "generated/l10n/s.h"
#include "savingplan/saving_plan_providers.h"
#include "utils/logger.h"
#include "utils/zt_money_formatter.h"

SavingPlanDepositPresenterImpl::SavingPlanDepositPresenterImpl(SavingPlan plan) : _plan(std::move(plan)) {}

// A waiting doSave holds its own copy of this pointer and reads false once the presenter is gone.
SavingPlanDepositPresenterImpl::~SavingPlanDepositPresenterImpl() { *_alive = false; }

double SavingPlanDepositPresenterImpl::amountOf(const QString& text) {
    return ZTMoneyFormatter::string2Double(text.trimmed());
}

std::optional<QString> SavingPlanDepositPresenterImpl::checkDeposit(double amount, bool imagesUploading) {
    // The negated form also stops NaN, for which every comparison is false: 0 and -5 end here,
    // 0.01 passes.
    if (!(amount > 0)) return S::current().saving_plan_deposit_money_empty();
    if (imagesUploading) return S::current().bill_image_is_uploading();
    return std::nullopt;
}

QCoro::Task<bool> SavingPlanDepositPresenterImpl::doSave(double amount, QString remark, qint64 time,
                                                         std::optional<SavingPlanDepositBillInfo> billInfo) {
    // A second call during the wait ends here, so a double tap sends one deposit.
    if (_saving) co_return false;
    _saving = true;
    // Copied: the page may go while the reply is out, and what the server
    // made is stored all the same.
    const std::shared_ptr<bool> alive = _alive;
    const QString planId = _plan.planid;
    const APIResult result = co_await SavingPlanAPI().deposit(
        AccountManager::instance().getLoginUserId(), planId, amount, remark.trimmed(), time,
        SavingPlanDepositBillInfo::toBillMap(billInfo ? &*billInfo : nullptr));
    // Released before the result is looked at, so a refused deposit can be sent again.
    if (*alive) _saving = false;
    const SavingPlanDepositResult* made = result.isSuccess() ? result.dataAs<SavingPlanDepositResult>() : nullptr;
    if (!made) co_return false;
    try {
        SqliteTransaction transaction(BaseDaoCore::database());
        SavingTransactionDao().insertOrReplace(made->transaction);
        if (made->bill) BillDao().insertOrReplace(*made->bill);
        transaction.commit();
    } catch (const DbError& error) {
        // The deposit is on the server; the next list refresh brings it.
        logger::loge(QStringLiteral("SavingPlanDepositPresenterImpl: the deposit cannot be stored: ") +
                     QString::fromUtf8(error.what()));
    }
    // Reached after a failed local write too, and the result is still true: reporting a failure
    // would invite a second deposit.
    if (made->bill) {
        eventBus().sendEvent(QString(EventNames::billMainRefreshLocal));
        eventBus().sendEvent(QString(EventNames::assetRefreshForce));
    }
    refreshSavingHomeProvider().increment();
    savingDepositProvider(planId).increment();
    co_return true;
}
