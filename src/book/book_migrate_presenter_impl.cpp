/*
 * Keeps the two chosen books and moves the bills of one into the other through the server. Choices
 * are checked as they are made, check() reports the obstacles to the page, and startMigrate tests
 * the conditions once more before sending. The work itself is a static coroutine that gets plain
 * ids, so it does not depend on the presenter. Bills are not rewritten locally: the source's are
 * deleted and a sync fetches them under the target.
 */
#include "book/book_migrate_presenter_impl.h"

#include <limits>

#include "account/account_manager.h"
#include "category/manage_presenter.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/confirmed_work.h"
#include "core/functions/functions.h"
#include "core/network/api/book_api.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"

namespace {

// Refreshes the target's categories on a presenter of its own that lives as
// long as the refresh; not awaited by anyone.
QCoro::Task<> refreshTargetCategories(qint64 bookId) {
    auto presenter = std::make_unique<ManagePresenter>();
    static_cast<void>(co_await presenter->refresh(bookId, -1));
}

}  // namespace

BookMigratePresenterImpl::BookMigratePresenterImpl(const std::optional<Book>& input) {
    // A book of another owner is dropped without a toast, and the source stays empty for the user
    // to choose.
    if (input && ownsBook(*input)) _source = input;
}

bool BookMigratePresenterImpl::ownsBook(const Book& book) {
    const QString userId = AccountManager::instance().getLoginUserId();
    // A logged-out user has an empty id, which is turned down before the owner comparison, so it
    // cannot match a book without an owner.
    return !userId.isEmpty() && book.isBookOwner(userId);
}

// The slot is written only after both tests pass. With book 5 as source, choosing 5 as target
// shows the same-book toast and leaves the earlier target in place; this test comes first, so its
// text wins over the ownership one.
bool BookMigratePresenterImpl::choose(std::optional<Book>& slot, const std::optional<Book>& other, const Book& book) {
    if (other && other->bookId == book.bookId) {
        functions::toast(S::current().migrate_book_error_same_book());
        return false;
    }
    if (!ownsBook(book)) {
        functions::toast(S::current().migrate_book_error_only_owner());
        return false;
    }
    slot = book;
    return true;
}

bool BookMigratePresenterImpl::chooseSource(const Book& book) { return choose(_source, _target, book); }

bool BookMigratePresenterImpl::chooseTarget(const Book& book) { return choose(_target, _source, book); }

BookMigratePresenterImpl::Check BookMigratePresenterImpl::check() const {
    if (!_source) {
        functions::toast(S::current().migrate_book_error_no_source_book());
        return Check::NoSource;
    }
    if (!_target) {
        functions::toast(S::current().migrate_book_error_no_target_book());
        return Check::NoTarget;
    }
    // Counted for the whole user, not per book: one waiting bill in an unrelated book also blocks
    // the migration.
    if (BillDao().getUnSyncCount(AccountManager::instance().getLoginUserId()) > 0) return Check::Unsynced;
    return Check::Ready;
}

QCoro::Task<BookMigratePresenterImpl::Result> BookMigratePresenterImpl::migrateWork(QString userId, qint64 source,
                                                                                    qint64 target) {
    const APIResult result = co_await BookAPI().migrateBook(userId, source, target);
    if (!result.isSuccess()) {
        // The call is silent: say it failed.
        const QString message = result.em.value_or(QString());
        functions::toast(message.isEmpty() ? S::current().common_error_failed() : message);
        co_return Result::Failed;
    }
    // Every bill of the source, whatever its time.
    BillDao().clearBook(userId, source, 0, std::numeric_limits<qint64>::max());
    // The source's bills are already deleted here, so home lists that reload do not show them. The
    // category refresh and the sync are started without waiting, and Migrated can be returned
    // before the moved bills have arrived.
    eventBus().sendEvent(EventNames::billMainRefreshLocal);
    static_cast<void>(refreshTargetCategories(target));
    static_cast<void>(DataSyncerV2::instance().startSync());
    co_return Result::Migrated;
}

QCoro::Task<BookMigratePresenterImpl::Result> BookMigratePresenterImpl::startMigrate() {
    if (_loading) co_return Result::Busy;
    const QString userId = AccountManager::instance().getLoginUserId();
    // Repeats the conditions of check(), since a bill may have been added or the login changed in
    // between. The empty tests stand first because the later ones dereference both books. A
    // refusal here shows no toast.
    if (!_source || !_target || _source->bookId == _target->bookId || !ownsBook(*_source) || !ownsBook(*_target) ||
        BillDao().getUnSyncCount(userId) > 0)
        co_return Result::Refused;
    _loading = true;
    const std::weak_ptr<bool> alive = _alive;
    // Ids are handed over by value; afterwards only _loading belongs to the presenter, and it is
    // reset only if the presenter still exists.
    const Result result = co_await ConfirmedWork::start(migrateWork(userId, _source->bookId, _target->bookId));
    if (!alive.expired()) _loading = false;
    co_return result;
}
