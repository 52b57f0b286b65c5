/*
 * Paints categories with a painter supplied by the caller, as icon circles, grid cells, sheet rows
 * and expandable cards. The drawings build on each other: the plain circle is extended with a
 * badge, that one becomes the picture of a cell, and the cell serves both the selection grid and
 * the expanded card. The expandable card works in two steps, where one function computes the
 * rectangles and another paints into them, so both must get the same category and expanded state.
 * Colours are read from the current theme on each call, and onLoaded is handed down to the code
 * that paints the picture.
 */
#include "ui/category/category_item.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "bean/category.h"
#include "core/functions/functions.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/circle_image.h"
#include "ui/widget/zt_widget_support.h"

namespace category_item {

namespace {

// The size is in pixels, the same unit as the icon sizes, so text heights can simply be added to
// them. Measuring and painting must both use this font or the cell heights no longer fit.
QFont categoryItemFont(int pixelSize, int weight = 400) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

}  // namespace

QColor getCategoryIconColor(bool isSelected) {
    if (isSelected) return Qt::white;
    const ThemeData& theme = base::theme();
    return theme.isDark ? theme.titleMedium.color : theme.bodySmall.color;
}

// The selected colour counts only for a selected icon and falls back to the theme's secondary
// colour. An unselected icon gets a faint tint of the hint colour, whatever was passed.
QColor getCategoryIconBgColor(bool isSelected, const std::optional<QColor>& selectedColor) {
    if (isSelected) return selectedColor.value_or(base::theme().colorScheme.secondary);
    return base::withOpacity(base::theme().hintColor, 0.1);
}

// The name is not drawn here; it only supplies the character that stands in for the picture.
void paintCategoryIcon(QPainter& painter, const QRectF& box, const QString& name, const QString& icon, bool isSelected,
                       const std::optional<QColor>& selectedColor, bool withBg, const std::function<void()>& onLoaded) {
    const QColor background = withBg ? getCategoryIconBgColor(isSelected, selectedColor) : QColor(Qt::transparent);
    base::paintCircleImage(painter, box, background, icon, getCategoryIconColor(isSelected),
                           {.iconData = std::nullopt, .placeHolder = functions::getCategoryFirstChar(name)}, onLoaded);
}

void buildCategoryIconView(QPainter& painter, const QRectF& box, const QString& name, const QString& icon,
                           bool isSelected, const std::optional<QColor>& selectedColor, bool withBg, bool withSub,
                           const std::function<void()>& onLoaded) {
    paintCategoryIcon(painter, box, name, icon, isSelected, selectedColor, withBg, onLoaded);
    if (!withSub) return;
    const ThemeData& theme = base::theme();
    // The badge covers 40 percent of the width in the lower right corner. For a circle of 40 at
    // the origin the side is 16, so the badge spans 24 to 40 both ways.
    const double side = box.width() * 0.4;
    const QRectF badge(box.right() - side, box.bottom() - side, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.cardColor);
    // The disc in card colour separates the badge from the icon beneath it; the picture is inset
    // by 1 on each side, so a thin rim of the disc stays visible.
    painter.drawEllipse(badge);
    const QColor tint = isSelected ? selectedColor.value_or(theme.colorScheme.secondary) : theme.hintColor;
    const QRectF inner = badge.adjusted(1, 1, -1, -1);
    // The badge's picture resolves to an icon-font glyph, like the category icons.
    const AppIcons::Resolved picture = AppIcons::resolve(QStringLiteral("assets/icons/ic_category_more.png"));
    AppIcons::paint(painter, inner, picture, tint, tint, {});
    painter.restore();
}

// Icon, a gap of 2, one line of text and 8 spare pixels. buildCategoryItemBase centres the first
// three in the cell, which leaves 4 above and 4 below. With an icon of 40 and a text height of 17
// the result is 67. A change to the block there has to be repeated here.
int categoryItemBaseHeight(int iconSize) { return iconSize + 2 + QFontMetrics(categoryItemFont(kCategoryTextSize)).height() + 8; }

void buildCategoryItemBase(QPainter& painter, const QRect& cell, const QString& name, const QString& icon,
                           const CellOptions& options, const std::function<void()>& onLoaded) {
    const ThemeData& theme = base::theme();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (options.focused) {
        QPainterPath focus;
        focus.addRoundedRect(QRectF(cell).adjusted(1, 1, -1, -1), 8, 8);
        painter.fillPath(focus, base::withOpacity(theme.colorScheme.secondary, 0.10));
    }
    const QFont font = categoryItemFont(kCategoryTextSize);
    const int textHeight = QFontMetrics(font).height();
    const int block = options.iconSize + 2 + textHeight;
    // Centres the block vertically: a cell of 75 with a block of 59 starts 8 below its top. In a
    // cell too low for the block the offset stays 0, so the icon is not pushed out above the cell.
    const int top = cell.top() + qMax(0, (cell.height() - block) / 2);
    // QRect::center rounds down because right is left + width - 1. For a cell from 0 with width 80
    // it gives 39, and the added 1 brings the circle to the true middle, 40.
    const QRectF circle(cell.center().x() + 1 - options.iconSize / 2.0, top, options.iconSize, options.iconSize);
    // A named glyph wins over the picture: icon, withSub and onLoaded play no part in this branch.
    if (options.iconData) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(options.withBg ? getCategoryIconBgColor(options.isSelected, options.selectedColor)
                                        : QColor(Qt::transparent));
        painter.drawEllipse(circle);
        const int glyph = qRound(options.iconSize * 0.6);
        // The glyph is rendered for the device's pixel ratio, so the picture may hold more pixels
        // than the size it is drawn at. That is why the source rectangle uses the picture's own
        // size and the target the logical one. Without a device the ratio is taken as 1.
        const QPixmap picture = AppIcons::glyphPixmap(*options.iconData, glyph, getCategoryIconColor(options.isSelected),
                                                      painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
        painter.drawPixmap(QRectF(circle.center().x() - glyph / 2.0, circle.center().y() - glyph / 2.0, glyph, glyph),
                           picture, QRectF(QPointF(0, 0), QSizeF(picture.size())));
    } else {
        buildCategoryIconView(painter, circle, name, icon, options.isSelected, options.selectedColor, options.withBg,
                              options.withSub, onLoaded);
    }
    painter.setFont(font);
    painter.setPen(options.isSelected ? options.selectedColor.value_or(theme.colorScheme.secondary)
                                      : theme.titleMedium.color);
    // Starts 2 below the circle, the same gap that the block height counts, and leaves 2 free at
    // either side. The name is shortened to exactly this width.
    const QRect text(cell.left() + 2, int(circle.bottom()) + 2, cell.width() - 4, textHeight);
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                     QFontMetrics(font).elidedText(name, Qt::ElideRight, text.width()));
    painter.restore();
}

