/*
 * Deletes a book on the server first, then from the local tables and the book manager. startDelete
 * checks and starts the static deleteWork, which is given ids instead of members and can therefore
 * finish without the presenter.
 */
#include "book/book_delete_presenter_impl.h"

#include "account/account_manager.h"
#include "bean/bill.h"
#include "book/book_manager.h"
#include "core/database/sqlite_transaction.h"
#include "core/functions/confirmed_work.h"
#include "core/network/api/book_api.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "database/book_member_dao.h"

void BookDeletePresenterImpl::removeLocalBook(qint64 bookId) {
    SqliteTransaction transaction(BaseDaoCore::database());
    BookDao().deleteById(bookId);
    BillDao().deleteAll({QStringLiteral("bookid"), QStringLiteral("status")}, {bookId, Bill::kStatusSynced});
    BookMemberDao().deleteAll({QStringLiteral("bookid")}, {bookId});
    transaction.commit();
}

QCoro::Task<BookDeletePresenterImpl::Result> BookDeletePresenterImpl::deleteWork(QString userId, qint64 bookId) {
    const APIResult result = co_await BookAPI().remove(userId, bookId);
    if (!result.isSuccess()) co_return Result::Failed;
    // The rows go first, so whatever deleteBook sets off reads tables that no longer hold the
    // book.
    removeLocalBook(bookId);
    BookManager::instance().deleteBook(bookId);
    co_return Result::Deleted;
}

QCoro::Task<BookDeletePresenterImpl::Result> BookDeletePresenterImpl::startDelete() {
    if (_loading) co_return Result::Busy;
    const QString userId = AccountManager::instance().getLoginUserId();
    // The empty id needs its own test: the owner comparison alone would pass for a book whose
    // userid is empty too.
    if (_book.bookId == Book::kDefaultBookId || userId.isEmpty() || _book.userid != userId) co_return Result::Refused;
    _loading = true;
    const std::weak_ptr<bool> alive = _alive;
    const Result result = co_await ConfirmedWork::start(deleteWork(userId, _book.bookId));
    if (!alive.expired()) _loading = false;
    co_return result;
}
