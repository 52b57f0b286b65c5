#pragma once

#include <QFont>
#include <QPointer>
#include <QStyledItemDelegate>

class ListRowWidgets;
class QAbstractItemView;
struct BillGroupHeader;
struct BillItemRow;
struct ImportBillRow;
struct InstallmentPlanBillRow;
struct ThemeData;

// Paints the rows of a BillListModel: bill rows in their four arrangements
// and group headers, each on the card colour. Nothing is kept per row; a
// row's texts are worked out only while it is painted, so a list of every
// bill of a book costs no more than the rows on screen.
class BillItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Heights of the row kinds.
    static constexpr int kBillRowHeight = 60;
    static constexpr int kBottomLineHeight = 22;
    static constexpr int kGroupHeaderHeight = 36;
    // The cards' distance from the sides of the list.
    static constexpr int kDefaultInset = 12;

    explicit BillItemDelegate(QAbstractItemView* view, QObject* parent = nullptr);

    void setHorizontalInset(int inset) { _inset = inset; }
    int horizontalInset() const { return _inset; }
    // A row that is neither a group nor a bill holds a widget of the page
    // (a card at the head of the list, a space at its end): its height
    // comes from here, and nothing is painted.
    void setWidgetRows(const ListRowWidgets* widgets) { _widgets = widgets; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The card of a row inside the item rectangle.
    static QRect cardRect(const QRect& itemRect, int inset);
    // The check box of a row with one (in item coordinates).
    static QRect checkBoxRect(const QRect& itemRect, int inset);

    static void paintBillRow(QPainter* painter, const QRect& card, const BillItemRow& row, const ThemeData& theme,
                             bool hovered, const std::function<void()>& onImageLoaded);
    // The check box of the selectable rows, 18 square.
    static void paintCheckBox(QPainter* painter, const QRect& box, bool checked, const ThemeData& theme);
    static void paintGroupHeader(QPainter* painter, const QRect& card, const BillGroupHeader& header,
                                 const ThemeData& theme, bool hovered);
    // The rows of the installment and import pages (with the top divider).
    static constexpr int kPlanRowHeight = 64;
    static void paintInstallmentPlanRow(QPainter* painter, const QRect& card, const InstallmentPlanBillRow& row,
                                        const ThemeData& theme);
    static void paintImportRow(QPainter* painter, const QRect& card, const ImportBillRow& row, const ThemeData& theme);
    // Where a row's amount goes in a row `rowWidth` wide: its whole text,
    // taking from the title what it needs (the title keeps kAmountTitleRoom),
    // drawn smaller only when the row itself is too narrow for it.
    static constexpr int kAmountTitleRoom = 48;
    struct Amount {
        QFont font;
        int width = 0;
    };
    static Amount amountIn(const QFont& font, const QString& text, int rowWidth);
    // The height of a bill row: with or without its bottom line.
    static int billRowHeight(bool hasBottomLine) { return kBillRowHeight + (hasBottomLine ? kBottomLineHeight : 0); }

private:
    QPointer<QAbstractItemView> _view;
    int _inset = kDefaultInset;
    const ListRowWidgets* _widgets = nullptr;
};
