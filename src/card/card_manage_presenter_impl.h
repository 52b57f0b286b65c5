#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "bean/card.h"
#include "card/card_manage_contract.h"
#include "core/database/sql_value.h"

// The user's card list: read from the local table, fetched from the server
// when the table is empty, when forced, or when the last fetch is older than
// two hours (the server's list then replaces the user's rows only); the
// type filter with its counts; deleting; and the texts copied from a card.
class CardManagePresenterImpl {
public:
    static constexpr const char* kRefreshKey = "last_refresh_cardlist";
    static constexpr qint64 kRefreshLifetimeMs = 7200000;
    static constexpr const char* kSortGuideKey = "show_user_card_sort_guide2";
    // The type key of all cards.
    static constexpr int kAllTypes = -1;

    explicit CardManagePresenterImpl(ICardManageView* view = nullptr);
    ~CardManagePresenterImpl();

    // Forgets the view; replies arriving later are dropped.
    void detachView() { _view = nullptr; }

    // The local list, then the server when the rule above asks for it.
    QCoro::Task<> refreshAuto() { return _doRefresh(false); }
    // The server's list whatever the table holds.
    QCoro::Task<> refreshByUser() { return _doRefresh(true); }
    // Shows the cards of one type (kAllTypes for all).
    void changeType(int type);
    // Deletes the card on the server and then here; false (nothing changed)
    // when the server refused.
    QCoro::Task<bool> deleteCard(Card card);

    const QList<Card>& allCards() const { return _all; }
    const QList<Card>& shownCards() const { return _shown; }
    // (type, count): all cards first, then each type in the order of its
    // first card; empty without cards.
    const QList<QPair<int, int>>& typeCounts() const { return _typeCounts; }
    int selectedType() const { return _selectedType; }
    // Chips are shown for two types or more.
    bool showTypeChips() const { return _typeCounts.size() > 2; }

    // The text a copy puts on the clipboard: the number without spaces, or
    // with `onlyNumber` false the labelled number, bank, holder and remark
    // (those present), one a line, joined by CR LF.
    static QString shareText(const Card& card, bool onlyNumber);
    // Copies the share text and shows "Copied".
    static void onShare(const Card& card, bool onlyNumber);
    // Where copies go (tests); none restores the system clipboard.
    static void setClipboardForTests(std::function<void(const QString&)> clipboard);

    // Whether the sort guide is due for this many shown cards.
    static bool needSortGuide(qsizetype shownCount);
    // The guide was confirmed: it is not shown again.
    static void confirmSortGuide();

private:
    QCoro::Task<> _doRefresh(bool force);
    void _onGetList(const QList<Card>* cards, bool fromServer);
    static bool _saveList(const QList<Card>& cards);
    void _filterTypes();
    void _filterList();
    static QStringList _getQueryWheres();
    static SqlArgs _getQueryArgs();
    bool viewEmpty();

    ICardManageView* _view;
    QList<Card> _all;
    QList<Card> _shown;
    QList<QPair<int, int>> _typeCounts;
    int _selectedType = kAllTypes;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
