/*
 * Keeps members book by book: saving and listing use the same bookid condition, so a save replaces
 * just what listing that book returns.
 */
#include "database/book_member_dao.h"

#include "database/dao_row_reader.h"

BookMemberDao::Ptr BookMemberDao::parseFromDB(const DbRow& row) const {
    return sharedRecordOf(BookMember::fromJson(row));
}

void BookMemberDao::saveAll(const List& members, qint64 bookId) const {
    replaceAll({QStringLiteral("bookid")}, {bookId}, members);
}

BookMemberDao::List BookMemberDao::listByBook(qint64 bookId) const {
    return listAll({QStringLiteral("bookid")}, {bookId});
}
