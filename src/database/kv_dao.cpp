/*
 * Keeps one row per key by deleting before inserting; both the single and the list save go through
 * the same method.
 */
#include "database/kv_dao.h"

#include "core/database/sqlite_transaction.h"
#include "database/dao_row_reader.h"

KVDao::Ptr KVDao::parseFromDB(const DbRow& row) const { return sharedRecordOf(KeyValue::fromJson(row)); }

// Null stops at the first operand; otherwise the overload for values does the work.
bool KVDao::insertOrReplace(const Ptr& record) const { return record && insertOrReplace(*record); }

bool KVDao::insertOrReplace(const KeyValue& record) const {
    SqliteTransaction transaction(database());
    deleteAll({QStringLiteral("key")}, {record.key});
    insertOrReplaceRow(toDbRow(record));
    transaction.commit();
    return true;
}

void KVDao::saveAll(const List& records, bool clearAllAtFirst) const {
    SqliteTransaction transaction(database());
    if (clearAllAtFirst) deleteAll();
    for (const Ptr& record : records) {
        // Each call opens its own transaction inside this one, so SqliteTransaction must allow
        // nesting. If a key occurs twice, the later record stays.
        if (record) insertOrReplace(*record);
    }
    transaction.commit();
}
