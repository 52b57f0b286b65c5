#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

#include "home/home_budget_figures.h"
#include "ui/home/budget/base_home_budget_entry_state.h"

class QLabel;
class QHBoxLayout;
class BudgetProgressBar;
class ZTTapSurface;

// One figure of a desktop budget card: a small square of its colour and
// the label, the value under them.
class SubBudgetItemWidget : public QWidget {
    Q_OBJECT
public:
    SubBudgetItemWidget(const QColor& color, const QString& label, const QString& value, QWidget* parent = nullptr);
    QString label() const;
    QString value() const;
    QColor color() const { return _color; }

private:
    QColor _color;
    QLabel* _label = nullptr;
    QLabel* _value = nullptr;
};

// Today's budget: what is left of today's allowance and the allowance.
class BudgetTodayForPC : public QWidget {
    Q_OBJECT
public:
    BudgetTodayForPC(double left, double allowance, QWidget* parent = nullptr);
    BudgetProgressBar* bar() const { return _bar; }

private:
    BudgetProgressBar* _bar = nullptr;
};

// The total budget: used, left or exceeded, and the limit.
class BudgetTotalForPC : public QWidget {
    Q_OBJECT
public:
    BudgetTotalForPC(double limit, double used, QWidget* parent = nullptr);
    BudgetProgressBar* bar() const { return _bar; }

private:
    BudgetProgressBar* _bar = nullptr;
};

// The budget part of the desktop dashboard: nothing without a total
// budget; else the "Budgets" card with the period (for books whose months
// start on another day), today's card (while there is a daily allowance)
// and the total card. A tap on either card opens the budgets.
class HomeBudgetWidgetPC : public BaseHomeBudgetEntryState {
    Q_OBJECT
public:
    explicit HomeBudgetWidgetPC(QWidget* parent = nullptr);
    ~HomeBudgetWidgetPC() override;

    const std::optional<PcBudgetFigures>& figures() const { return _figures; }
    BudgetTodayForPC* todayCard() const { return _today; }
    BudgetTotalForPC* totalCard() const { return _total; }
    QLabel* rangeLabel() const { return _range; }

    // Today's spending in the desktop home list (0 without today's group).
    static double todaySpendOfHomeList();

protected:
    void buildContent(const BudgetSetV2& set) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _openBudgets();
    void _placeCards();

    std::optional<PcBudgetFigures> _figures;
    QLabel* _title = nullptr;
    QLabel* _range = nullptr;
    QHBoxLayout* _row = nullptr;
    ZTTapSurface* _todayTap = nullptr;
    ZTTapSurface* _totalTap = nullptr;
    BudgetTodayForPC* _today = nullptr;
    BudgetTotalForPC* _total = nullptr;
    int _homeListener = 0;
};
