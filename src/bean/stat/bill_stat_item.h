#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "bean/stat/stat_set.h"

class Bill;

// What one bill adds to statistics: its type and a set holding only its own
// amounts.
class BillStatItem {
public:
    qint64 type = 0;
    StatSet statSet;

    explicit BillStatItem(qint64 type) : type(type) {}

    // fromBill2 outside budget mode.
    static BillStatItem fromBill(const Bill& bill, const std::optional<QString>& convertCurrency = std::nullopt);
    // The item of one bill, its amounts in convertCurrency (none: the base
    // currency). In budget mode only the not-in-budget flag leaves a bill
    // out; otherwise the not-counted flag does.
    static BillStatItem fromBill2(const Bill& bill, bool budgetMode,
                                  const std::optional<QString>& convertCurrency = std::nullopt);
};
