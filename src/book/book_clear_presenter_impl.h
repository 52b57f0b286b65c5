#pragma once

#include <QDate>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include <QString>

#include "bean/book.h"

// Clearing the bills of one book in a range of days: the book (owned books
// only), the first and last day, then "data/clearbook" and, once the server
// accepted, the local bills of the book from the first second of the first
// day to the last second of the last day, a user-log entry and the bill
// lists' reload. Logged out, only the local default book is cleared and
// nothing is sent.
class BookClearPresenterImpl {
public:
    enum class Result { Cleared, Busy, Refused, Failed };

    // The input book counts only when the user owns it.
    explicit BookClearPresenterImpl(const std::optional<Book>& input = std::nullopt);

    const std::optional<Book>& book() const { return _book; }
    const std::optional<QDate>& startDate() const { return _start; }
    const std::optional<QDate>& endDate() const { return _end; }
    bool loading() const { return _loading; }

    // False (with the toast) for a book the user does not own.
    bool chooseBook(const Book& book);
    // False (with the toast) when the range would end before it starts.
    bool chooseStart(const QDate& date);
    bool chooseEnd(const QDate& date);
    // Whether the clear may be asked for; the toast of what is missing.
    bool canStart() const;

    // The first and last second of the range, local time.
    qint64 startTime() const;
    qint64 endTime() const;

    // The server's clear, then the local one; the clear runs to its end
    // when the page goes meanwhile.
    QCoro::Task<Result> startClear();

private:
    static QCoro::Task<Result> clearWork(QString userId, std::optional<Book> book, qint64 start, qint64 end);

    std::optional<Book> _book;
    std::optional<QDate> _start;
    std::optional<QDate> _end;
    bool _loading = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
