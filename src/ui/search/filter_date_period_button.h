#pragma once

#include <QColor>
#include <functional>
#include <optional>

#include "ui/widget/zt_chip.h"

// The choice chip of the filter panels: bold in the theme's secondary
// colour on a light wash of it while selected, of normal weight on the
// canvas colour otherwise. A tap (selected or not) runs the action.
class FilterDatePeriodButton : public ZTChip {
    Q_OBJECT
public:
    FilterDatePeriodButton(std::function<void()> onTap, const QString& title, bool selected,
                           std::optional<QColor> textColor = std::nullopt, QWidget* parent = nullptr);

    bool selected() const { return _selected; }
    void setSelected(bool selected);
    void setTitle(const QString& title);

private:
    void applyLook();

    bool _selected;
    std::optional<QColor> _textColor;
};
