/*
 * Builds the detail page's list from the stored deposits and the schedule, and cancels deposits or
 * deletes the plan, server first and tables second. loadData reads, sums, merges and hands over to
 * the view, and after a deposit may go on to the delayed level alert. cancelDeposit ends by asking
 * the view to refresh, while deletePlan raises no counter and makes no call to the view.
 * Coroutines that use the view after a wait check the shared _alive flag first.
 */
#include "savingplan/details/saving_detail_presenter_impl.h"

#include <QHash>
#include <algorithm>

#include <qcoro/qcorotimer.h>

#include "account/account_manager.h"
#include "core/database/db_error.h"
#include "core/database/sqlite_transaction.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/kv/kv.h"
#include "core/network/api/saving_plan_api.h"
#include "database/bill_dao.h"
#include "database/saving_plan_dao.h"
#include "database/saving_transaction_dao.h"
#include "savingplan/data/saving_plan_level.h"
#include "savingplan/saving_plan_providers.h"
#include "utils/date_utils.h"
#include "utils/logger.h"

namespace {

// One delay for all presenters; the returned reference lets setAlertDelayForTests overwrite it.
std::chrono::milliseconds& savingDetailAlertDelay() {
    static std::chrono::milliseconds delay{500};
    return delay;
}

void savingDetailPostBillEvents() {
    eventBus().sendEvent(QString(EventNames::billMainRefreshLocal));
    eventBus().sendEvent(QString(EventNames::assetRefreshForce));
}

}  // namespace

SavingDetailPresenterImpl::SavingDetailPresenterImpl(SavingDetailView* view) : _view(view) {}

SavingDetailPresenterImpl::~SavingDetailPresenterImpl() { *_alive = false; }

void SavingDetailPresenterImpl::setAlertDelayForTests(std::chrono::milliseconds delay) {
    savingDetailAlertDelay() = delay;
}

// The time is cut to its day, so a deposit made at 09:00 matches an entry scheduled for 00:00 of
// that day when the formatted amounts agree.
QString SavingDetailPresenterImpl::mergeKey(const SavingTransaction& deposit) {
    return date_utils::time2Date(deposit.time, QString()) + QLatin1Char('_') + date_utils::formatMoney(deposit.amount);
}

// The stored flags are found by this text, so changing it would make alerts already shown appear
// again.
QString SavingDetailPresenterImpl::alertKey(const QString& planId, int level) {
    return QStringLiteral("SavingPlanDepositAlert2_") + planId + QString::number(level);
}

QList<SavingTransaction> SavingDetailPresenterImpl::getAllScheduledTransactions(
    const SavingPlan& plan, const QList<SavingTransaction>& made) {
    const QList<SavingTransaction> schedule = plan.rule ? plan.rule->calculateAllTransactions() : QList<SavingTransaction>();
    // With one side empty the other is returned as it came, unsorted.
    if (schedule.isEmpty()) return made;
    if (made.isEmpty()) return schedule;
    QList<SavingTransaction> result = made;
    QHash<QString, double> doneByKey;  // a later deposit of a key replaces an earlier one
    for (const SavingTransaction& deposit : made) doneByKey.insert(mergeKey(deposit), deposit.amount);
    bool added = false;
    for (const SavingTransaction& scheduled : schedule) {
        const auto done = doneByKey.constFind(mergeKey(scheduled));
        // The key holds the formatted amount, this compares the exact one, so both have to agree.
        // With 10 deposited on day 1 and 10 scheduled for days 1 and 2, only day 2 is added. A
        // match uses nothing up: one deposit covers every entry with its day and amount.
        if (done == doneByKey.constEnd() || *done != scheduled.amount) {
            result.append(scheduled);
            added = true;
        }
    }
    if (added) {
        // Being stable, the sort keeps made deposits ahead of scheduled ones with the same time,
        // as they were put in first.
        std::stable_sort(result.begin(), result.end(),
                         [](const SavingTransaction& a, const SavingTransaction& b) { return a.time < b.time; });
    }
    return result;
}

