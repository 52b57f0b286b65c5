#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/book.h"
#include "core/database/sql_value.h"

// The book lists of the logged-in user, by list kind: 1 the shown books, 0
// the hidden ones, -1 all of them (the kind is compared with Book::visible
// and sent to the server as the list type).
namespace book_list {
inline constexpr int kShown = 1;
inline constexpr int kHidden = 0;
inline constexpr int kAll = -1;
// How long a stored list stays fresh: 12 hours.
inline constexpr qint64 kRefreshLifetimeMs = 43200000;
}  // namespace book_list

// What a book list shows: the list (none after a failed server load) and
// whether no server load follows.
class BookListView {
public:
    virtual ~BookListView() = default;
    virtual void onGetList(const std::optional<QList<Book>>& list, bool finished) = 0;
};

// The book list contract.
class BookListPresenter {
public:
    virtual ~BookListPresenter() = default;
    virtual QCoro::Task<> refresh(int listType, bool force) = 0;
    virtual QList<Book> loadFromDB(int listType) const = 0;
    virtual bool needRefresh(const std::optional<QList<Book>>& list, int listType) const = 0;
    virtual QCoro::Task<std::optional<QList<Book>>> loadFromAPI(int listType) = 0;
    virtual void saveNewBookList(const QList<Book>& list, int listType) const = 0;
};

// Loads the books of one list kind from the local table at once and from
// "book/list" when the stored list is stale; a successful server list
// replaces the user's local rows of that kind (and the members that came
// with it) in one transaction, renews the kind's refresh record, and is
// compared with the current book: a changed name or cover posts
// "book.submit", a changed range setting "book.rangechanged", and a current
// book missing from a shown or full list is left for the default book.
//
// The view is not owned and may be absent; the presenter must not outlive
// it. A presenter destroyed while a server load runs is never resumed into.
class BookListPresenterImpl : public BookListPresenter {
public:
    explicit BookListPresenterImpl(BookListView* view = nullptr);
    ~BookListPresenterImpl() override;

    void setView(BookListView* view) { _view = view; }

    // Without force: the local list to the view (finished when fresh), then
    // the server when it is stale. With force: the server only. Nothing
    // reaches the server while nobody is logged in.
    QCoro::Task<> refresh(int listType, bool force) override;
    // The user's stored books of the kind: shown before hidden, then by
    // sort and create time.
    QList<Book> loadFromDB(int listType) const override;
    // True for an absent or empty list and when the kind's record (both
    // records for -1) is older than 12 hours or missing.
    bool needRefresh(const std::optional<QList<Book>>& list, int listType) const override;
    // "book/list"; on success the list is stored, sorted, shown and checked
    // against the current book. None on failure.
    QCoro::Task<std::optional<QList<Book>>> loadFromAPI(int listType) override;
    // Replaces the user's rows of the kind and the members of every book
    // that brought some, in one transaction; renews the refresh records
    // unless the list is empty.
    void saveNewBookList(const QList<Book>& list, int listType) const override;

    // After a sync: the user's books as the server has them now, asked for
    // silently (the sync has shown why the server cannot be reached). The
    // list replaces the stored one and is checked against the current book;
    // a book the user had and is no longer in (a member removed by the
    // owner, a book deleted on another device) goes as a quit one does:
    // the default book takes its place when it was current, its pull
    // times are forgotten and "book.delete" is sent for it. Then
    // "book_refresh_local" lets every book list and book page read the
    // books and members again. None when the server could not be asked.
    static QCoro::Task<std::optional<QList<Book>>> refreshAfterSync();

    // "book_refresh_" and the kind.
    static QString refreshKey(int listType);
    // Shown before hidden, then by sort; equal sorts by create time.
    static void _sortBookList(QList<Book>& list);
    // The comparison of the current book with the server's list (above).
    static void _checkCurrentBookChange(const QList<Book>& list);

    static QStringList _getQueryWheres(int listType);
    static SqlArgs _getQueryArgs(int listType);

private:
    // saveNewBookList without the presenter, for a load that outlived it.
    static void _storeBookList(const QList<Book>& list, int listType);

    BookListView* _view;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
