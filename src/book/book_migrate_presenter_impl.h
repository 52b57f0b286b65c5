#pragma once

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/book.h"

// Moving every bill of one book into another ("data/mergebook"). Both books
// must be the logged-in user's own and differ, and nothing may wait for the
// push (a bill not yet on the server would not move with the others). Once
// the server accepted, the source book's local bills go (future-dated ones
// too; of the default book only the user's own), the target's categories
// are refreshed and a sync brings the moved bills back under the target.
// The source book's own row stays.
class BookMigratePresenterImpl {
public:
    enum class Check { Ready, NoSource, NoTarget, Unsynced };
    enum class Result { Migrated, Busy, Refused, Failed };

    // The input book is the source when the user owns it.
    explicit BookMigratePresenterImpl(const std::optional<Book>& input = std::nullopt);

    const std::optional<Book>& source() const { return _source; }
    const std::optional<Book>& target() const { return _target; }
    bool loading() const { return _loading; }

    // False, with its toast, for a book of another owner and for the book
    // already chosen for the other role; nothing changes then.
    bool chooseSource(const Book& book);
    bool chooseTarget(const Book& book);
    // What stands in the way, with the toast of a missing choice; the view
    // shows the unsynced-bills dialog itself.
    Check check() const;

    // A failure shows the server's message, or the generic failure text.
    // Once sent, the migration runs to its end when the page goes meanwhile.
    QCoro::Task<Result> startMigrate();

    // The user owns the book (nobody owns anything while logged out).
    static bool ownsBook(const Book& book);

private:
    static QCoro::Task<Result> migrateWork(QString userId, qint64 source, qint64 target);

    bool choose(std::optional<Book>& slot, const std::optional<Book>& other, const Book& book);

    std::optional<Book> _source;
    std::optional<Book> _target;
    bool _loading = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
