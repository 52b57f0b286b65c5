#include "database/bank_dao.h"

#include "database/dao_row_reader.h"

BankDao::Ptr BankDao::parseFromDB(const DbRow& row) const { return sharedRecordOf(Bank::fromJson(row)); }

BankDao::List BankDao::search(const QString& keyword) const {
    const QString pattern = QStringLiteral("%") + escapeKeyword(keyword) + QStringLiteral("%");
    const QString like = QStringLiteral(" LIKE ?") + escapeValue();
    QueryOptions options;
    options.whereEquals = false;
    return listAll({QStringLiteral("(name") + like + QStringLiteral(" OR name2") + like + QStringLiteral(" OR name3") +
                    like + QLatin1Char(')')},
                   {pattern, pattern, pattern}, options);
}
