#pragma once

#include <QString>

#include "bean/currency.h"
#include "database/base_dao.h"

// The table "currency3" of currencies, keyed by "symbol".
class CurrencyDao : public BaseDao<Currency> {
public:
    QString getTableName() const override { return QStringLiteral("currency3"); }
    QString getPKName() const override { return QStringLiteral("symbol"); }
    Ptr parseFromDB(const DbRow& row) const override;

    // Saves a server list in one transaction, keeping the user's choice: a
    // stored currency chosen (1) or removed (-1) by the user keeps that
    // value whatever the list says. Null items are skipped; nothing is
    // cleared.
    void saveAll(const List& currencies) const;
    // The currencies chosen as commonly used, in stored order.
    List listSelected() const;
    // The currencies whose symbol or name contains the keyword, taken
    // literally; stored order.
    List search(const QString& keyword) const;
};
