#include "ui/category/category_item.h"

#include <QPainter>

#include "core/functions/functions.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/widget/circle_image.h"
#include "ui/widget/zt_widget_support.h"

namespace category_item {

QColor getCategoryIconColor(bool isSelected) {
    if (isSelected) return Qt::white;
    const ThemeData& theme = base::theme();
    return theme.isDark ? theme.titleMedium.color : theme.bodySmall.color;
}

QColor getCategoryIconBgColor(bool isSelected, const std::optional<QColor>& selectedColor) {
    if (isSelected) return selectedColor.value_or(base::theme().colorScheme.secondary);
    return base::withOpacity(base::theme().hintColor, 0.1);
}

void paintCategoryIcon(QPainter& painter, const QRectF& box, const QString& name, const QString& icon, bool isSelected,
                       const std::optional<QColor>& selectedColor, bool withBg, const std::function<void()>& onLoaded) {
    const QColor background = withBg ? getCategoryIconBgColor(isSelected, selectedColor) : QColor(Qt::transparent);
    base::paintCircleImage(painter, box, background, icon, getCategoryIconColor(isSelected),
                           {.iconData = std::nullopt, .placeHolder = functions::getCategoryFirstChar(name)}, onLoaded);
}

}  // namespace category_item
