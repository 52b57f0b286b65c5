#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

#include "bean/book.h"
#include "utils/current_book.h"

// The current book: the book new bills go into and whose bills the home
// page, statistics and most lists show. It is restored at start-up, after a
// login and after a logout (a logged-out user always works in the local
// default book, id -1), changes on the user's request and falls back to a
// default book when the current one is deleted or hidden. The id of each
// user's current book is kept in the user preference "key_current_bookid".
//
// One instance for the process, made on first use; it installs itself as
// the CurrentBook the records read. UI thread only.
class BookManager final : public CurrentBook {
public:
    static BookManager& instance();
    // Drops the instance and the sync hook; the next instance() starts with
    // no current book.
    static void resetForTests();
    // How the bill sync forgets a deleted book's pull times.
    static void setSyncBookForgetter(std::function<void(qint64 bookId)> forget);

    ~BookManager() override;
    BookManager(const BookManager&) = delete;
    BookManager& operator=(const BookManager&) = delete;

    // Sets the current book: a new default book while nobody is logged in,
    // else the user's stored current book (or a default book when it cannot
    // be used).
    void init();
    // The current book's id; -1 before init.
    qint64 getCurrentBookId() const;
    qint64 currentBookId() const override { return getCurrentBookId(); }
    // The current book; none before init.
    const std::optional<Book>& currentBook() const { return _currentBook; }

    // Makes the book current, stores its id and posts "book.switch"; toasts
    // unless told not to. False, and nothing changes, while nobody is logged
    // in and for the current book itself.
    bool switchBook(const Book& book, bool showToast = true);
    // Switches silently to the book _getDefaultBook gives.
    void switch2Default();
    // Replaces the current book's record with a fresher copy of the same
    // book; false for another book and while nobody is logged in.
    bool updateCurrentBook(const Book& book);
    // After a book's row was removed: leaves the book if it was current,
    // makes the sync forget it, posts "book.delete" with [id] and
    // "book_refresh_local". False while nobody is logged in.
    bool deleteBook(qint64 bookId);
    // After a book was stored as hidden: leaves it for a default book if it
    // was current. False while nobody is logged in.
    bool hideBook(qint64 bookId);

    // The user's stored current book when it is still there and theirs,
    // otherwise a new default book.
    Book _getDefaultBook();

private:
    BookManager();

    std::optional<Book> _currentBook;

    static std::unique_ptr<BookManager> _instance;
};

// The global access to the current-book manager.
BookManager& bookManager();
