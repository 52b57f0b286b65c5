#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

class Category;
class QFont;
class QPainter;

// How a category is drawn wherever one is shown: the standard sizes, the
// colours of a selected and an unselected category, its round icon, the
// cells of the grids and the rows of the lists. Delegates paint with these;
// nothing here makes a widget.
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
// The icon with, when withSub is set, the badge of a category that has
// subcategories: a circle of 0.4 of the size at the bottom right, in the
// card colour, holding the "more" picture.
void buildCategoryIconView(QPainter& painter, const QRectF& box, const QString& name, const QString& icon,
                           bool isSelected = false, const std::optional<QColor>& selectedColor = std::nullopt,
                           bool withBg = true, bool withSub = false, const std::function<void()>& onLoaded = {});

// A cell: the icon (or the glyph iconData in the icon circle) at the top
// centre of the cell, a gap of 2 and the name at size 12 on one line.
struct CellOptions {
    bool isSelected = false;
    std::optional<QColor> selectedColor;
    std::optional<QString> iconData;  // a Material glyph name
    int iconSize = kCategoryIconSize;
    bool withBg = true;
    bool withSub = false;
    bool focused = false;
};
void buildCategoryItemBase(QPainter& painter, const QRect& cell, const QString& name, const QString& icon,
                           const CellOptions& options, const std::function<void()>& onLoaded = {});
// The height a cell needs for the icon size.
int categoryItemBaseHeight(int iconSize = kCategoryIconSize);

// The name and picture of a choosing cell: the category's, or with a
// subcategory "parent-sub" and the subcategory's picture when it has one.
QString categoryItemForSelectName(const Category& category, const Category* subCate = nullptr);
QString categoryItemForSelectIcon(const Category& category, const Category* subCate = nullptr);
void buildCategoryItemForSelect(QPainter& painter, const QRect& cell, const Category& category, bool isSelected,
                                const std::optional<QColor>& selectedColor, const Category* subCate = nullptr,
                                bool withBg = true, const std::function<void()>& onLoaded = {});

// A row of the choose-category sheet.
constexpr int kChooseSheetRowHeight = kCategoryIconSize + 16;
int chooseSheetIndent(const Category& category);  // 16 top-level, 62 otherwise
void buildCategoryItemForChooseSheet(QPainter& painter, const QRect& row, const Category& category, bool focused,
                                     const std::function<void()>& onLoaded = {});

// The card of a top-level category on the management page, laid out for
// a width: the header row with the icon, the name, the "more" button and
// the chevron, and when expanded the subcategory grid with its "Add
// Subcategory" cell.
struct ManageCardLayout {
    QRect card;     // the whole card (under its top margin)
    QRect header;   // the tappable row
    QRect icon;
    QRect name;
    QRect more;
    QRect chevron;
    QRect grid;             // the box of the subcategories (empty when closed)
    QList<QRect> subCells;  // one per subcategory
    QRect addCell;
    int height = 0;         // with the top margin
};
constexpr int kManageCardTopMargin = 12;
// 12 columns on desktop-wide windows, 6 on tablets, 5 otherwise.
int categorySubListColumns(const QSizeF& window);
ManageCardLayout layoutCategoryItemForManage(const QRect& area, const Category& category, bool isExpanded, int columns);
void buildCategoryItemForManage(QPainter& painter, const ManageCardLayout& layout, const Category& category,
                                bool isExpanded, int focusedPart, const std::function<void()>& onLoaded = {});

}  // namespace category_item
