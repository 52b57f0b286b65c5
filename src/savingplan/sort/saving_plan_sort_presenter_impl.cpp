#include "savingplan/sort/saving_plan_sort_presenter_impl.h"

#include "account/account_manager.h"
#include "core/database/db_error.h"
#include "core/network/api/saving_plan_api.h"
#include "database/saving_plan_dao.h"
#include "savingplan/saving_plan_providers.h"
#include "utils/logger.h"

SavingPlanSortPresenterImpl::SavingPlanSortPresenterImpl() = default;

SavingPlanSortPresenterImpl::~SavingPlanSortPresenterImpl() { *_alive = false; }

void SavingPlanSortPresenterImpl::loadList() {
    _plans.clear();
    try {
        for (const SavingPlanDao::Ptr& row : SavingPlanDao().listAllPlans(AccountManager::instance().getLoginUserId()))
            if (row) _plans.append(*row);
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("SavingPlanSortPresenterImpl: the plans cannot be read: ") +
                     QString::fromUtf8(error.what()));
    }
}

bool SavingPlanSortPresenterImpl::move(int from, int to) {
    if (_saving || from < 0 || from >= _plans.size() || to < 0 || to >= _plans.size() || from == to) return false;
    _plans.move(from, to);
    _changed = true;
    return true;
}

QCoro::Task<bool> SavingPlanSortPresenterImpl::save() {
    if (_saving || !_changed) co_return false;
    const std::shared_ptr<bool> alive = _alive;
    _saving = true;
    QList<SavingPlan> plans = _plans;
    QStringList ids;
    ids.reserve(plans.size());
    for (const SavingPlan& plan : plans) ids.append(plan.planid);
    const APIResult result = co_await SavingPlanAPI().reorder(AccountManager::instance().getLoginUserId(), ids);
    // Whatever the server answered (a refusal was shown by the request
    // frame), the new order is kept here until the server's list replaces
    // it, and the page closes. Only the order is written: a deposit or an
    // edit stored while the server was asked stays.
    SqlArgs keys;
    keys.reserve(plans.size());
    for (int i = 0; i < plans.size(); ++i) {
        plans[i].sort = i;
        keys.append(plans[i].planid);
    }
    bool stored = false;
    try {
        SavingPlanDao().writeSortOrder(keys);
        stored = true;
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("SavingPlanSortPresenterImpl: the order cannot be stored: ") +
                     QString::fromUtf8(error.what()));
    }
    if (*alive) {
        _saving = false;
        if (result.isSuccess()) _changed = false;
        if (stored) _plans = plans;
    }
    if (stored) refreshSavingHomeProvider().increment();
    co_return stored;
}
