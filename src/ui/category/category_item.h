#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

class QPainter;

// How a category is drawn wherever one is shown: the standard sizes, the
// colours of a selected and an unselected category, and its round icon.
namespace category_item {

constexpr int kCategoryIconSize = 34;
constexpr int kCategoryTextSize = 12;

inline int getCategoryIconSize() { return kCategoryIconSize; }
inline int getCategoryTextSize() { return kCategoryTextSize; }

// White when selected; otherwise the medium title colour in a dark theme
// and the small body colour in a light one.
QColor getCategoryIconColor(bool isSelected);
// Unselected: the hint colour at 10 %; selected: `selectedColor`, else the
// accent colour.
QColor getCategoryIconBgColor(bool isSelected, const std::optional<QColor>& selectedColor = std::nullopt);

// Paints the category's round icon into the square box: its picture at
// 0.6 of the size in the icon colour, or the first character of its name
// (weight 800) where it has no picture. A network picture that is still
// loading shows the character and calls `onLoaded` once it came.
void paintCategoryIcon(QPainter& painter, const QRectF& box, const QString& name, const QString& icon,
                       bool isSelected = false, const std::optional<QColor>& selectedColor = std::nullopt,
                       bool withBg = true, const std::function<void()>& onLoaded = {});

}  // namespace category_item
