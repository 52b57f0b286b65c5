#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/network/api/api_result.h"

class DateFilter;
class UserBudget;

// The budget module ("budget/..."). Make one per call.
//
// A budget request names its period by the page's date filter, sent as the
// filter parameters of a one-element list holding that filter (the JSON text
// {"month": "2024,5"} for May 2024, {"year": "2024"} for a year).
class BudgetAPI {
public:
    // "budget/list": range is the book configuration's range, when it has
    // one. The header "timezoneoffset" is the local offset on the 1st of the
    // filter's year and month (1 January for a year filter), so the server
    // cuts the period where the device does. The data is a QList<UserBudget>.
    // A silent call shows no message when the server refuses.
    QCoro::Task<APIResult> list(const QString& userId, qint64 bookId, const DateFilter& dateFilter,
                                const std::optional<QString>& range, bool silent = false);
    // "budget/submitv2": range only when not empty; the time-zone header is
    // the current offset. The data is the saved QList<UserBudget>.
    QCoro::Task<APIResult> submit(const QString& userId, qint64 bookId, const DateFilter& dateFilter,
                                  const std::optional<QString>& range, const QList<UserBudget>& budgets);
};
