#include "book/book_delete_presenter_impl.h"

#include "account/account_manager.h"
#include "bean/bill.h"
#include "book/book_manager.h"
#include "core/database/sqlite_transaction.h"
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

QCoro::Task<BookDeletePresenterImpl::Result> BookDeletePresenterImpl::startDelete() {
    if (_loading) co_return Result::Busy;
    const QString userId = AccountManager::instance().getLoginUserId();
    if (_book.bookId == Book::kDefaultBookId || userId.isEmpty() || _book.userid != userId) co_return Result::Refused;
    _loading = true;
    const std::weak_ptr<bool> alive = _alive;
    const APIResult result = co_await BookAPI().remove(userId, _book.bookId);
    if (alive.expired()) co_return Result::Failed;
    _loading = false;
    if (!result.isSuccess()) co_return Result::Failed;
    removeLocalBook(_book.bookId);
    BookManager::instance().deleteBook(_book.bookId);
    co_return Result::Deleted;
}
