#pragma once

#include <QString>
#include <algorithm>
#include <QtGlobal>
#include <optional>

class BookConfig;
class BudgetSetV2;
class DateFilter;

// The figures the home budget cards show, computed from a budget set, the
// book's configuration and the time now. Money texts have no currency sign.

// A progress bar: above 1 it is drawn full in the spending colour,
// otherwise it shows the fraction in the income colour.
struct BudgetBarValue {
    double fraction = 0;
    bool overflow() const { return fraction > 1; }
    double shown() const { return overflow() ? 1.0 : std::max(0.0, fraction); }
};

// The daily allowance of what is left: left / (whole days to the period's
// end + 1), only with limit and left above 0 and now inside the period.
std::optional<double> budgetDailyAverage(double limit, double left, const DateFilter& filter, const BookConfig* config,
                                         qint64 nowSec);

// The phone card.
struct MobileBudgetFigures {
    QString title;
    QString leftText;   // with the daily average when there is one
    QString rightText;
    BudgetBarValue bar;
    bool over = false;
    std::optional<double> dailyAverage;
    QString accessibleLabel;
};
MobileBudgetFigures mobileBudgetFigures(const BudgetSetV2& set, const BookConfig* config, qint64 nowSec);

// The desktop entry's cards; none without a total budget.
struct PcBudgetFigures {
    std::optional<double> allowance;  // today's card only with one
    double todayLeft = 0;             // shown: never below 0
    BudgetBarValue todayBar;
    double limit = 0;
    double used = 0;
    double left = 0;  // limit - used, plain difference
    bool over = false;
    BudgetBarValue totalBar;
};
// todaySpend: the spending of today's group of the home list (0 without).
std::optional<PcBudgetFigures> pcBudgetFigures(const BudgetSetV2& set, const BookConfig* config, qint64 nowSec,
                                               double todaySpend);

// Money text without bill type and currency sign.
QString budgetMoneyText(double value);
