/*
 * Keeps an ordered selection of books and tells listeners about changes once the list is updated,
 * so they read the new state. Books are told apart by id alone.
 */
#include "bean/filter/book_filter.h"

#include <QStringList>

BookFilter::BookFilter(const std::optional<Book>& book) { addBook(book); }

QString BookFilter::getValue() const {
    QStringList parts;
    for (const Book& b : books) parts.append(QString::number(b.bookId));
    return parts.join(QLatin1Char(','));
}

bool BookFilter::addBook(const std::optional<Book>& book) {
    // A missing or already chosen book changes nothing, so listeners are not called.
    if (!book || contains(book->bookId)) return false;
    books.append(*book);
    notifyListeners();
    return true;
}

qsizetype BookFilter::_indexOf(qint64 bookId) const {
    for (qsizetype i = 0; i < books.size(); ++i) {
        if (books.at(i).bookId == bookId) return i;
    }
    return -1;
}

// An empty selection gives -404, which callers must not take for a book's id.
qint64 BookFilter::firstId() const { return books.isEmpty() ? -404 : books.first().bookId; }

bool BookFilter::singleSelect(const Book& book) {
    if (contains(book.bookId)) return false;
    books = {book};
    notifyListeners();
    return true;
}

QList<qint64> BookFilter::ids() const {
    QList<qint64> result;
    result.reserve(books.size());
    for (const Book& b : books) result.append(b.bookId);
    return result;
}

void BookFilter::toggle(const Book& book) {
    const qsizetype i = _indexOf(book.bookId);
    if (i >= 0) {
        books.removeAt(i);
    } else {
        books.append(book);
    }
    notifyListeners();
}

// Replaces the whole selection instead of adding to it, and takes the list as given, without a
// check for repeated ids.
void BookFilter::addAll(const QList<Book>& list) {
    books = list;
    notifyListeners();
}

void BookFilter::copy(const BookFilter& other, bool notify) {
    books = other.books;
    if (notify) notifyListeners();
}

std::optional<BookConfig> BookFilter::getBookConfig() const {
    if (books.isEmpty() || !books.first().config) return std::nullopt;
    const std::optional<QString> range = books.first().config->range;
    for (qsizetype i = 1; i < books.size(); ++i) {
        const std::optional<BookConfig>& c = books.at(i).config;
        // One book without a config or with another range leaves no common config. When the ranges
        // agree, the rest of the result is still the first book's.
        if (!c || c->range != range) return std::nullopt;
    }
    return books.first().config;
}
