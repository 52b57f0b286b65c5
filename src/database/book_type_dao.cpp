/*
 * Turns rows into shared book types; the base class does the rest.
 */
#include "database/book_type_dao.h"

#include "database/dao_row_reader.h"

BookTypeDao::Ptr BookTypeDao::parseFromDB(const DbRow& row) const { return sharedRecordOf(BookType::fromJson(row)); }
