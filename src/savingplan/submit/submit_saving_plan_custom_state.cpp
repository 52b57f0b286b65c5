/*
 * Supplies the title and the checks of the flexible plan. checkSave turns the target, the start
 * and the optional end into a CustomDepositRule and hands it to buildPlan.
 */
#include "savingplan/submit/submit_saving_plan_custom_state.h"

#include "core/functions/functions.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

SubmitSavingPlanCustomState::SubmitSavingPlanCustomState(std::optional<SavingPlan> plan)
    : BaseSavingPlanSubmitState(SavingsMode::custom, std::move(plan)) {}

QString SubmitSavingPlanCustomState::getTitle() const { return S::current().saving_plan_custom(); }

std::optional<SavingPlan> SubmitSavingPlanCustomState::checkSave(const QString& name, qint64 start) {
    const S& s = S::current();
    const double target = parseAmount(amountText);
    if (!(target > 0)) {
        functions::toast(s.saving_plan_custom_amount_error());
        return std::nullopt;
    }
    std::optional<qint64> end;
    if (endDate) {
        end = date_utils::getStartOfDay(date_utils::toTime(*endDate));
        // Both sides are midnights, so an end on the start day is refused: 10 March 18:00 becomes
        // 10 March 00:00, equal to the start.
        if (start >= *end) {
            functions::toast(s.saving_plan_custom_end_date_error());
            return std::nullopt;
        }
    }
    return buildPlan(name, std::make_shared<CustomDepositRule>(target, start, end));
}
