/*
 * Loads the user's book lists from the database and the server, and brings the stored rows, the
 * refresh times and the current book in line with the server's answer. refresh shows the local
 * list first and asks the server when that list is stale; refreshAfterSync asks for all books
 * without looking at the refresh times. Both server paths store, sort and then check the current
 * book through static helpers, so this work does not depend on a living presenter. The view does,
 * and the shared _alive flag guards it.
 */
#include "book/book_list_presenter_impl.h"

#include <QSet>
#include <algorithm>

#include "account/account_manager.h"
#include "book/book_manager.h"
#include "core/database/sqlite_transaction.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/kv/expire_records.h"
#include "core/network/api/book_api.h"
#include "database/book_dao.h"
#include "database/book_member_dao.h"
#include "utils/logger.h"

namespace {

// Two texts of the current-book check: equal when both are absent or both
// hold the same text.
bool bookListSameText(const std::optional<QString>& a, const std::optional<QString>& b) {
    if (!a && !b) return true;
    return a && b && *a == *b;
}

std::optional<QString> bookListRangeOf(const Book& book) {
    return book.config ? book.config->range : std::nullopt;
}

}  // namespace

BookListPresenterImpl::BookListPresenterImpl(BookListView* view) : _view(view) {}

// Waiting coroutines hold their own pointer to this flag, so it outlives the presenter and tells
// them to leave the view alone.
BookListPresenterImpl::~BookListPresenterImpl() { *_alive = false; }

QString BookListPresenterImpl::refreshKey(int listType) { return QStringLiteral("book_refresh_%1").arg(listType); }

// The question marks must match _getQueryArgs in number and order: the user id twice, then the
// list type, which serves directly as the value of the visible column. Change both functions
// together.
QStringList BookListPresenterImpl::_getQueryWheres(int listType) {
    QStringList wheres{QStringLiteral("(userid=? OR memberid=?)")};
    if (listType != book_list::kAll) wheres.append(QStringLiteral("visible=?"));
    return wheres;
}

SqlArgs BookListPresenterImpl::_getQueryArgs(int listType) {
    const QString userId = AccountManager::instance().getLoginUserId();
    SqlArgs args{userId, userId};
    if (listType != book_list::kAll) args.append(listType);
    return args;
}

QList<Book> BookListPresenterImpl::loadFromDB(int listType) const {
    QueryOptions options;
    // The conditions are complete SQL with their own question marks, not bare column names.
    options.whereEquals = false;
    // These are the columns _sortBookList compares, in the same sequence, so a change of order
    // belongs in both places.
    options.orderCols = {{QStringLiteral("visible"), false}, {QStringLiteral("sort"), true},
                         {QStringLiteral("createtime"), true}};
    QList<Book> out;
    for (const BookDao::Ptr& book : BookDao().listAll(_getQueryWheres(listType), _getQueryArgs(listType), options))
        out.append(*book);
    return out;
}

bool BookListPresenterImpl::needRefresh(const std::optional<QList<Book>>& list, int listType) const {
    if (!list || list->isEmpty()) return true;
    // The list of all books has no refresh time of its own; it is stale as soon as either the
    // shown or the hidden half is.
    if (listType == book_list::kAll)
        return functions::isExpired(refreshKey(book_list::kShown), book_list::kRefreshLifetimeMs) ||
               functions::isExpired(refreshKey(book_list::kHidden), book_list::kRefreshLifetimeMs);
    return functions::isExpired(refreshKey(listType), book_list::kRefreshLifetimeMs);
}

QCoro::Task<> BookListPresenterImpl::refresh(int listType, bool force) {
    const std::shared_ptr<bool> alive = _alive;
    bool wanted = force;
    // A forced refresh skips the local list, so the view hears nothing until the server's answer.
    if (!force) {
        const QList<Book> local = loadFromDB(listType);
        wanted = needRefresh(local, listType);
        if (_view) _view->onGetList(local, !wanted);
        // The view may close the page from within onGetList, so the flag is read through the local
        // pointer before the code goes on.
        if (!*alive) co_return;
    }
    if (!wanted || !AccountManager::instance().isLogin()) co_return;
    co_await loadFromAPI(listType);
}

