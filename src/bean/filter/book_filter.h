#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "basics/change_notifier.h"
#include "bean/book.h"
#include "bean/book_config.h"
#include "bean/filter/base_filter.h"

// The chosen books, in the order they were chosen; books are the same when
// their ids are. Changes that say so notify the listeners.
class BookFilter : public TextFilter, public ChangeNotifier {
public:
    QList<Book> books;

    explicit BookFilter(const std::optional<Book>& book = std::nullopt);

    QString getKey() const override { return QStringLiteral("books"); }
    // The ids joined by ","; empty without books.
    QString getValue() const override;

    // False for none and for a book already chosen; else appends and notifies.
    bool addBook(const std::optional<Book>& book);
    bool contains(qint64 bookId) const { return _indexOf(bookId) >= 0; }
    qsizetype _indexOf(qint64 bookId) const;
    // The first book's id, -404 without books.
    qint64 firstId() const;
    bool isEmpty() const { return books.isEmpty(); }
    // Makes the book the only one and notifies; false, with nothing changed,
    // when it is already chosen.
    bool singleSelect(const Book& book);
    QList<qint64> ids() const;
    void toggle(const Book& book);
    void addAll(const QList<Book>& list);
    void copy(const BookFilter& other, bool notify = true);
    // The first book's configuration when every chosen book has the same
    // range text; none otherwise.
    std::optional<BookConfig> getBookConfig() const;
};
