/*
 * Maps bank rows to records, renaming one column on the way, and searches three name columns for a
 * text.
 */
#include "database/bank_dao.h"

#include "database/dao_row_reader.h"

BankDao::Ptr BankDao::parseFromDB(const DbRow& row) const {
    // The list kind is stored in "type2"; the record reads it as "type".
    DbRow record = row;
    if (record.contains("type2")) {
        record["type"] = record["type2"];
        record.erase("type2");
    }
    return sharedRecordOf(Bank::fromJson(record));
}

BankDao::List BankDao::search(const QString& keyword) const {
    const QString pattern = QStringLiteral("%") + escapeKeyword(keyword) + QStringLiteral("%");
    const QString like = QStringLiteral(" LIKE ?") + escapeValue();
    QueryOptions options;
    options.whereEquals = false;
    // The brackets keep the three alternatives together as one condition. The keyword "ab" is
    // bound three times as "%ab%", once per column.
    return listAll({QStringLiteral("(name") + like + QStringLiteral(" OR name2") + like + QStringLiteral(" OR name3") +
                    like + QLatin1Char(')')},
                   {pattern, pattern, pattern}, options);
}
