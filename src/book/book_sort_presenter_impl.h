#pragma once

#include <QList>
#include <memory>

#include <qcoro/qcorotask.h>

#include "bean/book.h"

// The order of the shown books while the user sorts them: moved rows mark
// the order changed; saving sends the ids in order to "book/reorder" and,
// once the server took them, stores each book's position as its sort value
// and posts "book_refresh_local" with [1]. A refused save changes nothing
// stored and can be tried again.
class BookSortPresenterImpl {
public:
    // The user's shown books in their local order.
    BookSortPresenterImpl();
    ~BookSortPresenterImpl();

    const QList<Book>& books() const { return _books; }
    bool changed() const { return _changed; }
    bool saving() const { return _saving; }

    // Moves the row `from` to the position `to`; false (nothing changes)
    // for a row or position outside the list, or no move.
    bool move(int from, int to);
    // The new order, once: true when the server and the local table took it.
    QCoro::Task<bool> _saveOrders();

private:
    QList<Book> _books;
    bool _changed = false;
    bool _saving = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
