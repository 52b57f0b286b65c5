#pragma once

#include "home/home_budget_figures.h"
#include "ui/home/budget/base_home_budget_entry_state.h"

class QLabel;
class QToolButton;
class BudgetProgressBar;
class ZTTapSurface;

// The home period's budget as one card of the phone bill list: the title
// (by the set's period), a more button, the bar and the left and total
// texts. A tap opens budget management for the set's period; the more
// button offers to hide the module.
class BudgetEntryForMobile : public BaseHomeBudgetEntryState {
    Q_OBJECT
public:
    explicit BudgetEntryForMobile(QWidget* parent = nullptr);

    const MobileBudgetFigures& figures() const { return _figures; }
    QLabel* titleLabel() const { return _title; }
    QLabel* leftLabel() const { return _left; }
    QLabel* rightLabel() const { return _right; }
    BudgetProgressBar* bar() const { return _bar; }
    QToolButton* moreButton() const { return _more; }
    ZTTapSurface* card() const { return _card; }

    // The more button's sheet: the hide action and a cancel button.
    void showMoreSheet();
    // Turns the module off for the current book.
    static void hideModule();

protected:
    void buildContent(const BudgetSetV2& set) override;

private:
    void _openBudgetPage();
    void _applyTheme();

    MobileBudgetFigures _figures;
    ZTTapSurface* _card = nullptr;
    QLabel* _title = nullptr;
    QLabel* _left = nullptr;
    QLabel* _right = nullptr;
    QToolButton* _more = nullptr;
    BudgetProgressBar* _bar = nullptr;
};
