#pragma once

#include <QStyledItemDelegate>

// The row of one currency of a total, painted over a
// CurrencyConvertListModel: the code in bold at the left; at the right the
// amount with the currency's sign above "amount * price ≈ converted" in the
// base currency's sign; a divider along the bottom, 12 pixels inside.
class CurrencyConvertItemWidget : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The two texts of the row: the amount, and the small conversion line.
    static QString amountText(const QString& code, double amount);
    static QString convertLine(const QString& code, double amount, double price);
    // The shortest decimal text that reads back as the price ("1.0" for 1).
    static QString shortestPrice(double price);
};