// Joins both names with a hyphen, as in "Food-Lunch"; without a sub-category the category's name
// stands alone. A missing name counts as empty text.
QString categoryItemForSelectName(const Category& category, const Category* subCate) {
    const QString name = category.name.value_or(QString());
    if (!subCate) return name;
    return name + QLatin1Char('-') + subCate->name.value_or(QString());
}

QString categoryItemForSelectIcon(const Category& category, const Category* subCate) {
    // A sub-category without a picture of its own, whether unset or empty, borrows the one of its
    // category.
    if (subCate && subCate->icon && !subCate->icon->isEmpty()) return *subCate->icon;
    return category.icon.value_or(QString());
}

void buildCategoryItemForSelect(QPainter& painter, const QRect& cell, const Category& category, bool isSelected,
                                const std::optional<QColor>& selectedColor, const Category* subCate, bool withBg,
                                const std::function<void()>& onLoaded) {
    CellOptions options;
    options.isSelected = isSelected;
    options.selectedColor = selectedColor;
    options.withBg = withBg;
    // The badge depends on the category having sub-categories, not on whether one of them is
    // chosen.
    options.withSub = category.getSubListCount() > 0;
    // The initial stays the category's own, the picture may be the sub's.
    buildCategoryItemBase(painter, cell, categoryItemForSelectName(category, subCate),
                          categoryItemForSelectIcon(category, subCate), options, onLoaded);
}

