/*
 * Reads and saves the budgets of a book for one period. Both methods turn the date filter into the
 * same filter parameters through budgetFilterParams, so a list and a later submit with the same
 * filter name the same period.
 */
#include "core/network/api/budget_api.h"

#include <nlohmann/json.hpp>

#include "bean/filter/date_filter.h"
#include "bean/user_budget.h"
#include "core/network/api/api_post.h"
#include "core/network/api/api_support.h"
#include "utils/device_utils.h"

namespace {

QString budgetFilterParams(const DateFilter& dateFilter) { return TextFilter::buildFilterParams({&dateFilter}); }

}  // namespace

QCoro::Task<APIResult> BudgetAPI::list(const QString& userId, qint64 bookId, const DateFilter& dateFilter,
                                       const std::optional<QString>& range, bool silent) {
    const int year = int(dateFilter.year);
    // A month above 0 selects that month; otherwise -1 is passed on for a year filter. May 2024
    // asks for the offset of (2024, 5), the whole of 2024 for that of (2024, -1).
    const int month = int(dateFilter.month);
    CommonRequest request;
    request.path(QStringLiteral("budget"), QStringLiteral("list"))
        .userId(userId)
        .bookId(bookId)
        .param(QStringLiteral("flts"), budgetFilterParams(dateFilter))
        .param(QStringLiteral("range"), range)
        .header(DeviceUtils::getTimeZoneOffsetInSec(year, month > 0 ? month : -1));
    request.silent = silent;
    return api_support::postWith<BudgetListParser>(request);
}

QCoro::Task<APIResult> BudgetAPI::submit(const QString& userId, qint64 bookId, const DateFilter& dateFilter,
                                         const std::optional<QString>& range, const QList<UserBudget>& budgets) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // No budgets still send "[]" as the change list.
    for (const UserBudget& budget : budgets) list.push_back(budget.toJson());
    CommonRequest request;
    request.path(QStringLiteral("budget"), QStringLiteral("submitv2"))
        .userId(userId)
        .bookId(bookId)
        .param(QStringLiteral("flts"), budgetFilterParams(dateFilter))
        .param(QStringLiteral("changelist"), api_support::jsonText(list));
    // An empty range is dropped just like a missing one, whereas list hands its optional over
    // unchanged.
    if (range && !range->isEmpty()) request.param(QStringLiteral("range"), *range);
    return api_support::postWith<BudgetListParser>(request);
}
