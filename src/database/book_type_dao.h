#pragma once

#include "bean/book_type.h"
#include "database/base_dao.h"

// The table "book_type": the templates offered for a new book, one row per
// type, listed and saved whole.
class BookTypeDao : public BaseDao<BookType> {
public:
    QString getTableName() const override { return QStringLiteral("book_type"); }
    Ptr parseFromDB(const DbRow& row) const override;
};
