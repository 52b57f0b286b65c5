#pragma once

#include <QStyledItemDelegate>
#include <memory>

#include "book/book_sort_presenter_impl.h"
#include "ui/widget/sort_page_base.h"

class BookListModel;

// One row of the sort list, painted: the cover thumbnail (32 by 32,
// corners of 6; grey for a plain cover), the name ("NULL" for none) and the
// drag handle, on the card colour; the group's first row has rounded top
// corners, the last rounded bottom corners, every other row a divider.
class BookItemForSort : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Puts the shown books in a new order: drag the rows (or Ctrl+Up and
// Ctrl+Down), then "Save" sends the order to the server and, once it took
// it, stores it and closes the page.
class BookSortPage : public SortPageBase {
    Q_OBJECT
public:
    explicit BookSortPage(bool showAsDialog = false, QWidget* parent = nullptr);
    ~BookSortPage() override;

    // A dialog with a close button on desktop widths, else a page.
    static void open(QWidget* context);

    BookSortPresenterImpl& presenter() { return *_presenter; }
    BookListModel* model() const { return _model; }
    QSize sizeHint() const override { return QSize(460, 560); }

protected:
    QString title() const override;
    bool orderChanged() const override { return _presenter->changed(); }
    bool orderSaving() const override { return _presenter->saving(); }
    void moveRow(int from, int to) override { _presenter->move(from, to); }
    QCoro::Task<bool> saveOrder() override { return _presenter->_saveOrders(); }

private:
    std::unique_ptr<BookSortPresenterImpl> _presenter;
    BookListModel* _model = nullptr;
};
