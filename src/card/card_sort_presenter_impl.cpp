/*
 * Keeps a working copy of the user's cards that is reordered in memory and written out in one go.
 * loadList fills the copy, move changes it and sets the flag that save requires, and save sends
 * the ids to the server before storing the same order locally. While a save waits for the answer,
 * moves and further saves are refused.
 */
#include "card/card_sort_presenter_impl.h"

#include "account/account_manager.h"
#include "core/database/db_error.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/network/api/card_api.h"
#include "database/card_dao.h"
#include "utils/logger.h"

CardSortPresenterImpl::CardSortPresenterImpl() = default;

// A save may still be waiting when the presenter goes; its coroutine shares this flag and then
// reads false from it.
CardSortPresenterImpl::~CardSortPresenterImpl() { *_alive = false; }

void CardSortPresenterImpl::loadList() {
    // Emptied before the read, so a failed read leaves no cards rather than the earlier ones.
    _cards.clear();
    try {
        QueryOptions order;
        // The createtime only decides between cards whose sort is equal.
        order.orderCols = {OrderByCol{QStringLiteral("sort"), true}, OrderByCol{QStringLiteral("createtime"), false}};
        for (const CardDao::Ptr& row : CardDao().listAll({QStringLiteral("userid")},
                                                         {SqlValue(AccountManager::instance().getLoginUserId())}, order))
            if (row) _cards.append(*row);
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("CardSortPresenterImpl: the cards cannot be read: ") + QString::fromUtf8(error.what()));
    }
}

bool CardSortPresenterImpl::move(int from, int to) {
    if (_saving || from < 0 || from >= _cards.size() || to < 0 || to >= _cards.size() || from == to) return false;
    // `to` is the index the card ends up at: moving 0 to 2 turns A B C D into B C A D.
    _cards.move(from, to);
    _changed = true;
    return true;
}

QCoro::Task<bool> CardSortPresenterImpl::save() {
    if (_saving || !_changed) co_return false;
    const std::shared_ptr<bool> alive = _alive;
    _saving = true;
    // A copy of its own lets the coroutine store exactly the cards whose ids it sent, even if the
    // presenter is gone by then.
    const QList<Card> cards = _cards;
    QList<qint64> ids;
    ids.reserve(cards.size());
    for (const Card& card : cards) ids.append(card.id);
    const APIResult result = co_await CardAPI().reorder(AccountManager::instance().getLoginUserId(), ids);
    // Whatever the server answered (a refusal was shown by the request
    // frame), the new order is kept here until the server's list is read
    // again, and the page closes.
    CardDao::List rows;
    rows.reserve(cards.size());
    for (const Card& card : cards) rows.append(std::make_shared<Card>(card));
    bool stored = false;
    try {
        CardDao().reOrder(rows);
        stored = true;
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("CardSortPresenterImpl: the order cannot be stored: ") + QString::fromUtf8(error.what()));
    }
    if (*alive) {
        _saving = false;
        // After a refusal the flag stays set, so another save can send the order again although it
        // is already stored here.
        if (result.isSuccess()) _changed = false;
        if (stored)
            for (int i = 0; i < _cards.size(); ++i) _cards[i].sort = i;
    }
    // Sent outside the check above, because the table has changed whether or not the presenter
    // still exists.
    if (stored) eventBus().sendEvent(EventNames::cardSubmit);
    co_return stored;
}