QCoro::Task<std::optional<QList<Book>>> BookListPresenterImpl::loadFromAPI(int listType) {
    // Copied into the coroutine's frame, because _alive itself cannot be read once the presenter
    // is destroyed.
    const std::shared_ptr<bool> alive = _alive;
    const QString userId = AccountManager::instance().getLoginUserId();
    const APIResult result = co_await BookAPI().list(userId, listType);
    // The presenter may have gone with its page while the call ran.
    const bool stillHere = *alive;
    const QList<Book>* books = result.isSuccess() ? result.dataAs<QList<Book>>() : nullptr;
    if (!books) {
        // An absent list tells the view that the load failed, which differs from an empty list of
        // books.
        if (stillHere && _view) _view->onGetList(std::nullopt, true);
        co_return std::nullopt;
    }
    // The answer belongs to the user who asked; a logout or another login
    // meanwhile drops it.
    if (AccountManager::instance().getLoginUserId() != userId) {
        if (stillHere && _view) _view->onGetList(std::nullopt, true);
        co_return std::nullopt;
    }
    QList<Book> list = *books;
    try {
        // Stored even when the page has gone meanwhile, so the answer is there for the next read
        // from the database.
        _storeBookList(list, listType);
    } catch (const std::exception& error) {
        logger::loge(QStringLiteral("Storing the book list failed: ") + QString::fromUtf8(error.what()));
        if (stillHere && _view) _view->onGetList(std::nullopt, true);
        co_return std::nullopt;
    }
    _sortBookList(list);
    // Keep members out of the code after this call, since the view may destroy the presenter in
    // it; the check below is static and works on the local list.
    if (stillHere && _view) _view->onGetList(list, true);
    _checkCurrentBookChange(list);
    co_return list;
}

