#pragma once

#include <QStyledItemDelegate>

// The row of a currency in currency management, painted over a
// CurrencyListModel: logo, name column, the price column and a switch that
// is on while the currency is selected. The list's last row has rounded
// bottom corners. The page toggles the selection on a tap anywhere on the
// row (the switch included) and on Enter or Space.
class CurrencyManageItemWidget : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the switch sits in a row's rectangle.
    static QRect switchRect(const QRect& row);
};
