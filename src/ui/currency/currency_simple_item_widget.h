#pragma once

#include <QStyledItemDelegate>

// The row of a currency in the currency sheets, painted over a
// CurrencyListModel: the logo, the name with code and sign below it, and,
// when the row has a price, "≈" and the price against the base currency
// above "1.0 CODE/BASE" at the right; a divider along the bottom.
class CurrencySimpleItemWidget : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The row's height at the window size of the widget.
    static int rowHeight(const QWidget* widget);
};
