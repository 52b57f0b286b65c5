/*
 * Turns the total budget of a set into the texts and bar fractions of the phone and desktop cards.
 * Both builders subtract the used money from the limit and hand the rest to budgetDailyAverage,
 * whose empty result leaves the daily figure off the card. The caller passes in the time, and no
 * state is kept between calls.
 */
#include "home/home_budget_figures.h"

#include <QList>
#include <algorithm>
#include <cmath>

#include "bean/book_config.h"
#include "bean/budget_set_v2.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"

QString budgetMoneyText(double value) { return date_utils::formatMoney(value); }

std::optional<double> budgetDailyAverage(double limit, double left, const DateFilter& filter, const BookConfig* config,
                                         qint64 nowSec) {
    if (limit <= 0 || left <= 0) return std::nullopt;
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(filter, config);
    // Both ends count as inside the period, so the day count below can't go negative.
    if (range.size() < 2 || nowSec < range.at(0) || nowSec > range.at(1)) return std::nullopt;
    // The division drops the part day, and the + 1 brings it back: with 2.5 days to go and 300
    // left, days is 2 and the average is 300 / 3 = 100.
    const qint64 days = (range.at(1) - nowSec) / 86400;
    return left / double(days + 1);
}

MobileBudgetFigures mobileBudgetFigures(const BudgetSetV2& set, const BookConfig* config, qint64 nowSec) {
    const S& s = S::current();
    MobileBudgetFigures f;
    if (set.filter.isMonthFilter()) f.title = s.budget_month();
    else if (set.filter.isYearFilter()) f.title = s.budget_year();
    else f.title = s.budget_manage_title_short();

    const UserBudget* total = set.getFullBudget();
    if (!total) {
        f.leftText = s.budget_not_set();
        f.rightText = s.budget_not_set();
        f.accessibleLabel = s.budget_total() + QLatin1Char(' ') + s.budget_not_set();
        return f;
    }
    const double limit = total->money;
    const double used = total->getHasUsed();
    const double left = Decimal::sub(limit, used);
    f.over = left < 0;
    // With a limit of 100, 30 used gives 0.7 and 150 used gives 1.5, which the bar reads as
    // overflow. A limit of 0 keeps the fraction at 0 and avoids the division.
    if (limit > 0) f.bar.fraction = f.over ? used / limit : left / limit;
    const QString leftPart =
        (f.over ? s.budget_money_overflow() : s.common_money_left()) + QLatin1Char(':') + budgetMoneyText(std::abs(left));
    f.rightText = s.budget_total_prefix() + QLatin1Char(':') + budgetMoneyText(limit);
    f.dailyAverage = budgetDailyAverage(limit, left, set.filter, config, nowSec);
    // leftPart stays without the average because the accessible label reuses it.
    f.leftText = leftPart;
    if (f.dailyAverage) f.leftText += QStringLiteral(" | ") + s.budget_left_average(budgetMoneyText(*f.dailyAverage));
    f.accessibleLabel = s.budget_total() + QLatin1Char(' ') + leftPart + QStringLiteral("  ") + f.rightText;
    return f;
}

std::optional<PcBudgetFigures> pcBudgetFigures(const BudgetSetV2& set, const BookConfig* config, qint64 nowSec,
                                               double todaySpend) {
    const UserBudget* total = set.getFullBudget();
    if (!total) return std::nullopt;
    PcBudgetFigures f;
    f.limit = total->money;
    f.used = total->getHasUsed();
    const double d = Decimal::sub(f.limit, f.used);
    f.allowance = budgetDailyAverage(f.limit, d, set.filter, config, nowSec);
    if (f.allowance) {
        const double r = *f.allowance - todaySpend;
        // An allowance of 100 with 30 spent gives 70 and a bar of 0.7; 130 spent gives 0 for both.
        f.todayLeft = r < 0 ? 0 : r;
        f.todayBar.fraction = (f.todayLeft > 0 && *f.allowance > 0) ? f.todayLeft / *f.allowance : 0;
    }
    f.left = f.limit - f.used;
    f.over = f.left < 0;
    if (f.limit > 0) f.totalBar.fraction = f.over ? f.used / f.limit : f.left / f.limit;
    return f;
}
