/*
 * Reads cards from rows and renumbers them in list order, in the caller's objects too.
 */
#include "database/card_dao.h"

#include "database/dao_row_reader.h"

CardDao::Ptr CardDao::parseFromDB(const DbRow& row) const { return sharedRecordOf(Card::fromJson(row)); }

void CardDao::reOrder(const List& cards) const {
    int position = 0;
    SqlArgs keys;
    for (const Ptr& card : cards) {
        // A null takes no number, so positions have no gaps.
        if (!card) continue;
        card->sort = position++;
        keys.append(card->id);
    }
    writeSortOrder(keys);
}
