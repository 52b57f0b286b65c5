#include "database/book_dao.h"

BookDao::Ptr BookDao::parseFromDB(const DbRow& row) const {
    std::optional<Book> book = Book::fromJson(row);
    return book ? std::make_shared<Book>(std::move(*book)) : nullptr;
}

BookDao::Ptr BookDao::findByUserAndId(std::optional<qint64> bookId, const QString& userId) const {
    if (!bookId) return nullptr;
    QueryOptions options;
    options.limit = 1;
    options.whereEquals = false;
    const List books =
        listAll({QStringLiteral("bookid=? AND ( userid=? OR memberid=? )")}, {*bookId, userId, userId}, options);
    return books.isEmpty() ? nullptr : books.first();
}