// Only level 1 together with parent -1 counts as top level; unset values become 0 and so get the
// deeper indent. That indent is the left margin, the icon and the gap of 12, which puts a
// sub-category's icon right under the start of its parent's name.
int chooseSheetIndent(const Category& category) {
    const bool top = category.level.value_or(0) == 1 && category.parentId.value_or(0) == -1;
    return top ? 16 : 16 + kCategoryIconSize + 12;
}

void buildCategoryItemForChooseSheet(QPainter& painter, const QRect& row, const Category& category, bool focused,
                                     const std::function<void()>& onLoaded) {
    const ThemeData& theme = base::theme();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(row, theme.cardColor);
    if (focused) painter.fillRect(row, base::withOpacity(theme.colorScheme.secondary, 0.10));
    const int left = row.left() + chooseSheetIndent(category);
    const QRectF circle(left, row.top() + (row.height() - kCategoryIconSize) / 2.0, kCategoryIconSize, kCategoryIconSize);
    paintCategoryIcon(painter, circle, category.name.value_or(QString()), category.icon.value_or(QString()), false,
                      std::nullopt, true, onLoaded);
    const QFont font = categoryItemFont(theme.bodyLarge.size);
    painter.setFont(font);
    painter.setPen(theme.textMain);
    // Runs from 12 behind the icon to 16 before the row's right edge; the lower bound of 0 keeps a
    // very narrow row from giving a negative width.
    const QRect text(int(circle.right()) + 12, row.top(), qMax(0, row.right() - 16 - int(circle.right()) - 12),
                     row.height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font).elidedText(category.name.value_or(QString()), Qt::ElideRight, text.width()));
    painter.setPen(QPen(theme.dividerColor, 0.5));
    // bottom() is the last pixel row inside the rectangle, so adding 0.5 puts the hairline in the
    // middle of it: a row of 52 from 0 draws at 51.5 and stays within its own area.
    painter.drawLine(QPointF(row.left(), row.bottom() + 0.5), QPointF(row.right(), row.bottom() + 0.5));
    painter.restore();
}

int categorySubListColumns(const QSizeF& window) {
    if (Responsive::isDesktop(window)) return 12;
    if (Responsive::isTablet(window)) return 6;
    return 5;
}

// Computes the rectangles for one card without painting. Of the area only left, top and width are
// used; the needed height is returned in out.height. The card starts as high as its header and is
// extended downwards when expanded. When collapsed, the grid and its cells keep their default
// values.
ManageCardLayout layoutCategoryItemForManage(const QRect& area, const Category& category, bool isExpanded, int columns) {
    ManageCardLayout out;
    const int headerHeight = kCategoryIconSize + 16;
    QRect card(area.left(), area.top() + kManageCardTopMargin, area.width(), headerHeight);
    out.header = QRect(card.left(), card.top(), card.width(), headerHeight);
    out.icon = QRect(card.left() + 12, card.top() + 8, kCategoryIconSize, kCategoryIconSize);
    out.chevron = QRect(card.right() - 12 - 20, card.top() + (headerHeight - 20) / 2, 20, 20);
    // A box of 44 that ends where the chevron begins. The picture in it is 20 wide, which leaves
    // 12 on each side, so the visible gap to the chevron is 12 as well.
    out.more = QRect(out.chevron.left() - 12 - 20 - 12, card.top() + (headerHeight - 44) / 2, 44, 44);
    // right() is the last pixel inside the icon, so adding 13 leaves a gap of 12. The name ends
    // where the more box begins, and its width never drops below 0.
    out.name = QRect(out.icon.right() + 13, card.top(), qMax(0, out.more.left() - out.icon.right() - 13), headerHeight);
    if (isExpanded) {
        // At least one column, as the count is a divisor below.
        const int cols = qMax(1, columns);
        // Supplies only the position and width, since the height follows from the rows. The card
        // is still as high as its header, so bottom() + 1 is the first pixel row below it.
        const QRect grid(card.left() + 12, card.bottom() + 1, card.width() - 24, 0);
        const int cellWidth = grid.width() / cols;
        const int cellHeight = categoryItemBaseHeight() + 8;
        // One cell more than there are sub-categories, the last being the add cell. With 7
        // sub-categories in 5 columns the count is 8 and the rows round up to (8 + 4) / 5 = 2; the
        // add cell has index 7 and lands in the second row, third column.
        const int count = category.getSubListCount() + 1;
        const int rows = (count + cols - 1) / cols;
        for (int i = 0; i < count; ++i) {
            const QRect cell(grid.left() + (i % cols) * cellWidth, grid.top() + 4 + (i / cols) * cellHeight, cellWidth,
                             cellHeight);
            if (i < count - 1)
                out.subCells.append(cell);
            else
                out.addCell = cell;
        }
        // The 8 extra pixels are the 4 above the first row, already used in the cells' top, and 4
        // below the last.
        out.grid = QRect(grid.left(), grid.top(), grid.width(), rows * cellHeight + 8);
        card.setBottom(out.grid.bottom() + 12);
    }
    out.card = card;
    // Measured from the top of the area, so the margin above the card is included; the 1 is added
    // because bottom() lies inside the card.
    out.height = card.bottom() - area.top() + 1;
    return out;
}

