#pragma once

#include "savingplan/submit/base_saving_plan_submit_state.h"

// The form of the flexible plan: a target amount (the base form's amount
// text) and an optional end date. Editing reads back only the target: the
// start is today and there is no end until one is picked.
class SubmitSavingPlanCustomState : public BaseSavingPlanSubmitState {
public:
    explicit SubmitSavingPlanCustomState(std::optional<SavingPlan> plan);

    std::optional<QDateTime> endDate;

    QString getTitle() const override;
    std::optional<SavingPlan> checkSave(const QString& name, qint64 start) override;
};
