/*
 * Runs the form for plans whose deposit changes by a fixed step each period. The constructor sets
 * default amounts and, when editing, takes both from the plan's rule. getAmountHint and checkSave
 * parse the two texts in the same way and build the rule through buildRule, which picks the rule
 * class by mode. The rule does the arithmetic, so this code never computes a period's amount
 * itself.
 */
#include "savingplan/submit/submit_saving_plan_increasing_state.h"

#include "core/functions/functions.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

SubmitSavingPlanIncreasingState::SubmitSavingPlanIncreasingState(SavingsMode mode, std::optional<SavingPlan> plan)
    : BaseSavingPlanSubmitState(mode, std::move(plan)) {
    // The default start is 10 for the daily plan and 100 for both weekly ones; the increment
    // starts at 1 for all three.
    initialAmountText = amountFieldText(_mode == SavingsMode::daily365 ? 10 : 100);
    incrementText = amountFieldText(1);
    if (!isEdit()) return;
    // The start is not read back: an edited plan starts today.
    if (const auto* rule = dynamic_cast<const IncreasingAmountAbsDepositRule*>(_plan->rule.get())) {
        // Reached only when the edited plan holds a rule of this family; otherwise the default
        // amounts stay.
        initialAmountText = amountFieldText(rule->initialAmount);
        incrementText = amountFieldText(rule->increment);
    }
}

QString SubmitSavingPlanIncreasingState::getTitle() const {
    const S& s = S::current();
    if (_mode == SavingsMode::daily365) return s.saving_plan_365();
    if (_mode == SavingsMode::reverseWeekly52) return s.saving_plan_52_reverse();
    // The ordinary 52-week plan is the fallback here and in buildRule, so a new increasing mode
    // would be treated as that plan until both get a branch.
    return s.saving_plan_52();
}

std::shared_ptr<const IncreasingAmountAbsDepositRule> SubmitSavingPlanIncreasingState::buildRule(double initial,
                                                                                               double increment,
                                                                                               qint64 start) const {
    if (_mode == SavingsMode::daily365) return std::make_shared<DepositRule365Daily>(initial, increment, start);
    if (_mode == SavingsMode::reverseWeekly52)
        return std::make_shared<DepositRule52WeekReverse>(initial, increment, start);
    return std::make_shared<DepositRule52Week>(initial, increment, start);
}

QString SubmitSavingPlanIncreasingState::getAmountHint() const {
    const S& s = S::current();
    const double initial = parseAmount(initialAmountText);
    if (!(initial > 0)) return QString();
    const double increment = parseAmount(incrementText);
    // Zero is allowed for the increment, unlike for the starting amount; only a value below 0 is
    // turned down, here as text in the preview and in checkSave as a toast.
    if (increment < 0) return s.saving_plan_increment_amount_empty();
    const auto rule = buildRule(initial, increment, startSeconds());
    const auto money = [](double value) { return date_utils::formatMoney(value); };
    // One sentence serves all three plans, with only the verb swapped. The reverse plan's
    // increment is therefore shown as a positive number after the word for decrease.
    return s.saving_plan_increment_amount_hint(
        _mode == SavingsMode::reverseWeekly52 ? s.common_decrease() : s.common_increase(), money(increment),
        money(rule->amountOfPeriod(0)), money(rule->amountOfPeriod(1)), money(rule->amountOfPeriod(2)),
        money(rule->calculateTotalAmount().value_or(0)));
}

std::optional<SavingPlan> SubmitSavingPlanIncreasingState::checkSave(const QString& name, qint64 start) {
    const S& s = S::current();
    const double initial = parseAmount(initialAmountText);
    // Written as a negated test so that a NaN would be refused as well as 0 and negative amounts.
    if (!(initial > 0)) {
        functions::toast(s.saving_plan_init_amount_empty());
        return std::nullopt;
    }
    const double increment = parseAmount(incrementText);
    if (increment < 0) {
        functions::toast(s.saving_plan_increment_amount_empty());
        return std::nullopt;
    }
    return buildPlan(name, buildRule(initial, increment, start));
}
