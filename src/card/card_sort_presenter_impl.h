#pragma once

#include <QList>
#include <memory>

#include <qcoro/qcorotask.h>

#include "bean/card.h"

// The order of the cards while the user sorts them: moves mark the order
// changed; saving sends the ids in order to the server and, whatever it
// answers, stores each card's position as its sort value and posts
// "card.submit" (the server's list replaces the order when it is read
// again).
class CardSortPresenterImpl {
public:
    CardSortPresenterImpl();
    ~CardSortPresenterImpl();

    // Reads the user's cards in their order.
    void loadList();
    const QList<Card>& cards() const { return _cards; }
    bool changed() const { return _changed; }
    bool saving() const { return _saving; }

    // Moves the card at `from` to `to`; false (nothing changes) for a
    // position outside the list, no move, or while saving.
    bool move(int from, int to);
    // True when the local table took the order (the page then closes),
    // whatever the server answered.
    QCoro::Task<bool> save();

private:
    QList<Card> _cards;
    bool _changed = false;
    bool _saving = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
