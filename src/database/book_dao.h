#pragma once

#include <QString>
#include <optional>

#include "bean/book.h"
#include "database/base_dao.h"

// The local book table "user_book2", keyed by "bookid".
class BookDao : public BaseDao<Book> {
public:
    QString getTableName() const override { return QStringLiteral("user_book2"); }
    QString getPKName() const override { return QStringLiteral("bookid"); }
    Ptr parseFromDB(const DbRow& row) const override;

    // The book with the id that the user owns or is a member of; null for
    // no id (no query) and when there is none.
    Ptr findByUserAndId(std::optional<qint64> bookId, const QString& userId) const;
    // The number of books the user owns or is a member of; with visible -1
    // hidden books count too, else only those whose "visible" is that value.
    int totalCount(const QString& userId, int visible) const;
    // Each book's sort becomes its position in the list (0, 1, 2 ...); the
    // list is saved in one transaction.
    void reOrder(const List& books) const;
};
