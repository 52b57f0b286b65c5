/*
 * Holds a book and a range of days and clears the bills in it, on the server first and then
 * locally. The choose methods keep the range in order whichever end is picked first. canStart
 * tells the user what is missing, and startClear repeats those checks silently before it hands
 * copies of the input to the static clearWork. That coroutine uses no member, so it can outlive
 * the presenter.
 */
#include "book/book_clear_presenter_impl.h"

#include <QDateTime>

#include "account/account_manager.h"
#include "bean/user_log.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/confirmed_work.h"
#include "core/functions/functions.h"
#include "core/network/api/book_api.h"
#include "database/bill_dao.h"
#include "database/user_log_dao.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

BookClearPresenterImpl::BookClearPresenterImpl(const std::optional<Book>& input) {
    // A book of another owner is dropped without a toast, which leaves the choice open.
    if (input && input->userid == AccountManager::instance().getLoginUserId()) _book = input;
}

bool BookClearPresenterImpl::chooseBook(const Book& book) {
    if (book.userid != AccountManager::instance().getLoginUserId()) {
        functions::toast(S::current().error_only_book_owner_can_clear());
        return false;
    }
    _book = book;
    return true;
}

bool BookClearPresenterImpl::chooseStart(const QDate& date) {
    // Equal days pass, so a range of one day is allowed; while no end is chosen, every start is
    // accepted.
    if (_end && *_end < date) {
        functions::toast(S::current().error_end_date_before_start_date());
        return false;
    }
    _start = date;
    return true;
}

bool BookClearPresenterImpl::chooseEnd(const QDate& date) {
    if (_start && *_start > date) {
        functions::toast(S::current().error_end_date_before_start_date());
        return false;
    }
    _end = date;
    return true;
}

bool BookClearPresenterImpl::canStart() const {
    if (AccountManager::instance().isLogin() && !_book) {
        functions::toast(S::current().error_choose_book_to_clear());
        return false;
    }
    if (!_start || !_end) {
        functions::toast(S::current().error_choose_date_range());
        return false;
    }
    return true;
}

qint64 BookClearPresenterImpl::startTime() const {
    // Noon exists even on a day whose midnight is skipped by a clock change, so the conversion
    // stays inside the chosen day. The 0 for a missing day does not reach a clear, because
    // startClear refuses first.
    return _start ? date_utils::getStartOfDay(QDateTime(*_start, QTime(12, 0)).toSecsSinceEpoch()) : 0;
}

qint64 BookClearPresenterImpl::endTime() const {
    return _end ? date_utils::getEndOfDay(QDateTime(*_end, QTime(12, 0)).toSecsSinceEpoch()) : 0;
}

QCoro::Task<BookClearPresenterImpl::Result> BookClearPresenterImpl::clearWork(QString userId,
                                                                          std::optional<Book> book, qint64 start,
                                                                          qint64 end) {
    const qint64 bookId = book ? book->bookId : Book::kDefaultBookId;
    // Without a user id the request is skipped and only the local clear below runs.
    if (!userId.isEmpty()) {
        const APIResult result = co_await BookAPI().clearBook(userId, bookId, start, end);
        // The server said why.
        if (!result.isSuccess()) co_return Result::Failed;
    }
    // Reached only when the server accepted or was not asked, so a refused clear leaves the local
    // bills alone. The event follows the delete, so lists that reload on it read the reduced
    // table.
    BillDao().clearBook(userId, bookId, start, end);
    eventBus().sendEvent(EventNames::billMainRefreshLocal);
    UserLogDao().insertOrReplace(UserLog::newClearBookLog(book ? &*book : nullptr, start, end));
    co_return Result::Cleared;
}

QCoro::Task<BookClearPresenterImpl::Result> BookClearPresenterImpl::startClear() {
    if (_loading) co_return Result::Busy;
    if (!_start || !_end || (AccountManager::instance().isLogin() && !_book)) co_return Result::Refused;
    _loading = true;
    const std::weak_ptr<bool> alive = _alive;
    const QString userId = AccountManager::instance().getLoginUserId();
    const Result result = co_await ConfirmedWork::start(clearWork(userId, _book, startTime(), endTime()));
    // The presenter may be gone after the await. The weak pointer lives in the coroutine's own
    // frame, so it can be asked before a member is touched.
    if (!alive.expired()) _loading = false;
    co_return result;
}
