#pragma once

#include <QString>

#include "bean/bank.h"
#include "database/base_dao.h"

// The table "bank": the server's list of banks (and other kinds, by
// "type2"), for every user. It has no key: it is listed and replaced whole.
class BankDao : public BaseDao<Bank> {
public:
    QString getTableName() const override { return QStringLiteral("bank"); }
    Ptr parseFromDB(const DbRow& row) const override;

    // The entries whose name or one of the alternative names contains the
    // keyword, taken literally; every entry for the empty text. Stored order.
    List search(const QString& keyword) const;
};
