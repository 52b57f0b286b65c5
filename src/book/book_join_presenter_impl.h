#pragma once

#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/book.h"

// Joining another user's book by its invitation code: the code is looked
// up ("book/infobycode"), the found book is shown, and the join
// ("book/addbycode" with the code that found it) stores the book, reloads
// the book lists and starts a sync. The current book stays as it was.
class BookJoinPresenterImpl {
public:
    static constexpr int kCodeLength = 8;

    enum class LookUp { Found, Busy, Empty, TooShort, NotFound };
    enum class Join { Joined, Busy, NoBook, Failed };

    // The code is trimmed and counted in UTF-16 units; 8 or more are sent
    // as they are (the server judges them). Bad input shows its toast.
    QCoro::Task<LookUp> lookUp(QString text);
    // Once sent, the join runs to its end when the page goes meanwhile.
    QCoro::Task<Join> join();

    bool lookingUp() const { return _lookingUp; }
    bool joining() const { return _joining; }
    const std::optional<Book>& foundBook() const { return _found; }
    const QString& foundCode() const { return _code; }

private:
    static QCoro::Task<Join> joinWork(QString userId, QString code);

    bool _lookingUp = false;
    bool _joining = false;
    std::optional<Book> _found;
    QString _code;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
