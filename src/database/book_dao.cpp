/*
 * Reads books from rows and decides which books a user sees by one test, userid or memberid equal
 * to that user, so owners and members are treated alike. Reordering changes the caller's Book
 * objects as well as the table.
 */
#include "database/book_dao.h"

#include "core/database/sqlite_statement.h"

BookDao::Ptr BookDao::parseFromDB(const DbRow& row) const {
    std::optional<Book> book = Book::fromJson(row);
    return book ? std::make_shared<Book>(std::move(*book)) : nullptr;
}

BookDao::Ptr BookDao::findByUserAndId(std::optional<qint64> bookId, const QString& userId) const {
    if (!bookId) return nullptr;
    QueryOptions options;
    options.limit = 1;
    // The OR needs a condition written out in full, so the user id is bound twice, once per
    // placeholder.
    options.whereEquals = false;
    const List books =
        listAll({QStringLiteral("bookid=? AND ( userid=? OR memberid=? )")}, {*bookId, userId, userId}, options);
    return books.isEmpty() ? nullptr : books.first();
}

int BookDao::totalCount(const QString& userId, int visible) const {
    QString sql = QStringLiteral("SELECT count(bookid) FROM user_book2 WHERE (userid=? OR memberid=?)");
    SqlArgs args = {userId, userId};
    if (visible != -1) {
        sql += QStringLiteral(" AND visible=?");
        args.append(visible);
    }
    SqliteStatement statement(database(), sql);
    statement.bindAll(args);
    return statement.step() ? int(statement.columnInt64(0)) : 0;
}

void BookDao::reOrder(const List& books) const {
    int position = 0;
    SqlArgs keys;
    for (const Ptr& book : books) {
        if (!book) continue;
        // Null entries take no position: A, null, B gives A 0 and B 1, in step with keys.
        book->sort = position++;
        keys.append(book->bookId);
    }
    writeSortOrder(keys);
}
