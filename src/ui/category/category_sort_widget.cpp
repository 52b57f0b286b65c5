/*
 * Paints one row of a sortable category list straight from the model's Category, without a widget
 * per row. The card comes first, then the icon, the handle, the name and the divider on top of it.
 * The handle is placed before the name because the name's width is what remains between icon and
 * handle.
 */
#include "ui/category/category_sort_widget.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "core/theme/theme_helper.h"
#include "ui/category/category_item.h"
#include "ui/category/category_list_model.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/sort_page_support.h"
#include "ui/widget/zt_widget_support.h"

QSize CategorySortWidget::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width() > 0 ? option.rect.width() : 320, kRowHeight};
}

void CategorySortWidget::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const CategoryListModel*>(index.model());
    const Category* category = model ? model->categoryAt(index.row()) : nullptr;
    if (!category) return;
    const ThemeData& theme = base::theme();
    const bool first = index.row() == 0;
    const bool last = index.row() == model->rowCount() - 1;
    // The drag state belongs to the view, not the model, so it is asked for by the widget being
    // painted.
    const bool dragged = ReorderableListView::draggedRowOf(option.widget) == index.row();
    const QRectF row(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    sort_page::paintRowCard(*painter, row, first, last, dragged, (option.state & QStyle::State_HasFocus) != 0);
    // Half of the list-row insets: 8 on the left, none on the right.
    const int size = category_item::getCategoryIconSize();
    const QRectF icon(row.left() + 8, row.top() + (row.height() - size) / 2, size, size);
    // The picture may arrive after the view is gone, so the callback holds a guarded pointer.
    QPointer<QWidget> view(const_cast<QWidget*>(option.widget));
    category_item::paintCategoryIcon(*painter, icon, category->name.value_or(QString()), category->icon.value_or(QString()),
                                     false, std::nullopt, true, [view] {
                                         if (view) view->update();
                                     });
    // In a row 320 wide and 56 high at the origin the handle starts at x 280, y 16.
    const QRect handle(int(row.right()) - 16 - 24, int(row.top()) + (int(row.height()) - 24) / 2, 24, 24);
    painter->drawPixmap(handle, base::assetPicture(QStringLiteral("assets/icons/ic_sort_drag_handle.svg"), QSize(24, 24),
                                                   theme.hintColor));
    QFont font(option.font);
    font.setPixelSize(theme.bodyLarge.size);
    painter->setFont(font);
    painter->setPen(theme.textMain);
    // With that row the icon ends at 42, so the name starts at 58 and gets 280 - 12 - 42 - 16 =
    // 210; a very narrow row gives 0 instead of a negative width.
    const QRect text(int(icon.right()) + 16, int(row.top()), std::max(0, handle.left() - 12 - int(icon.right()) - 16),
                     int(row.height()));
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(font).elidedText(category->name.value_or(QString()), Qt::ElideRight, text.width()));
    if (!last && !dragged) sort_page::paintRowDivider(*painter, row, row.left() + 16);
    painter->restore();
}
