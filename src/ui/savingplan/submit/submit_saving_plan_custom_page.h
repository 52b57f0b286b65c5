#pragma once

#include "ui/savingplan/submit/base_saving_plan_submit_page.h"

class InputClearButton;
class SubmitSavingPlanCustomState;

// The flexible plan: the target amount and an optional end date, which its
// clear button (or Delete on the row) removes.
class SubmitSavingPlanCustomPage : public BaseSavingPlanSubmitPage {
    Q_OBJECT
public:
    explicit SubmitSavingPlanCustomPage(std::unique_ptr<BaseSavingPlanSubmitState> state, QWidget* parent = nullptr);

    SubmitSavingPlanCustomState& customState() const;
    OptionItem* endRow() const { return _endRow; }
    QLabel* endValue() const { return _endValue; }
    InputClearButton* endClearButton() const { return _endClear; }
    void clearEndDate();

protected:
    void refreshOwnRows() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OptionItem* _endRow = nullptr;
    QLabel* _endValue = nullptr;
    QLabel* _endChevron = nullptr;
    InputClearButton* _endClear = nullptr;
};
