#pragma once

#include <QString>
#include <optional>

#include "asset/records/asset_trend_data_loader.h"

// The texts of a balance sheet's month card and detail header.
class BalanceSheetCardTexts {
public:
    // An amount with thousand separators and the common currency sign.
    static QString amount(double value);
    // The net assets of the sheet.
    static QString netAssets(const BalanceSheet& sheet);
    // The change badge ("10.0%"), none when the change fraction is 0.
    static std::optional<QString> badge(const BalanceSheet& sheet);
    // Whether the net assets went up (the badge's arrow).
    static bool badgeUp(const BalanceSheet& sheet);
    // "Increased Compared to Last Month" (a change of 0 or more) or
    // "Decreased ...", the caption of the change line.
    static QString changeCaption(const BalanceSheet& sheet);
    // The absolute change as an amount.
    static QString changeAmount(const BalanceSheet& sheet);
    // The bill type whose colour the change takes: 1 for 0 or more, else 0.
    static int changeBillType(const BalanceSheet& sheet);
    // The debt ratio times 100 with two decimals and "%": "35.50%".
    static QString debtRatioText(const BalanceSheet& sheet);
    // "2024-03".
    static QString monthTitle(qint64 timeInSec);
    // Whether the sheet is of the current local month.
    static bool isRealtime(const BalanceSheet& sheet);
};
