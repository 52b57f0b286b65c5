/*
 * Applies the rules of who may do what with one book and carries out the member, quit and
 * visibility requests against the server and the local tables. The presenter works on its own copy
 * of the book, taken at construction. Each request is a coroutine that may outlive the presenter:
 * it holds a weak reference to _alive, and after the wait it touches members only while that
 * reference has not expired. Local storage, the book manager and the events are reached without
 * the presenter, so that part of the work is finished even when the page has closed.
 */
#include "book/book_member_presenter_impl.h"

#include <QVariant>

#include "account/account_manager.h"
#include "book/book_delete_presenter_impl.h"
#include "book/book_manager.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/functions.h"
#include "core/network/api/book_api.h"
#include "database/book_dao.h"
#include "database/book_member_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger.h"

namespace {

QString loginUserId() { return AccountManager::instance().getLoginUserId(); }

}  // namespace

BookMemberPresenterImpl::BookMemberPresenterImpl(BookMemberView* view, Book book)
    : _view(view), _book(std::move(book)) {}

QCoro::Task<> BookMemberPresenterImpl::getMembers(QString userId, qint64 bookId) {
    _loading = true;
    const std::weak_ptr<bool> alive = _alive;
    const APIResult result = co_await BookAPI().members(userId, bookId);
    // Null after a failed call as well as for a result without a member list; in both cases the
    // view and the stored rows stay as they were.
    const auto* list = result.isSuccess() ? result.dataAs<QList<BookMember>>() : nullptr;
    if (!alive.expired()) _loading = false;
    if (!list) co_return;
    const QList<BookMember> members = *list;
    if (!alive.expired() && _view) _view->onGetMembers(members);
    // Runs whether or not the presenter still exists, since it uses only the coroutine's own
    // copies; these rows are what loadStoredMembers shows next time.
    BookMemberDao::List rows;
    for (const BookMember& member : members) rows.append(std::make_shared<BookMember>(member));
    BookMemberDao().saveAll(rows, bookId);
}

// Fills only the presenter's list and does not call the view, so the page has to read members()
// afterwards.
void BookMemberPresenterImpl::loadStoredMembers() {
    QList<BookMember> stored;
    for (const auto& member : BookMemberDao().listByBook(_book.bookId))
        if (member) stored.append(*member);
    _members = stored;
}

bool BookMemberPresenterImpl::canEditBook() const { return _book.isBookOwner(loginUserId()); }

// The order of the tests decides which text appears when two reasons apply. For the default book,
// hiding and deleting name the default book first, whoever owns it, while an invitation names
// missing ownership first. Editing, migrating and clearing depend on ownership alone.
std::optional<QString> BookMemberPresenterImpl::refusal(Action action) const {
    const S& s = S::current();
    const bool owner = canEditBook();
    const bool defaultBook = _book.bookId == Book::kDefaultBookId;
    switch (action) {
    case Action::Edit:
        if (!owner) return s.book_can_not_edit_other_book();
        break;
    case Action::Visible:
        if (defaultBook) return s.book_hide_except_default();
        if (!owner) return s.book_can_not_edit_other_book();
        break;
    case Action::Migrate:
        if (!owner) return s.migrate_book_error_only_owner();
        break;
    case Action::Clear:
        if (!owner) return s.error_only_book_owner_can_clear();
        break;
    case Action::Delete:
        if (defaultBook) return s.error_can_not_delete_default_book();
        if (!owner) return s.error_can_not_delete_other_book();
        break;
    case Action::Invite:
        if (!owner) return s.book_member_invite_only_owner();
        if (defaultBook) return s.book_member_not_for_default_book();
        break;
    }
    return std::nullopt;
}

bool BookMemberPresenterImpl::allow(Action action) const {
    const std::optional<QString> why = refusal(action);
    if (why) functions::toast(*why);
    return !why;
}

std::optional<QString> BookMemberPresenterImpl::quitMessage(const QString& memberUserId) const {
    // Removing is tested before quitting, in the same order as quitBook, so the question shown
    // matches what quitBook then does.
    if (BookMember::canRemoveMember(_book.userid, memberUserId)) return S::current().book_member_remove_confirm();
    if (BookMember::canQuitBook(_book.userid, memberUserId)) return S::current().book_member_quit_confirm();
    return std::nullopt;
}

