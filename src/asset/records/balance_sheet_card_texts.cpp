/*
 * Turns a sheet's figures into the strings and flags of its card. The change texts all come from
 * getDiffValue(): amounts and percentages are shown without sign, and the arrow, caption and bill
 * type carry the direction. Without a previous sheet there is no badge, and the change reads as an
 * increase of 0.
 */
#include "asset/records/balance_sheet_card_texts.h"

#include <QDateTime>
#include <cmath>

#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/zt_money_formatter.h"

QString BalanceSheetCardTexts::amount(double value) {
    // Grouped only when the user's thousands switch is on, as every amount.
    return date_utils::formatMoney(value, -1, CurrencyHelper::getCommonCurrencySign(), 2, false);
}

QString BalanceSheetCardTexts::netAssets(const BalanceSheet& sheet) { return amount(sheet.getTotalBalance()); }

std::optional<QString> BalanceSheetCardTexts::badge(const BalanceSheet& sheet) {
    const double fraction = sheet.getDiffValue().second;
    // The fraction is also 0 when the previous net assets were 0, so the badge can be absent while
    // the change amount is not 0.
    if (fraction == 0.0 || std::isnan(fraction)) return std::nullopt;
    // A fraction of -0.1 gives 10.0%; badgeUp() tells the direction.
    return ZTMoneyFormatter::formatPercent(std::fabs(fraction) * 100, 1);
}

bool BalanceSheetCardTexts::badgeUp(const BalanceSheet& sheet) { return sheet.getDiffValue().second > 0; }

QString BalanceSheetCardTexts::changeCaption(const BalanceSheet& sheet) {
    const S& s = S::current();
    return sheet.getDiffValue().first >= 0 ? s.balance_sheet_add_by() : s.balance_sheet_reduce_by();
}

QString BalanceSheetCardTexts::changeAmount(const BalanceSheet& sheet) {
    return amount(std::fabs(sheet.getDiffValue().first));
}

// Uses the same test as changeCaption(), so colour and caption agree, at 0 too.
int BalanceSheetCardTexts::changeBillType(const BalanceSheet& sheet) { return sheet.getDiffValue().first >= 0 ? 1 : 0; }

QString BalanceSheetCardTexts::debtRatioText(const BalanceSheet& sheet) {
    return ZTMoneyFormatter::formatPercent(sheet.getDebtRatio() * 100);
}

QString BalanceSheetCardTexts::monthTitle(qint64 timeInSec) {
    return QDateTime::fromSecsSinceEpoch(timeInSec).date().toString(QStringLiteral("yyyy-MM"));
}

bool BalanceSheetCardTexts::isRealtime(const BalanceSheet& sheet) {
    const QDate day = QDateTime::fromSecsSinceEpoch(sheet.timeInSec).date();
    const QDate today = QDateTime::fromSecsSinceEpoch(zelto::clock::nowSeconds()).date();
    // The year is compared as well, or the same month of an earlier year would pass as current.
    return day.year() == today.year() && day.month() == today.month();
}