QCoro::Task<std::optional<QList<Book>>> BookListPresenterImpl::refreshAfterSync() {
    if (!AccountManager::instance().isLogin()) co_return std::nullopt;
    const QString userId = AccountManager::instance().getLoginUserId();
    QSet<qint64> before;
    // Taken before the store replaces the rows, as the baseline for finding lost books: with 5, 7
    // and 9 here and an answer of 5 and 9, book 7 is left over as gone.
    for (const Book& book : BookListPresenterImpl().loadFromDB(book_list::kAll)) before.insert(book.bookId);
    const APIResult result = co_await BookAPI().list(userId, book_list::kAll, true);
    const QList<Book>* books = result.isSuccess() ? result.dataAs<QList<Book>>() : nullptr;
    // The login is compared again after the await, so one user's books are not stored under
    // another's.
    if (!books || AccountManager::instance().getLoginUserId() != userId) co_return std::nullopt;
    QList<Book> list = *books;
    try {
        _storeBookList(list, book_list::kAll);
    } catch (const std::exception& error) {
        logger::loge(QStringLiteral("Storing the book list after a sync failed: ") + QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
    _sortBookList(list);
    // Read before the check below, which may switch to the default book; afterwards the id of a
    // lost current book would no longer be known.
    const qint64 current = BookManager::instance().getCurrentBookId();
    _checkCurrentBookChange(list);
    for (const Book& book : list) before.remove(book.bookId);
    // Id -1 is not treated as gone, whether or not the answer contains it.
    before.remove(-1);
    // A list without even the default book is no answer to go by.
    if (list.isEmpty()) before.clear();
    for (const qint64 gone : std::as_const(before)) {
        logger::logd(QStringLiteral("book %1 is no longer the user's").arg(gone));
        BookManager::instance().deleteBook(gone);
    }
    // The bill lists need a reload only when the book that was current is among the lost ones; the
    // book lists are told either way.
    if (before.contains(current)) eventBus().sendEvent(EventNames::billMainRefreshLocal);
    eventBus().sendEvent(EventNames::bookRefreshLocal);
    co_return list;
}

void BookListPresenterImpl::saveNewBookList(const QList<Book>& list, int listType) const { _storeBookList(list, listType); }

void BookListPresenterImpl::_storeBookList(const QList<Book>& list, int listType) {
    BookDao books;
    BookMemberDao members;
    BookDao::List rows;
    rows.reserve(list.size());
    for (const Book& book : list) rows.append(std::make_shared<Book>(book));
    {
        // One transaction covers the books and their members, so a failure between the two does
        // not leave new books beside old member rows.
        SqliteTransaction transaction(BaseDaoCore::database());
        // The scope comes from the same conditions loadFromDB reads with, so storing and loading
        // speak of the same rows.
        books.replaceAll(_getQueryWheres(listType), _getQueryArgs(listType), rows, false);
        for (const Book& book : list) {
            // A book that came without members keeps the ones stored before.
            if (!book.members || book.members->isEmpty()) continue;
            BookMemberDao::List memberRows;
            for (const BookMember& member : *book.members) memberRows.append(std::make_shared<BookMember>(member));
            members.saveAll(memberRows, book.bookId);
        }
        transaction.commit();
    }
    // An empty answer is stored but leaves the refresh times as they were, so it does not pass for
    // a fresh list.
    if (list.isEmpty()) return;
    // An answer with all books covers both halves, so both times are set and neither single list
    // has to be fetched again within its lifetime.
    if (listType == book_list::kAll) {
        functions::recordExpire(refreshKey(book_list::kShown));
        functions::recordExpire(refreshKey(book_list::kHidden));
    } else {
        functions::recordExpire(refreshKey(listType));
    }
}

// Higher visible values come first, then lower sort values, then older books. With equal visible
// values, sorts of 2, none and 1 end up as 1, 2, none.
void BookListPresenterImpl::_sortBookList(QList<Book>& list) {
    std::stable_sort(list.begin(), list.end(), [](const Book& a, const Book& b) {
        if (a.visible != b.visible) return a.visible > b.visible;
        // Two absent sort values count as equal too, so creation time decides between them, and
        // after this line at most one of the two is absent.
        if (a.sort == b.sort) return a.createtimeInSec < b.createtimeInSec;
        // A book without a sort value goes after those with one.
        if (!a.sort || !b.sort) return a.sort.has_value();
        return *a.sort < *b.sort;
    });
}

void BookListPresenterImpl::_checkCurrentBookChange(const QList<Book>& list) {
    BookManager& manager = BookManager::instance();
    // A copy made before updateCurrentBook replaces the manager's book; the comparisons below need
    // the old name, cover and range.
    const std::optional<Book> old = manager.currentBook();
    const qint64 currentId = manager.getCurrentBookId();
    const auto found = std::find_if(list.begin(), list.end(), [currentId](const Book& b) { return b.bookId == currentId; });
    // The current book is not in the list, so the default takes over and there is nothing to
    // compare.
    if (found == list.end()) {
        manager.switch2Default();
        return;
    }
    manager.updateCurrentBook(*found);
    // Without an earlier book there is nothing to compare, so the update stays without an event.
    if (!old) return;
    if (!bookListSameText(old->name, found->name) || !bookListSameText(old->cover, found->cover)) {
        logger::logd(QStringLiteral("current book changed: ") + found->toString());
        eventBus().sendEvent(EventNames::bookSubmit, QVariant::fromValue(*old));
        // A new name or cover ends the check here, so a range that changed at the same time sends
        // no second event.
        return;
    }
    if (!bookListSameText(bookListRangeOf(*old), bookListRangeOf(*found))) {
        logger::logd(QStringLiteral("current book range changed: ") + found->toString());
        eventBus().sendEvent(EventNames::bookRangeChanged);
    }
}
