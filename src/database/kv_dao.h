#pragma once

#include "bean/key_value.h"
#include "database/base_dao.h"

// The table "key_value": one value per key ("book_covers" holds the cached
// list of book covers).
class KVDao : public BaseDao<KeyValue> {
public:
    QString getTableName() const override { return QStringLiteral("key_value"); }
    QString getPKName() const override { return QStringLiteral("key"); }
    Ptr parseFromDB(const DbRow& row) const override;

    // Writes the record, first deleting any row of the same key, in one
    // transaction, so the key reads the value saved last. False for null.
    bool insertOrReplace(const Ptr& record) const;
    bool insertOrReplace(const KeyValue& record) const;
    // The same for every non-null record, all in one transaction (after
    // emptying the table when asked).
    void saveAll(const List& records, bool clearAllAtFirst = false) const;
};
