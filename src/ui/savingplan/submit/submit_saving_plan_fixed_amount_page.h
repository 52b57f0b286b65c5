#pragma once

#include "ui/savingplan/submit/base_saving_plan_submit_page.h"

class SubmitSavingPlanFixedAmountState;

// The fixed-amount plans (any frequency and count, 12 or 36 months): the
// amount per period, the frequency and the number of periods (set only for
// the free plan) and the preview of the total.
class SubmitSavingPlanFixedAmountPage : public BaseSavingPlanSubmitPage {
    Q_OBJECT
public:
    explicit SubmitSavingPlanFixedAmountPage(std::unique_ptr<BaseSavingPlanSubmitState> state,
                                             QWidget* parent = nullptr);

    SubmitSavingPlanFixedAmountState& fixedState() const;
    OptionItem* frequencyRow() const { return _frequencyRow; }
    QLabel* frequencyValue() const { return _frequencyValue; }
    OptionItem* periodRow() const { return _periodRow; }
    QLabel* periodValue() const { return _periodValue; }

    void _showPeriodDialog();
    void _showFrequencyDialog();

protected:
    void refreshOwnRows() override;

private:
    OptionItem* _frequencyRow = nullptr;
    QLabel* _frequencyValue = nullptr;
    QLabel* _frequencyChevron = nullptr;
    OptionItem* _periodRow = nullptr;
    QLabel* _periodValue = nullptr;
    QLabel* _periodChevron = nullptr;
};
