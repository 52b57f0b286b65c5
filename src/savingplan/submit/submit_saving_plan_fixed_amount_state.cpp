/*
 * Runs the form for plans that put aside the same amount each period. The constructor sets
 * defaults and, when editing, reads the rule back into the fields. The preview and the save both
 * parse those fields, ask getPeriod for the count and go through buildRule, so the total shown
 * comes from the same kind of rule as the one sent. In the 12 and 36 modes the mode decides the
 * count, and the chosen count and frequency play no part in the new rule.
 */
#include "savingplan/submit/submit_saving_plan_fixed_amount_state.h"

#include <nlohmann/json.hpp>

#include "bean/bill_extra.h"
#include "core/functions/functions.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

SubmitSavingPlanFixedAmountState::SubmitSavingPlanFixedAmountState(SavingsMode mode, std::optional<SavingPlan> plan)
    : BaseSavingPlanSubmitState(mode, std::move(plan)) {
    amountPerPeriodText = amountFieldText(100);
    if (!isEdit()) return;
    startDate = startFromRule();
    // The cast gives null for a missing rule or one of another type, and the defaults then stand.
    if (const auto* rule = dynamic_cast<const FixedAmountDepositRule*>(_plan->rule.get())) {
        amountPerPeriodText = amountFieldText(rule->amount);
        frequency = rule->frequency;
        // A count of 0 or less leaves periodCount empty, so the form asks for one before it can be
        // saved.
        if (rule->period > 0) periodCount = rule->period;
    }
}

// These strings are the values kept in frequency and passed to the rule, not display text.
// getFrequencyName compares against the same literals, so a new entry here needs a branch there,
// or it shows as "Wrong".
const QStringList& SubmitSavingPlanFixedAmountState::frequencies() {
    static const QStringList values{QStringLiteral("day"), QStringLiteral("week"), QStringLiteral("month"),
                                    QStringLiteral("quarter"), QStringLiteral("year")};
    return values;
}

QString SubmitSavingPlanFixedAmountState::getFrequencyName(const QString& value) {
    const S& s = S::current();
    if (value == QLatin1String("day")) return s.saving_plan_fixed_amount_daily();
    if (value == QLatin1String("week")) return s.saving_plan_fixed_amount_weekly();
    if (value == QLatin1String("month")) return s.saving_plan_fixed_amount_monthly();
    if (value == QLatin1String("quarter")) return s.saving_plan_fixed_amount_quarter();
    if (value == QLatin1String("year")) return s.saving_plan_fixed_amount_yearly();
    return QStringLiteral("Wrong");
}

QString SubmitSavingPlanFixedAmountState::getTitle() const {
    const S& s = S::current();
    if (_mode == SavingsMode::fixedAmount12) return s.saving_plan_12m();
    if (_mode == SavingsMode::fixedAmount36) return s.saving_plan_36m();
    return s.saving_plan_fixed_amount();
}

std::optional<int> SubmitSavingPlanFixedAmountState::getPeriod() const {
    // The mode is tested first, so a count read back from an edited rule cannot override 36 or 12.
    if (_mode == SavingsMode::fixedAmount36) return 36;
    if (_mode == SavingsMode::fixedAmount12) return 12;
    return periodCount;
}

std::shared_ptr<const DepositRule> SubmitSavingPlanFixedAmountState::buildRule(double amount, int count,
                                                                               qint64 start) const {
    // The two month rules take neither count nor frequency; only the last one uses both.
    if (_mode == SavingsMode::fixedAmount12) return std::make_shared<Month12DepositRule>(amount, start);
    if (_mode == SavingsMode::fixedAmount36) return std::make_shared<Month36DepositRule>(amount, start);
    return std::make_shared<FixedAmountDepositRule>(amount, start, count, frequency);
}

QString SubmitSavingPlanFixedAmountState::getAmountHint() const {
    const double amount = parseAmount(amountPerPeriodText);
    // The preview stays silent on unfinished input, where checkSave shows a toast for the same
    // conditions.
    if (!(amount > 0)) return QString();
    const std::optional<int> count = getPeriod();
    if (!count || *count <= 0) return QString();
    // A rule that yields no total is shown as 0.
    const double total = buildRule(amount, *count, startSeconds())->calculateTotalAmount().value_or(0);
    return S::current().saving_plan_fixed_amount_hint(date_utils::formatMoney(amount), QString::number(*count),
                                                      date_utils::formatMoney(total));
}

bool SubmitSavingPlanFixedAmountState::setPeriodText(const QString& text) {
    const qint64 count = BillExtra::parseAsInt(nlohmann::ordered_json(text.trimmed().toStdString()));
    if (count <= 0) return false;
    // The limit is tested on the 64-bit count, so the cast to int below only ever gets 1 to 1024.
    // A refused text leaves the earlier count in place.
    if (count > kMaxPeriod) {
        functions::toast(S::current().saving_plan_submit_too_large_period());
        return false;
    }
    periodCount = int(count);
    return true;
}

bool SubmitSavingPlanFixedAmountState::_setFrequency(const QString& value) {
    if (value == frequency) return false;
    frequency = value;
    return true;
}

std::optional<SavingPlan> SubmitSavingPlanFixedAmountState::checkSave(const QString& name, qint64 start) {
    const S& s = S::current();
    const double amount = parseAmount(amountPerPeriodText);
    if (!(amount > 0)) {
        functions::toast(s.saving_plan_submit_no_fixed_amount());
        return std::nullopt;
    }
    const std::optional<int> count = getPeriod();
    // Only the free fixed-amount mode can fail here, because getPeriod gives 12 or 36 for the
    // other two.
    if (!count || *count <= 0) {
        functions::toast(s.saving_plan_submit_no_fixed_period());
        return std::nullopt;
    }
    return buildPlan(name, buildRule(amount, *count, start));
}
