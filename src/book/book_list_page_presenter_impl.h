#pragma once

#include <QSizeF>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/book.h"

class ICategoryRefresher;

// The book grid's rules and actions without its widgets: the column count,
// which refresh events reach a page of a list kind, switching to a book,
// copying one and the guide address.
class BookListPagePresenterImpl {
public:
    // "book_list_cols": the user's column count on phone-sized windows.
    static constexpr const char* kColumnsKey = "book_list_cols";

    // 1 for at most one book; on tablet widths 4 in landscape and 1 in
    // portrait; 1 on desktop widths; else the user's stored count (1 unless
    // set).
    static int columns(int bookCount, const QSizeF& window);
    // Stores the phone-sized column count (1 or 2).
    static void saveColumns(int columns);
    // Whether "book_refresh_local" with this argument reloads a page of the
    // list kind: always without an argument, else only when the argument's
    // first element is the kind.
    static bool refreshReaches(const QVariant& argument, int listType);

    // Makes the book current (its toast included), the home's budget entry
    // follows the new book, and the book's category lists that are more
    // than a day old are fetched again (not awaited). False when nothing
    // switched: nobody logged in, or the book is already current.
    static bool switchToBook(const Book& book, const std::shared_ptr<ICategoryRefresher>& refresher);
    // "book/copy" of the book; the new book, stored locally, or none when
    // the server refused (its message is shown by the request frame).
    static QCoro::Task<std::optional<Book>> copyBook(const Book& book);

    // The help article on several and hidden books: the server's "multibook_url"
    // when it is an http(s) address, else the built-in one.
    static QString guideUrl();
    // Opens the guide in the system browser; false when the address is not
    // an http(s) one.
    static bool openGuide();
};