QCoro::Task<> SavingDetailPresenterImpl::loadData(SavingPlan plan, bool depositRefresh, bool loadPlan) {
    QList<SavingTransaction> made;
    try {
        if (loadPlan) {
            // When the table has no such plan, the caller's copy stays in use.
            if (const SavingPlanDao::Ptr stored = SavingPlanDao().findById(SqlValue(plan.planid))) plan = *stored;
        }
        for (const SavingTransactionDao::Ptr& row : SavingTransactionDao().listByPlan(plan.planid))
            if (row) made.append(*row);
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("SavingDetailPresenterImpl: the plan cannot be read: ") +
                     QString::fromUtf8(error.what()));
        co_return;
    }
    // Starts from zero because the plan passed in may already carry a sum. Only made deposits
    // count, which is why this comes before the merge.
    plan.savedAmount = 0.0;
    for (const SavingTransaction& deposit : made) plan.savedAmount += deposit.amount;
    const QList<SavingTransaction> list = getAllScheduledTransactions(plan, made);
    if (_view) _view->onGetData(plan, list);
    // The total is needed to work out a level; the negated comparison stops 0, negative totals and
    // NaN.
    if (!depositRefresh || !(plan.getTotalAmount() > 0)) co_return;
    const auto [level, text] = SavingPlanLevel::getLevel(plan.savedAmount, plan.getTotalAmount());
    if (KV::getUserBool(alertKey(plan.planid, level), false)) co_return;
    co_await _showAlertLater(plan.planid, level, text);
}

// The arguments are taken by value because they have to last through the wait.
QCoro::Task<> SavingDetailPresenterImpl::_showAlertLater(QString planId, int level, QString text) {
    const std::shared_ptr<bool> alive = _alive;
    co_await QCoro::sleepFor(savingDetailAlertDelay());
    // Leaving here stores no flag, so the alert is still due at a later load after a deposit.
    if (!*alive || !_view) co_return;
    // Stored before the dialog shows: at most once per plan and level.
    KV::saveUserBool(alertKey(planId, level), true);
    _view->showLevelAlert(text);
}

QCoro::Task<bool> SavingDetailPresenterImpl::cancelDeposit(SavingTransaction deposit) {
    const std::shared_ptr<bool> alive = _alive;
    const QString transid = deposit.transid.value_or(QString());
    const APIResult result =
        co_await SavingPlanAPI().cancelDeposit(AccountManager::instance().getLoginUserId(), transid);
    if (!result.isSuccess()) co_return false;
    const bool withBill = deposit.billid.has_value();
    try {
        SqliteTransaction transaction(BaseDaoCore::database());
        SavingTransactionDao().deleteById(SqlValue(transid));
        if (withBill) BillDao().deleteById(SqlValue(*deposit.billid));
        transaction.commit();
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("SavingDetailPresenterImpl: the cancelled deposit stays in the table: ") +
                     QString::fromUtf8(error.what()));
    }
    // Runs even when the local delete failed, as the server has already cancelled the deposit.
    if (withBill) savingDetailPostBillEvents();
    refreshSavingHomeProvider().increment();
    // Only this step needs the presenter; the ones above finish without it.
    if (*alive && _view) _view->refreshDetailPage();
    co_return true;
}

QCoro::Task<bool> SavingDetailPresenterImpl::deletePlan(QString planId, bool deleteBills) {
    const APIResult result =
        co_await SavingPlanAPI().remove(AccountManager::instance().getLoginUserId(), planId, deleteBills);
    if (!result.isSuccess()) co_return false;
    try {
        SqliteTransaction transaction(BaseDaoCore::database());
        // The same choice goes to the server and to the table, so both treat the bills alike.
        SavingTransactionDao().deleteByPlan(planId, deleteBills);
        SavingPlanDao().deleteById(SqlValue(planId));
        transaction.commit();
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("SavingDetailPresenterImpl: the deleted plan stays in the table: ") +
                     QString::fromUtf8(error.what()));
        // A failed local delete gives false and skips the events, unlike in cancelDeposit, where
        // the result stays true.
        co_return false;
    }
    if (deleteBills) savingDetailPostBillEvents();
    co_return true;
}
