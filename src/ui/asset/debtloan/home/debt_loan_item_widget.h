#pragma once

#include <QRect>
#include <QSize>
#include <QStyledItemDelegate>

class ListRowWidgets;
class Asset;
class QPainter;
class QStyleOptionViewItem;

// The row of one debt or loan, painted: a card with the name, under it the
// loan's start date and the "Not Included" label, the amount still owed,
// and a right arrow (or, as a sort row, the drag handle).
class DebtLoanItemWidget {
public:
    // The card's height; each card has a gap of kGap below it.
    static constexpr int kHeight = 68;
    static constexpr int kGap = 12;

    // The second line: the start date and a blank, empty without loan data.
    static QString dateText(const Asset& asset);
    // The outstanding amount, without sign.
    static QString amountText(const Asset& asset);
    // Paints the card into `card` (the gap excluded).
    static void paint(QPainter* painter, const QRect& card, const Asset& asset, bool sortRow, bool highlighted,
                      bool dragged, const QStyleOptionViewItem& option);
};

// Paints AssetRowModel's asset rows as debt and loan cards.
class DebtLoanItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DebtLoanItemDelegate(QObject* parent = nullptr, bool sortRows = false)
        : QStyledItemDelegate(parent), _sortRows(sortRows) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where the rows that hold widgets take their heights from.
    void setWidgetRows(const ListRowWidgets* widgets) { _widgets = widgets; }

private:
    bool _sortRows;
    const ListRowWidgets* _widgets = nullptr;
};
