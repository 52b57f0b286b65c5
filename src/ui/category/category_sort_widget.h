#pragma once

#include <QStyledItemDelegate>

// A row of the category sort list, painted: the icon (34, unselected
// colours), the name and the drag handle at the right end, on the card
// colour; the first row has rounded top corners, the last rounded bottom
// corners, every other row a divider below it, and the dragged row rises.
class CategorySortWidget : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kRowHeight = 56;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