// focusedPart is 0 for the header, 1 and up for the sub-categories in order, and one past the last
// for the add cell. With 7 sub-categories, 7 is the last of them and 8 is the add cell; a negative
// value highlights nothing.
void buildCategoryItemForManage(QPainter& painter, const ManageCardLayout& layout, const Category& category,
                                bool isExpanded, int focusedPart, const std::function<void()>& onLoaded) {
    const ThemeData& theme = base::theme();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(layout.card), 8, 8);
    painter.fillPath(card, theme.cardColor);
    if (focusedPart == 0) {
        QPainterPath header;
        header.addRoundedRect(QRectF(layout.header), 8, 8);
        painter.fillPath(header, base::withOpacity(theme.colorScheme.secondary, 0.08));
    }
    buildCategoryIconView(painter, QRectF(layout.icon), category.name.value_or(QString()), category.icon.value_or(QString()),
                          false, std::nullopt, true, category.getSubListCount() > 0, onLoaded);
    const QFont font = categoryItemFont(theme.bodyLarge.size);
    painter.setFont(font);
    painter.setPen(theme.textMain);
    painter.drawText(layout.name, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font).elidedText(category.name.value_or(QString()), Qt::ElideRight, layout.name.width()));
    // The centre of the 44 box lies 21 from its left edge; 9 less is 12, which leaves 12 free on
    // both sides of the picture.
    const QRect moreIcon(layout.more.center().x() - 9, layout.more.center().y() - 9, 20, 20);
    painter.drawPixmap(moreIcon, base::assetPicture(QStringLiteral("assets/icons/ic_more_circle_vert.svg"), QSize(20, 20),
                                                    theme.hintColor));
    painter.drawPixmap(layout.chevron, base::glyphPicture(isExpanded ? base::Glyph::ChevronDown : base::Glyph::ChevronRight,
                                                          20, theme.hintColor));
    if (isExpanded) {
        QPainterPath grid;
        grid.addRoundedRect(QRectF(layout.grid), 8, 8);
        painter.fillPath(grid, theme.scaffoldBackground);
        const QList<Category> subs = category.subList.value_or(QList<Category>());
        // Bounded by both lists, so a layout computed for a different number of sub-categories
        // cannot read past either end.
        for (int i = 0; i < layout.subCells.size() && i < subs.size(); ++i) {
            CellOptions options;
            options.withBg = false;
            options.focused = focusedPart == i + 1;
            buildCategoryItemBase(painter, layout.subCells[i], subs[i].name.value_or(QString()),
                                  subs[i].icon.value_or(QString()), options, onLoaded);
        }
        CellOptions add;
        add.iconData = QStringLiteral("add_circle_outline");
        add.withBg = false;
        add.focused = focusedPart == int(layout.subCells.size()) + 1;
        // The glyph name set above makes the cell draw from the icon font, so the empty icon is
        // not used and no load callback is needed.
        buildCategoryItemBase(painter, layout.addCell, S::current().category_option_add_sub(), QString(), add);
    }
    painter.restore();
}

}  // namespace category_item
