/*
 * Builds the form of the increasing plans from two amount rows and a preview, with both amounts
 * kept in the state.
 */
#include "ui/savingplan/submit/submit_saving_plan_increasing_page.h"

#include "generated/l10n/s.h"
#include "savingplan/submit/submit_saving_plan_increasing_state.h"

SubmitSavingPlanIncreasingPage::SubmitSavingPlanIncreasingPage(std::unique_ptr<BaseSavingPlanSubmitState> state,
                                                               QWidget* parent)
    : BaseSavingPlanSubmitPage(std::move(state), parent) {
    const S& s = S::current();
    // The rows are given the addresses of the state's own texts, reached through increasingState()
    // because the parameter was moved away.
    addAmountRow(s.saving_plan_init_amount(), &increasingState().initialAmountText);
    addAmountRow(s.saving_plan_increment_amount(), &increasingState().incrementText);
    addPreview();
    finishForm();
    finishSave();
}

SubmitSavingPlanIncreasingState& SubmitSavingPlanIncreasingPage::increasingState() const {
    return static_cast<SubmitSavingPlanIncreasingState&>(state());
}
