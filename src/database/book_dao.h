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
};
