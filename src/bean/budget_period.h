#pragma once

#include <QtGlobal>

// The period a budget covers, as the date filter of the budget page gives
// it: a month (year and month above 0), a year (year above 0, month below
// 1), or neither.
struct BudgetPeriod {
    qint64 year = -1;
    qint64 month = -1;
};
