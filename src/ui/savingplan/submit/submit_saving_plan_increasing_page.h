#pragma once

#include "ui/savingplan/submit/base_saving_plan_submit_page.h"

class SubmitSavingPlanIncreasingState;

// The increasing plans (365 days, 52 weeks, 52 weeks reverse): the
// starting amount, the increment and the preview of the first periods and
// the total.
class SubmitSavingPlanIncreasingPage : public BaseSavingPlanSubmitPage {
    Q_OBJECT
public:
    explicit SubmitSavingPlanIncreasingPage(std::unique_ptr<BaseSavingPlanSubmitState> state,
                                            QWidget* parent = nullptr);

    SubmitSavingPlanIncreasingState& increasingState() const;
};
