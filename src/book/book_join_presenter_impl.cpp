/*
 * Finds a book by its invitation code and then joins it, in that order. lookUp keeps the found
 * book together with the code that led to it, and join sends this kept code, not the text typed
 * since. Each step has its own busy flag.
 */
#include "book/book_join_presenter_impl.h"

#include "account/account_manager.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/confirmed_work.h"
#include "core/functions/functions.h"
#include "core/network/api/book_api.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"

QCoro::Task<BookJoinPresenterImpl::LookUp> BookJoinPresenterImpl::lookUp(QString text) {
    if (_lookingUp) co_return LookUp::Busy;
    // Trimming comes before both tests: blanks alone count as empty, and seven characters padded
    // with spaces still count as too short.
    const QString code = text.trimmed();
    if (code.isEmpty()) {
        functions::toast(S::current().book_invite_code_empty());
        co_return LookUp::Empty;
    }
    if (code.size() < kCodeLength) {
        functions::toast(S::current().book_invite_code_short());
        co_return LookUp::TooShort;
    }
    _lookingUp = true;
    const std::weak_ptr<bool> alive = _alive;
    const APIResult result = co_await BookAPI().getBookInfoByCode(AccountManager::instance().getLoginUserId(), code);
    // The presenter is gone, so neither the flag nor the found book may be written; the result
    // merely ends the coroutine.
    if (alive.expired()) co_return LookUp::NotFound;
    _lookingUp = false;
    const Book* book = result.isSuccess() ? result.dataAs<Book>() : nullptr;
    if (!book) co_return LookUp::NotFound;
    // Book and code are replaced together and only on success, so the pair belongs together
    // whenever join reads it.
    _found = *book;
    _code = code;
    co_return LookUp::Found;
}

QCoro::Task<BookJoinPresenterImpl::Join> BookJoinPresenterImpl::joinWork(QString userId, QString code) {
    const APIResult result = co_await BookAPI().joinBookByCode(userId, code);
    const Book* joined = result.isSuccess() ? result.dataAs<Book>() : nullptr;
    if (!joined) co_return Join::Failed;
    // Stored before the event goes out, so lists that reload from the database find the new book.
    BookDao().insertOrReplace(*joined);
    eventBus().sendEvent(EventNames::bookRefreshLocal);
    // Runs when its own spacing allows; not waited for.
    static_cast<void>(DataSyncerV2::instance().startSync());
    co_return Join::Joined;
}

QCoro::Task<BookJoinPresenterImpl::Join> BookJoinPresenterImpl::join() {
    if (_joining) co_return Join::Busy;
    if (!_found) co_return Join::NoBook;
    _joining = true;
    const std::weak_ptr<bool> alive = _alive;
    // The code is passed by value, so a later look-up cannot change a join that is under way.
    const Join result = co_await ConfirmedWork::start(joinWork(AccountManager::instance().getLoginUserId(), _code));
    if (!alive.expired()) _joining = false;
    co_return result;
}
