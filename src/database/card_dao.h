#pragma once

#include "bean/card.h"
#include "database/base_dao.h"

// The table "user_card": the user's list of cards.
class CardDao : public BaseDao<Card> {
public:
    QString getTableName() const override { return QStringLiteral("user_card"); }
    Ptr parseFromDB(const DbRow& row) const override;

    // Each card's sort becomes its position in the list (0, 1, 2 ...); the
    // list is saved in one transaction.
    void reOrder(const List& cards) const;
};
