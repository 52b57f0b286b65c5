/*
 * Lets the user rearrange a private copy of the shown books and saves the result, server first and
 * local table second. Moves touch only the copy; the other book lists learn of the new order
 * through the event after both saves succeeded.
 */
#include "book/book_sort_presenter_impl.h"

#include <QVariantList>

#include "account/account_manager.h"
#include "book/book_list_presenter_impl.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/network/api/book_api.h"
#include "database/book_dao.h"
#include "utils/logger.h"

BookSortPresenterImpl::BookSortPresenterImpl() : _books(BookListPresenterImpl().loadFromDB(book_list::kShown)) {}

BookSortPresenterImpl::~BookSortPresenterImpl() { *_alive = false; }

bool BookSortPresenterImpl::move(int from, int to) {
    // Refused during a save, so the page keeps showing the order being sent.
    if (_saving || from < 0 || from >= _books.size() || to < 0 || to >= _books.size() || from == to) return false;
    // The row is taken out and put in at its final index: moving 0 to 2 in A, B, C gives B, C, A.
    _books.move(from, to);
    _changed = true;
    return true;
}

QCoro::Task<bool> BookSortPresenterImpl::_saveOrders() {
    if (_saving || !_changed) co_return false;
    // A shared copy of the flag outlives the presenter; the destructor sets it to false, which is
    // tested before _saving is written.
    const std::shared_ptr<bool> alive = _alive;
    _saving = true;
    // One snapshot serves both the request and the local write, so they agree even if the
    // presenter is destroyed during the wait.
    const QList<Book> books = _books;
    QList<qint64> ids;
    for (const Book& book : books) ids.append(book.bookId);
    const APIResult result = co_await BookAPI().reorder(AccountManager::instance().getLoginUserId(), ids);
    bool saved = false;
    if (result.isSuccess()) {
        try {
            BookDao::List rows;
            for (const Book& book : books) rows.append(std::make_shared<Book>(book));
            BookDao().reOrder(rows);
            saved = true;
        } catch (const std::exception& error) {
            // A failed local write counts as not saved although the server has the order: no event
            // is sent and the caller gets false.
            logger::loge(QStringLiteral("Storing the book order failed: ") + QString::fromUtf8(error.what()));
        }
    }
    if (*alive) _saving = false;
    if (saved) eventBus().sendEvent(EventNames::bookRefreshLocal, QVariantList{book_list::kShown});
    co_return saved;
}
