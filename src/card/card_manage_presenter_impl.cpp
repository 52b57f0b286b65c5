/*
 * Loads a user's cards, filters them by type, deletes them and copies their details. _all holds
 * every loaded card; _typeCounts and _shown are derived from it and have to be rebuilt when it
 * changes. A refresh that is not forced shows the table's rows first and goes on to the server if
 * the view is empty or the refresh record has expired. The server's list then passes through
 * _onGetList to the view and through _saveList to the table.
 */
#include "card/card_manage_presenter_impl.h"

#include "account/account_manager.h"
#include "core/database/db_error.h"
#include "core/functions/functions.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "core/network/api/card_api.h"
#include "database/card_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger.h"

namespace {

// One slot shared by all presenters, returned by reference so that setClipboardForTests can fill
// it. While it is empty, onShare uses the ordinary clipboard function.
std::function<void(const QString&)>& cardManageClipboardSlot() {
    static std::function<void(const QString&)> slot;
    return slot;
}

QList<Card> cardManageValues(const CardDao::List& rows) {
    QList<Card> out;
    out.reserve(rows.size());
    for (const CardDao::Ptr& row : rows)
        if (row) out.append(*row);
    return out;
}

}  // namespace

CardManagePresenterImpl::CardManagePresenterImpl(ICardManageView* view) : _view(view) {}

CardManagePresenterImpl::~CardManagePresenterImpl() { *_alive = false; }

// Goes together with _getQueryArgs: one names the column, the other gives its value. Reading and
// replacing share the pair, so they cover the same rows.
QStringList CardManagePresenterImpl::_getQueryWheres() { return {QStringLiteral("userid")}; }

SqlArgs CardManagePresenterImpl::_getQueryArgs() { return {SqlValue(AccountManager::instance().getLoginUserId())}; }

// Asks the view while there is one, otherwise falls back to the filtered list.
bool CardManagePresenterImpl::viewEmpty() { return _view ? _view->isEmptyList() : _shown.isEmpty(); }

QCoro::Task<> CardManagePresenterImpl::_doRefresh(bool force) {
    const std::shared_ptr<bool> alive = _alive;
    if (!force) {
        // Stays empty when the table cannot be read; the refresh then goes on as with an empty
        // cache instead of failing.
        QList<Card> local;
        try {
            QueryOptions order;
            order.orderCols = {OrderByCol{QStringLiteral("sort"), true}, OrderByCol{QStringLiteral("createtime"), false}};
            local = cardManageValues(CardDao().listAll(_getQueryWheres(), _getQueryArgs(), order));
        } catch (const DbError& error) {
            logger::loge(QStringLiteral("CardManagePresenterImpl: the local cards cannot be read: ") +
                         QString::fromUtf8(error.what()));
        }
        logger::logd(QStringLiteral("card list: %1 cached").arg(local.size()));
        _onGetList(&local, false);
        // An empty view asks the server even while the record is fresh; otherwise the cached cards
        // do until the record expires.
        if (!viewEmpty() && !functions::isExpired(QString::fromLatin1(kRefreshKey), kRefreshLifetimeMs)) co_return;
    }
    const AccountManager& account = AccountManager::instance();
    if (!account.isLogin()) {
        // A forced refresh still ends the spinner that started it.
        if (force && _view) _view->onGetList(true);
        co_return;
    }
    logger::logd(QStringLiteral("card list: asking the server"));
    const APIResult result = co_await CardAPI().list(account.getLoginUserId());
    if (!*alive) co_return;
    const QList<Card>* cards = result.isSuccess() ? result.dataAs<QList<Card>>() : nullptr;
    if (!cards) {
        // The failure is reported without a new list, so the cached cards stay on screen and the
        // spinner ends.
        if (_view) _view->onGetList(true);
        co_return;
    }
    logger::logd(QStringLiteral("card list: %1 from the server").arg(cards->size()));
    const QList<Card> fetched = *cards;
    // Shown before storing, so the user sees the cards even if the table refuses them.
    _onGetList(&fetched, true);
    _saveList(fetched);
}

void CardManagePresenterImpl::_onGetList(const QList<Card>* cards, bool fromServer) {
    // A null list keeps the cards held so far and just rebuilds what is derived from them.
    if (cards) _all = *cards;
    _filterTypes();
    _filterList();
    if (_view) _view->onGetList(fromServer);
}

