/*
 * Backs the page of one installment plan: its texts, its bills and its two debt switches. The
 * switches are a draft beside the plan; saveSettings sends them to the server and, once they are
 * accepted, settingsWork writes them to the local row and posts the refresh event, after which the
 * plan held here is read again. Deletion likewise goes to the server before the table. Failures of
 * the local table are logged and do not turn a change the server accepted into a failure.
 */
#include "cycle/installment/installment_detail_presenter_impl.h"

#include <QDateTime>
#include <nlohmann/json.hpp>

#include "account/account_manager.h"
#include "core/functions/confirmed_work.h"
#include "bean/billlist/abs_bill_group.h"
#include "core/database/db_error.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/network/api/installment_api.h"
#include "database/bill_dao.h"
#include "database/installment_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger.h"

namespace {

// The one group of a plan's bills, titled with their number.
class InstallmentBillGroup : public BillGroupSingle {
public:
    // The group shares the list's counter instead of copying a number, because loadBills updates
    // the count after refresh has built the group; the title reads it when asked.
    explicit InstallmentBillGroup(const std::shared_ptr<int>& count) : _count(count) {}
    QString getTitle() const override {
        return S::current().installment_bill_record() + QLatin1Char('(') + QString::number(*_count) +
               S::current().common_tiao() + QLatin1Char(')');
    }

private:
    std::shared_ptr<int> _count;
};

}  // namespace

std::shared_ptr<AbsBillGroup> InstallmentBillList::buildNewGroup(const Bill&) {
    return std::make_shared<InstallmentBillGroup>(_count);
}

InstallmentDetailPresenterImpl::InstallmentDetailPresenterImpl(const Installment& plan) : _plan(plan) {
    resetSwitches();
}

InstallmentDetailPresenterImpl::~InstallmentDetailPresenterImpl() { *_alive = false; }

void InstallmentDetailPresenterImpl::setPlan(const Installment& plan) {
    _plan = plan;
    resetSwitches();
}

void InstallmentDetailPresenterImpl::resetSwitches() {
    _inDebt = _plan.inCount.value_or(0) == 1;
    _feeInDebt = _plan.isFeeInCount();
}

void InstallmentDetailPresenterImpl::loadBills() {
    std::optional<QList<Bill>> bills;
    if (_plan.packId) {
        try {
            QList<Bill> list;
            for (const BillDao::Ptr& bill :
                 BillDao().listByPackId(AccountManager::instance().getLoginUserId(), *_plan.packId))
                if (bill) list.append(*bill);
            // Set after the last row, so a read that fails leaves no value and the page shows an
            // empty list, as for a plan without a packId.
            bills = list;
        } catch (const DbError& error) {
            logger::loge(QStringLiteral("InstallmentDetailPresenterImpl: the bills cannot be read: ") +
                         QString::fromUtf8(error.what()));
        }
    }
    _bills.refresh(bills.value_or(QList<Bill>()), true);
    _bills.updateCount();
}

QCoro::Task<bool> InstallmentDetailPresenterImpl::saveSettings() {
    const std::shared_ptr<bool> alive = _alive;
    // Copied before the wait, as the switches can be moved meanwhile; what was sent is what gets
    // applied to the plan.
    const bool inDebt = _inDebt, feeInDebt = _feeInDebt;
    // settingsWork is static and takes its arguments by value, so it needs nothing of this
    // presenter while it writes the row.
    const bool saved = co_await ConfirmedWork::start(
        settingsWork(AccountManager::instance().getLoginUserId(), _plan.dataId.value_or(0), inDebt, feeInDebt));
    if (!*alive) co_return saved;
    if (!saved) {
        resetSwitches();
        co_return false;
    }
    // The page shows the plan as it is stored now: a prepayment recorded
    // meanwhile stays.
    try {
        if (const InstallmentDao::Ptr stored = InstallmentDao().findById(_plan.dataId.value_or(0))) _plan = *stored;
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("InstallmentDetailPresenterImpl: the stored plan cannot be read: ") +
                     QString::fromUtf8(error.what()));
    }
    // Set again on top of the row just read, so that the plan matches the accepted switches even
    // when the row is absent or could not be read or written.
    _plan.inCount = inDebt ? 1 : 0;
    if (_plan.data) _plan.data->setIsFeeInCount(feeInDebt);
    co_return true;
}

QCoro::Task<bool> InstallmentDetailPresenterImpl::settingsWork(QString userId, qint64 id, bool inDebt, bool feeInDebt) {
    const APIResult result = co_await InstallmentAPI().config(userId, id, inDebt, feeInDebt);
    if (!result.isSuccess()) co_return false;
    try {
        // The two switches change on the row as it is now.
        if (const InstallmentDao::Ptr stored = InstallmentDao().findById(id)) {
            Installment plan = *stored;
            plan.inCount = inDebt ? 1 : 0;
            if (plan.data) plan.data->setIsFeeInCount(feeInDebt);
            InstallmentDao().update(plan);
        }
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("InstallmentDetailPresenterImpl: the plan cannot be stored: ") +
                     QString::fromUtf8(error.what()));
    }
    // Sent even if the row is absent or its update failed, since the server has accepted the
    // change.
    EventBus::instance().sendEvent(QString(EventNames::installRefreshLoc));
    co_return true;
}

QCoro::Task<bool> InstallmentDetailPresenterImpl::deletePlan() {
    const std::shared_ptr<bool> alive = _alive;
    // Copied before the wait, as setPlan can replace the plan meanwhile and the row deleted must
    // be the one the server was asked to remove.
    const qint64 id = _plan.dataId.value_or(0);
    const APIResult result = co_await InstallmentAPI().remove(AccountManager::instance().getLoginUserId(), id);
    if (!result.isSuccess()) co_return false;
    try {
        InstallmentDao().deleteById(id);
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("InstallmentDetailPresenterImpl: the plan cannot be removed: ") +
                     QString::fromUtf8(error.what()));
    }
    EventBus::instance().sendEvent(QString(EventNames::installRefreshLoc));
    co_return true;
}

// A prepay of 0 counts as not prepaid, like a missing one; statusText relies on this check before
// it reads prepay as seconds since 1970.
bool InstallmentDetailPresenterImpl::isPrepaid(const Installment& plan) {
    return plan.data && plan.data->prepay && *plan.data->prepay >= 1;
}

QString InstallmentDetailPresenterImpl::statusText(const Installment& plan) {
    const S& s = S::current();
    if (plan.status == Installment::kStatusDone) {
        if (isPrepaid(plan))
            return s.installment_status_prepaid_prefix() + QLatin1Char(' ') +
                   QDateTime::fromSecsSinceEpoch(*plan.data->prepay).toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
                   QLatin1Char(' ') + s.installment_status_prepaid_suffix();
        return s.installment_status_finished();
    }
    if (plan.status == Installment::kStatusError) return s.installment_status_error();
    // With count 3 and totalCount 12 the text names 3 completed and 9 remaining periods; missing
    // values count as 0.
    const int count = plan.count.value_or(0), total = plan.totalCount.value_or(0);
    return QStringList{s.installment_status_count_1(), QString::number(count), s.installment_status_count_2(),
                       QString::number(total - count), s.installment_status_count_3()}
        .join(QLatin1Char(' '));
}

std::optional<QString> InstallmentDetailPresenterImpl::countText(const Installment& plan) {
    if (isPrepaid(plan)) return std::nullopt;
    return QString::number(plan.count.value_or(0)) + QLatin1Char('/') + QString::number(plan.totalCount.value_or(0));
}
