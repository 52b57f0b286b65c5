#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

// One cell of the budget category table: its text (drawn right-aligned),
// bold or not, an optional colour, and the action a tap on it runs.
struct BudgetTableCell {
    QString text;
    bool bold = false;
    std::optional<QColor> color;  // none: the body text colour
    std::function<void()> onTap;  // none: the cell takes no taps
};
