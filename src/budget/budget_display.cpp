/*
 * Turns budget figures into the texts and ring values a page shows. The functions keep no state:
 * each works from its arguments and the current language's strings.
 */
#include "budget/budget_display.h"

#include <cmath>

#include "bean/budget_set_v2.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"

namespace budget_display {

namespace {

QString money(double value) { return date_utils::formatMoney(value, -1, QString(), 2, false, std::nullopt); }

}  // namespace

Ring ring(double used, double limit) {
    Ring r;
    const double left = Decimal::sub(limit, used);
    const bool overspent = left < 0;
    double ratio = 0;
    // With 250 used of 1000 the ratio is 750 / 1000 = 0.75, the part left. With 1200 used it is
    // 1200 / 1000 = 1.2, which marks the ring exceeded, is cut to 1 and shows the amount 200. The
    // test on limit avoids a division by zero.
    if (limit > 0) ratio = overspent ? used / limit : left / limit;
    r.exceeded = ratio > 1;
    r.ratio = r.exceeded ? 1 : std::max(0.0, ratio);
    r.label = r.exceeded ? S::current().budget_money_overflow() : S::current().common_money_left();
    const double shown = std::fabs(left);
    // True for 200, false for 200.5 and also for 0.
    const bool whole = shown != 0 && std::floor(shown) == shown;
    r.amount = date_utils::formatMoney(shown, -1, QString(), 2, whole, std::nullopt);
    return r;
}

QString fullSummary(const BudgetSetV2& set) {
    const S& s = S::current();
    const UserBudget* full = set.getFullBudget();
    if (!full) return s.budget_not_set();
    const double used = full->getHasUsed();
    QString text = s.budget_total_prefix() + QLatin1Char(':') + money(full->money);
    if (used > 0) text += QStringLiteral(" | ") + s.budget_total_spend_prefix() + QLatin1Char(':') + money(used);
    return text;
}

QString categorySummary(const BudgetSetV2& set) {
    const S& s = S::current();
    // The list holds the total along with the categories, so a single entry is taken to mean that
    // no category limit exists yet.
    if (set.budgets.size() < 2) return s.budget_category_empty_tips();
    return s.total() + QLatin1Char(':') + money(set.getTotalCateLimit());
}

QString categoryLine(const UserBudget& budget) {
    const S& s = S::current();
    QString text = s.budget_total_prefix() + QLatin1Char(':') + money(budget.money);
    if (budget.count >= 1) text += QStringLiteral(" | ") + QString::number(budget.count) + s.budget_count_suffix();
    return text;
}

QString categoryName(const UserBudget& budget) {
    if (!budget.category || !budget.category->name || budget.category->name->isEmpty()) return QStringLiteral("-");
    return *budget.category->name;
}

}  // namespace budget_display
