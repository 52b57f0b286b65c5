#pragma once

#include <QStyledItemDelegate>

class ListRowWidgets;

// The row of a currency in currency management, painted over a
// CurrencyListModel: logo, name column, the price column and a switch that
// is on while the currency is selected. The list's last row has rounded
// bottom corners. The page toggles the selection on a tap anywhere on the
// row (the switch included) and on Enter or Space.
class CurrencyManageItemWidget : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Rows that hold a widget of the page (the list's header) take its
    // height and are not painted.
    void setWidgetRows(const ListRowWidgets* widgets) { _widgets = widgets; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the switch sits in a row's rectangle.
    static QRect switchRect(const QRect& row);

private:
    const ListRowWidgets* _widgets = nullptr;
};