// The rules are checked again here, so a call without a prior quitMessage is still refused. A
// second call during a running one is refused too, without a request.
QCoro::Task<BookMemberPresenterImpl::Quit> BookMemberPresenterImpl::quitBook(QString memberUserId) {
    if (_quitting) co_return Quit::Refused;
    const bool removing = BookMember::canRemoveMember(_book.userid, memberUserId);
    if (!removing && !BookMember::canQuitBook(_book.userid, memberUserId)) co_return Quit::Refused;
    // Copied before the wait, because _book is gone if the presenter is destroyed meanwhile.
    const qint64 bookId = _book.bookId;
    _quitting = true;
    const std::weak_ptr<bool> alive = _alive;
    const APIResult result = co_await BookAPI().removeMember(loginUserId(), bookId, memberUserId);
    if (!alive.expired()) _quitting = false;
    if (!result.isSuccess()) co_return Quit::Failed;
    // Decided before the request: removing somebody else leaves the book itself with the user, so
    // nothing below this branch may run for it.
    if (removing) {
        if (!alive.expired()) {
            for (qsizetype i = 0; i < _members.size(); ++i) {
                if (_members[i].userId == memberUserId) {
                    _members.removeAt(i);
                    break;
                }
            }
        }
        co_return Quit::Removed;
    }
    // Read before deleteBook, which switches away from the book and would make this false.
    const bool wasCurrent = BookManager::instance().getCurrentBookId() == bookId;
    // The row has to go before deleteBook, whose fallback looks the stored id up again and must no
    // longer find this book.
    BookDeletePresenterImpl::removeLocalBook(bookId);
    BookManager::instance().deleteBook(bookId);
    if (wasCurrent) eventBus().sendEvent(EventNames::billMainRefreshLocal);
    co_return Quit::Quit;
}

// The change is applied locally before the server is asked and undone if it refuses. Hiding a
// shown book stores 0 at once; after a failure 1 is written back.
QCoro::Task<bool> BookMemberPresenterImpl::toggleVisible() {
    if (!allow(Action::Visible) || _changingVisible) co_return false;
    const qint64 bookId = _book.bookId;
    const int before = _book.visible;
    const int wanted = _book.isVisible() ? 0 : 1;
    const bool hiding = wanted == 0;
    // Taken before hideBook, which replaces the current book; the undo below needs to know what
    // was current.
    const bool wasCurrent = BookManager::instance().getCurrentBookId() == bookId;
    _book.visible = wanted;
    _storeVisible(bookId, wanted);
    if (hiding) BookManager::instance().hideBook(bookId);
    eventBus().sendEvent(EventNames::bookRefreshLocal);
    _changingVisible = true;
    const std::weak_ptr<bool> alive = _alive;
    const APIResult result = co_await BookAPI().changeVisible(loginUserId(), bookId, wanted);
    if (!alive.expired()) _changingVisible = false;
    if (result.isSuccess()) co_return true;
    // The server kept the old state: so does the stored book, as it is now,
    // and a hidden current book becomes the current book again.
    _storeVisible(bookId, before);
    // Only when the default book is still current: a book the user switched to during the request
    // is kept. The row is read again after the write above, so the restored book carries its old
    // visibility.
    if (hiding && wasCurrent && BookManager::instance().getCurrentBookId() == Book::kDefaultBookId) {
        if (const BookDao::Ptr stored = BookDao().findByUserAndId(bookId, loginUserId()))
            BookManager::instance().switchBook(*stored, false);
    }
    eventBus().sendEvent(EventNames::bookRefreshLocal);
    if (!alive.expired()) _book.visible = before;
    co_return false;
}

// Writing one column leaves the other fields of the row as they are, even if they changed during
// the request. A database error is logged and not passed on, so toggleVisible continues with its
// events and its request.
void BookMemberPresenterImpl::_storeVisible(qint64 bookId, int visible) {
    try {
        BookDao().updateFieldsBy({QStringLiteral("bookid")}, {bookId}, {{QStringLiteral("visible"), visible}});
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("storing the visibility of book %1 failed: %2")
                         .arg(bookId)
                         .arg(QString::fromUtf8(e.what())));
    }
}
