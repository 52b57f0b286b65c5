#pragma once

#include <QString>
#include <memory>

#include <qcoro/qcorotask.h>

#include "bean/book.h"

// Deleting a book the user owns ("book/delete"). Once the server accepted,
// the book goes locally with its synced bills and its member rows, in one
// transaction, so none stays in statistics, search or export; then the book
// manager lets go of it (the default book becomes current when it was).
class BookDeletePresenterImpl {
public:
    enum class Result { Deleted, Busy, Refused, Failed };

    explicit BookDeletePresenterImpl(Book book) : _book(std::move(book)) {}

    const Book& book() const { return _book; }
    bool loading() const { return _loading; }
    // Refused for the default book and for a book of another owner. Once
    // sent, the deletion runs to its end when the page goes meanwhile.
    QCoro::Task<Result> startDelete();

    // The local rows of a book that is gone for this user: the book, its
    // synced bills and its members, in one transaction. Bills waiting for the
    // push stay.
    static void removeLocalBook(qint64 bookId);

private:
    static QCoro::Task<Result> deleteWork(QString userId, qint64 bookId);

    Book _book;
    bool _loading = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
