/*
 * A chip that shows a choice but does not make it: a click runs the given action, and the owner
 * then calls setSelected() and setTitle() with the outcome. applyLook() derives the colours from
 * the selected flag and the current theme, and runs on changes of either.
 */
#include "ui/search/filter_date_period_button.h"

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/widget/zt_widget_support.h"

FilterDatePeriodButton::FilterDatePeriodButton(std::function<void()> onTap, const QString& title, bool selected,
                                               std::optional<QColor> textColor, QWidget* parent)
    : ZTChip(title, parent), _selected(selected), _textColor(std::move(textColor)) {
    // Keeps a click from toggling the button by itself; the selected state changes only through
    // setSelected().
    setCheckable(false);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
    base::followTheme(this, [this] { applyLook(); });
}

void FilterDatePeriodButton::setSelected(bool selected) {
    if (_selected == selected) return;
    _selected = selected;
    applyLook();
}

void FilterDatePeriodButton::setTitle(const QString& title) {
    // An unchanged title costs no new layout, which matters as owners set all titles on each
    // refresh.
    if (text() == title) return;
    setText(title);
    updateGeometry();
}

void FilterDatePeriodButton::applyLook() {
    const ThemeData& theme = base::theme();
    ZTChipLook look;
    look.border = QColor();
    look.radius = 8;
    if (_selected) {
        look.background = base::withOpacity(theme.colorScheme.secondary, 0.2);
        look.text = theme.colorScheme.secondary;
        look.bold = true;
    } else {
        look.background = theme.canvasColor;
        // The caller's colour counts only while the chip is unselected; without one the theme's
        // main text colour is used.
        look.text = _textColor.value_or(theme.textMain);
    }
    setLook(look);
}