bool CardManagePresenterImpl::_saveList(const QList<Card>& cards) {
    CardDao::List rows;
    rows.reserve(cards.size());
    for (const Card& card : cards) rows.append(std::make_shared<Card>(card));
    try {
        // Only the user's rows are replaced; another profile's stay.
        CardDao().replaceAll(_getQueryWheres(), _getQueryArgs(), rows);
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("CardManagePresenterImpl: the card list cannot be stored: ") +
                     QString::fromUtf8(error.what()));
        return false;
    }
    // Reached only when the rows were stored, so after a failed write the next refresh asks the
    // server again.
    functions::recordExpire(QString::fromLatin1(kRefreshKey));
    return true;
}

void CardManagePresenterImpl::_filterTypes() {
    _typeCounts.clear();
    if (_all.isEmpty()) return;
    // The first entry counts all cards, then one follows for each type in order of first
    // appearance: cards of types 1, 2, 1 give a total of 3, then type 1 with 2 and type 2 with 1.
    _typeCounts.append({kAllTypes, int(_all.size())});
    for (const Card& card : _all) {
        bool found = false;
        for (QPair<int, int>& entry : _typeCounts) {
            // The second test keeps the leading entry out of the search, so its count stays the
            // size of the whole list.
            if (entry.first == card.type && entry.first != kAllTypes) {
                ++entry.second;
                found = true;
                break;
            }
        }
        if (!found) _typeCounts.append({card.type, 1});
    }
}

void CardManagePresenterImpl::_filterList() {
    if (_selectedType == kAllTypes) {
        _shown = _all;
        return;
    }
    _shown.clear();
    for (const Card& card : _all)
        if (card.type == _selectedType) _shown.append(card);
}

void CardManagePresenterImpl::changeType(int type) {
    _selectedType = type;
    // The view is not told, so the caller has to redraw after changing the type.
    _filterList();
}

QCoro::Task<bool> CardManagePresenterImpl::deleteCard(Card card) {
    const std::shared_ptr<bool> alive = _alive;
    const APIResult result = co_await CardAPI().remove(AccountManager::instance().getLoginUserId(), card.id);
    // The server goes first: if it refuses, the table and both lists are left untouched.
    if (!result.isSuccess()) co_return false;
    try {
        CardDao().deleteById(SqlValue(card.id));
    } catch (const DbError& error) {
        // A failed local delete does not undo the server's, so the card still leaves the lists.
        // Its row stays until a later refresh replaces the user's rows.
        logger::loge(QStringLiteral("CardManagePresenterImpl: the deleted card stays in the table: ") +
                     QString::fromUtf8(error.what()));
    }
    if (!*alive) co_return true;
    // card is a by-value parameter and lives in the coroutine, so the reference held by the lambda
    // stays valid after the wait.
    const auto sameCard = [&card](const Card& other) { return other.id == card.id; };
    _all.removeIf(sameCard);
    _shown.removeIf(sameCard);
    // Deleting the last card of the selected type returns to all types: with one card of type 2
    // and three of type 1, the list then shows the three.
    if (_shown.isEmpty()) {
        _selectedType = kAllTypes;
        _shown = _all;
    }
    _filterTypes();
    if (_view) _view->onDelete();
    co_return true;
}

QString CardManagePresenterImpl::shareText(const Card& card, bool onlyNumber) {
    QString number = card.cardno.value_or(QString());
    // "1234 5678" becomes "12345678", in the number alone and in the full text.
    number.remove(QLatin1Char(' '));
    if (onlyNumber) return number;
    const S& s = S::current();
    QString text = s.card_no() + QStringLiteral(": ") + number;
    const auto line = [&text](const QString& label, const std::optional<QString>& value) {
        // A missing or empty value leaves out its whole line, label included.
        if (value && !value->isEmpty()) text += QStringLiteral("\r\n") + label + QStringLiteral(": ") + *value;
    };
    line(s.common_bank(), card.bank);
    line(s.card_holder(), card.owner);
    line(s.remark(), card.remark);
    return text;
}

void CardManagePresenterImpl::onShare(const Card& card, bool onlyNumber) {
    const QString text = shareText(card, onlyNumber);
    if (const auto& clipboard = cardManageClipboardSlot()) {
        clipboard(text);
        functions::toast(S::current().common_copied());
        return;
    }
    functions::copyToClipboard(text, S::current().common_copied());
}

void CardManagePresenterImpl::setClipboardForTests(std::function<void(const QString&)> clipboard) {
    cardManageClipboardSlot() = std::move(clipboard);
}

bool CardManagePresenterImpl::needSortGuide(qsizetype shownCount) {
    // With fewer than two cards there is nothing to sort. The guide keeps being due until
    // confirmSortGuide stores the flag for this user.
    return shownCount > 1 && !KV::getUserBool(QString::fromLatin1(kSortGuideKey), false);
}

void CardManagePresenterImpl::confirmSortGuide() { KV::saveUserBool(QString::fromLatin1(kSortGuideKey), true); }
