/*
 * Holds one copy of the current book in memory and its id in the user's preferences, which lets
 * init find the same book again through BookDao. A switch replaces the copy, stores the id and
 * posts the event, in that order, so a listener already reads the new book. Deleting and hiding
 * build on the switch but pick the replacement differently. Switching, updating, deleting and
 * hiding do nothing while nobody is logged in.
 */
#include "book/book_manager.h"

#include <QVariantList>
#include <exception>

#include "account/account_manager.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/functions.h"
#include "core/kv/kv.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger.h"

namespace {

const QString kCurrentBookKey = QStringLiteral("key_current_bookid");

// Kept outside the instance, so the hook can be set before the first instance() and needs no
// manager to exist.
std::function<void(qint64)>& syncBookForgetter() {
    static std::function<void(qint64)> forget;
    return forget;
}

bool loggedIn() { return AccountManager::instance().isLogin(); }

}  // namespace

std::unique_ptr<BookManager> BookManager::_instance;

BookManager::BookManager() { CurrentBook::install(this); }

BookManager::~BookManager() {
    // Uninstalls only itself; another CurrentBook installed in the meantime stays in place.
    if (&CurrentBook::current() == this) CurrentBook::install(nullptr);
}

BookManager& BookManager::instance() {
    if (!_instance) _instance.reset(new BookManager());
    return *_instance;
}

BookManager& bookManager() { return BookManager::instance(); }

void BookManager::resetForTests() {
    _instance.reset();
    syncBookForgetter() = nullptr;
}

void BookManager::setSyncBookForgetter(std::function<void(qint64)> forget) { syncBookForgetter() = std::move(forget); }

void BookManager::init() { _currentBook = loggedIn() ? _getDefaultBook() : Book::newDefaultBook(); }

qint64 BookManager::getCurrentBookId() const { return _currentBook ? _currentBook->bookId : Book::kDefaultBookId; }

// A stored id of the wrong type or a missing one counts as the default id, which is still looked
// up in the table. A failed read, a missing row or a book the user may not use ends in a new
// default book, so callers get a usable book without handling exceptions.
Book BookManager::_getDefaultBook() {
    const QString userId = AccountManager::instance().getLoginUserId();
    qint64 id = Book::kDefaultBookId;
    try {
        id = KV::getUserInt(kCurrentBookKey).value_or(Book::kDefaultBookId);
    } catch (const KVTypeError& e) {
        logger::loge(QString::fromUtf8(e.what()));
    }
    try {
        const BookDao::Ptr book = BookDao().findByUserAndId(id, userId);
        if (book && book->canUser(userId)) return *book;
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("The current book cannot be read; using the default book: ") +
                     QString::fromUtf8(e.what()));
    }
    return Book::newDefaultBook();
}

bool BookManager::switchBook(const Book& book, bool showToast) {
    if (!loggedIn()) return false;
    // Books are compared by id alone, so a fresher copy of the current book is turned down here
    // and has to go through updateCurrentBook.
    if (_currentBook && _currentBook->bookId == book.bookId) return false;
    _currentBook = book;
    KV::saveUserInt(kCurrentBookKey, book.bookId);
    eventBus().sendEvent(EventNames::bookSwitch);
    if (showToast) functions::toast(S::current().book_switch_done());
    return true;
}

void BookManager::switch2Default() { switchBook(_getDefaultBook(), false); }

bool BookManager::updateCurrentBook(const Book& book) {
    if (!loggedIn()) return false;
    if (!_currentBook || _currentBook->bookId != book.bookId) return false;
    _currentBook = book;
    return true;
}

bool BookManager::deleteBook(qint64 bookId) {
    if (!loggedIn()) return false;
    // The row must be gone by now. With current book 7 the preference still says 7, the lookup
    // finds nothing and a new default book takes over; with the row still there, 7 would be found
    // again and switchBook would refuse it as already current.
    if (bookId == getCurrentBookId()) switch2Default();
    if (const auto& forget = syncBookForgetter()) forget(bookId);
    eventBus().sendEvent(EventNames::bookDelete, QVariantList{QVariant::fromValue(bookId)});
    eventBus().sendEvent(EventNames::bookRefreshLocal);
    return true;
}

bool BookManager::hideBook(qint64 bookId) {
    if (!loggedIn()) return false;
    // Unlike a deleted book, a hidden one keeps its row, and the stored id could lead
    // _getDefaultBook straight back to it; hence the new default book directly.
    if (bookId == getCurrentBookId()) switchBook(Book::newDefaultBook(), false);
    return true;
}
