/*
 * Stores the currency list while carrying over the user's own choices, and finds currencies by
 * choice or keyword.
 */
#include "database/currency_dao.h"

#include "core/database/sqlite_transaction.h"
#include "database/dao_row_reader.h"

CurrencyDao::Ptr CurrencyDao::parseFromDB(const DbRow& row) const { return sharedRecordOf(Currency::fromJson(row)); }

void CurrencyDao::saveAll(const List& currencies) const {
    // Opened before the lookups, so the choices read and the rows written belong to one
    // transaction.
    SqliteTransaction transaction(database());
    List kept;
    kept.reserve(currencies.size());
    for (const Ptr& currency : currencies) {
        if (!currency) continue;
        // Works on a copy, so the caller's list keeps the values it came with.
        auto copy = std::make_shared<Currency>(*currency);
        if (const Ptr stored = findById(copy->symbol)) {
            // A stored -1 wins over an incoming 1; any other stored value, such as 0, gives way to
            // the incoming one.
            if (stored->iscommon == 1 || stored->iscommon == -1) copy->iscommon = stored->iscommon;
        }
        kept.append(std::move(copy));
    }
    // Must name the base class, as the one-argument saveAll here hides its overload.
    BaseDao<Currency>::saveAll(kept, false);
    transaction.commit();
}

CurrencyDao::List CurrencyDao::listSelected() const { return listAll({QStringLiteral("iscommon")}, {1}); }

CurrencyDao::List CurrencyDao::search(const QString& keyword) const {
    const QString pattern = QStringLiteral("%") + escapeKeyword(keyword) + QStringLiteral("%");
    QueryOptions options;
    options.whereEquals = false;
    return listAll({QStringLiteral("(symbol LIKE ?") + escapeValue() + QStringLiteral(" OR name LIKE ?") + escapeValue() +
                    QLatin1Char(')')},
                   {pattern, pattern}, options);
}
