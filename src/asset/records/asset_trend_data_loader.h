#pragma once

#include <QList>
#include <memory>

#include <qcoro/qcorotask.h>

#include "asset/records/balance_sheet.h"
#include "bean/filter/date_filter.h"

using BalanceSheetPtr = std::shared_ptr<BalanceSheet>;

// The month-by-month balance sheets of the logged-in user's counted assets.
class AssetTrendDataLoader {
public:
    // One sheet per finished month from `firstMonth` through `lastMonth`
    // (month filters; a last month that is not over yet becomes the month
    // before the current one) that holds any snapshot, oldest first, each
    // linked to the sheet built before it. The first one's previous sheet
    // is the sheet of the month before the range, which is not returned.
    // Each asset's line is computed once for the whole range.
    static QCoro::Task<QList<BalanceSheetPtr>> load(DateFilter firstMonth, DateFilter lastMonth);
};
