#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

#include "bean/book.h"

// The books of a book list, in the order given.
class BookListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setBooks(QList<Book> books);
    void appendBook(const Book& book);
    const QList<Book>& books() const { return _books; }
    const Book* bookAt(int row) const;
    // Repaints the rows that show the address (a cover that arrived).
    void coverArrived(const QString& address);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;

private:
    QList<Book> _books;
};

// How a book card is drawn and what a tap on it does.
struct BookItemOptions {
    std::function<bool(const Book&)> selected;  // draws the check mark
    std::function<void(const Book&)> onTap;     // after the tap guards
    std::function<void(const Book&)> onMore;    // shows the more button when set
    bool largeCorners = false;                  // radius 12 instead of 8
    bool checkAtRightCenter = false;            // check at the right centre (12) instead of bottom right (24)
    bool freeChoice = false;                    // no hidden-book and current-book guards
};

// The book card, painted into a book grid: the cover (a plain card, or the
// cover picture under the theme's overlay), the name in bold with the
// member count under it for a shared book, the more button at the top
// right and the check mark of the selected book.
class BookItemWidget : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCellPadding = 6;  // half of the 12 between cards

    explicit BookItemWidget(BookItemOptions options, QObject* parent = nullptr);
    const BookItemOptions& options() const { return _options; }
    void setLargeCorners(bool large) { _options.largeCorners = large; }
    // The card's size inside its cell; set by the grid.
    void setCardSize(const QSize& size) { _cardSize = size; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The card in a cell, and the more button's tap area on it.
    static QRect cardRect(const QRect& cell);
    static QRect moreRect(const QRect& card);
    // A tap on the card: the more button's callback on the more button,
    // else the guards and the tap callback.
    void tapAt(const Book& book, const QRect& cell, const QPoint& position) const;
    void tap(const Book& book) const;
    void more(const Book& book) const;

private:
    BookItemOptions _options;
    QSize _cardSize{300, 120};
};

// A grid of book cards over a BookListModel: the column count and the
// card ratio set the cells; 12 pixels between cards. A click or Enter taps
// the current card, the more button (or a right-click, or the menu key)
// opens its more action. Arrows move between cards.
class BookGridView : public QListView {
    Q_OBJECT
public:
    BookGridView(BookItemOptions options, QWidget* parent = nullptr);

    BookListModel* bookModel() const { return _model; }
    BookItemWidget* card() const { return _card; }
    int columns() const { return _columns; }
    double ratio() const { return _ratio; }
    // Lays the cells out for the column count and width-to-height ratio.
    void setShape(int columns, double ratio);
    // The cell of a row, in viewport coordinates.
    QRect cellRect(int row) const { return visualRect(_model->index(row, 0)); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void updateCells();

    BookListModel* _model;
    BookItemWidget* _card;
    int _columns = 1;
    double _ratio = 2;
    int _laidOutWidth = -1;
};
