#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "bean/book.h"
#include "bean/book_member.h"
#include "book/book_member_contract.h"

// The logic of the book detail page: its members from the server, who may
// do what with the book, removing a member or quitting, and hiding or
// showing the book.
class BookMemberPresenterImpl : public BookMemberPresenter {
public:
    // What the page leads to; each is the owner's except the categories.
    enum class Action { Edit, Visible, Migrate, Clear, Delete, Invite };
    enum class Quit { Removed, Quit, Refused, Failed };

    // The view may be null (tests of the rules alone); it must outlive the
    // presenter or be cleared with setView.
    BookMemberPresenterImpl(BookMemberView* view, Book book);
    ~BookMemberPresenterImpl() override = default;

    void setView(BookMemberView* view) { _view = view; }
    const Book& book() const { return _book; }
    const QList<BookMember>& members() const { return _members; }
    bool loadingMembers() const { return _loading; }

    // On success the view gets the list and the book's local member rows
    // become it (also when the page closed meanwhile). A refusal changes
    // nothing; the request layer shows the message.
    QCoro::Task<> getMembers(QString userId, qint64 bookId) override;
    // The shown list after the view took it.
    void setMembers(const QList<BookMember>& members) { _members = members; }
    // The members last stored with the book, as the shown list until the
    // server answers (also without a connection).
    void loadStoredMembers();

    bool canEditBook() const;
    // The refusal text for the action on this book; none when allowed.
    std::optional<QString> refusal(Action action) const;
    // refusal, shown as a toast; true when allowed.
    bool allow(Action action) const;

    // The question before removing the member or quitting; none when the
    // user may do neither.
    std::optional<QString> quitMessage(const QString& memberUserId) const;
    // "book/quit". Removing: the member leaves the shown list. Quitting: the
    // book, its synced bills and its member rows leave the local database in
    // one transaction, the book manager lets go of it ("book.delete", which
    // closes the page) and the home lists reload when it was current.
    QCoro::Task<Quit> quitBook(QString memberUserId);

    // Hides a shown book or shows a hidden one: the local row first (the
    // default book becomes current when the current book is hidden), the
    // book lists reload, then "book/visible" with the wanted state. When the
    // server refuses, the row is put back and the lists reload again.
    // False for the default book (with its toast) and on a failure.
    QCoro::Task<bool> toggleVisible();

private:
    // Only the "visible" column of the stored book.
    static void _storeVisible(qint64 bookId, int visible);

    BookMemberView* _view;
    Book _book;
    QList<BookMember> _members;
    bool _loading = false;
    bool _quitting = false;
    bool _changingVisible = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
