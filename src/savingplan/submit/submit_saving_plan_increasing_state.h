#pragma once

#include "savingplan/submit/base_saving_plan_submit_state.h"

// The form of the increasing plans (365 days, 52 weeks, 52 weeks reverse):
// a starting amount and the increment of every period.
class SubmitSavingPlanIncreasingState : public BaseSavingPlanSubmitState {
public:
    SubmitSavingPlanIncreasingState(SavingsMode mode, std::optional<SavingPlan> plan);

    QString initialAmountText;
    QString incrementText;

    QString getTitle() const override;
    // "Increase 1.00 each time, starting with …" (Decrease for the reverse
    // plan); empty without a starting amount above 0; the increment's toast
    // text for a negative increment.
    QString getAmountHint() const override;
    std::optional<SavingPlan> checkSave(const QString& name, qint64 start) override;

private:
    std::shared_ptr<const IncreasingAmountAbsDepositRule> buildRule(double initial, double increment,
                                                                    qint64 start) const;
};
