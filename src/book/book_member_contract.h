#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include "bean/book_member.h"

// The members of a book, as the book detail page shows them: the server's
// list is the only source.
class BookMemberView {
public:
    virtual ~BookMemberView() = default;
    // The server's list, in its order.
    virtual void onGetMembers(const QList<BookMember>& members) = 0;
};

class BookMemberPresenter {
public:
    virtual ~BookMemberPresenter() = default;
    // "book/members"; completes when the reply is in (the view has the list
    // by then, when the call succeeded).
    virtual QCoro::Task<> getMembers(QString userId, qint64 bookId) = 0;
};
