#pragma once

#include <QWidget>

#include "home/home_budget_figures.h"

class QVariantAnimation;

// The bar of the budget cards: a rounded track with the fraction in the
// income colour, or full in the spending colour past 1. Moves to a new
// value over 500 ms.
class BudgetProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit BudgetProgressBar(QWidget* parent = nullptr);
    void setValue(const BudgetBarValue& value);
    const BudgetBarValue& value() const { return _value; }
    // The fill colour now.
    QColor fillColor() const;
    double shownFraction() const { return _shown; }
    QSize sizeHint() const override { return QSize(120, 6); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BudgetBarValue _value;
    double _shown = 0;
    QVariantAnimation* _animation = nullptr;
};
