#pragma once

#include <QtGlobal>

#include "bean/book_member.h"
#include "database/base_dao.h"

// The table "book_member": the members of shared books, stored per book.
class BookMemberDao : public BaseDao<BookMember> {
public:
    QString getTableName() const override { return QStringLiteral("book_member"); }
    Ptr parseFromDB(const DbRow& row) const override;

    // Replaces the stored members of the book with these, in one
    // transaction.
    void saveAll(const List& members, qint64 bookId) const;
    // The book's members in stored order.
    List listByBook(qint64 bookId) const;
};
