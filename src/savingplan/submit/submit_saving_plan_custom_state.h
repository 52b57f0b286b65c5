#pragma once

#include "savingplan/submit/base_saving_plan_submit_state.h"

// The form of the flexible plan: a target amount (the base form's amount
// text) and an optional end date.
class SubmitSavingPlanCustomState : public BaseSavingPlanSubmitState {
public:
    explicit SubmitSavingPlanCustomState(std::optional<SavingPlan> plan);

    std::optional<QDateTime> endDate;

    QString getTitle() const override;
    std::optional<SavingPlan> checkSave(const QString& name, qint64 start) override;

private:
    std::optional<qint64> _ruleEnd;
};
