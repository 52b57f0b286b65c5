/*
 * Keeps its own copy of the cards and serves them as a flat list. New cards arrive through a full
 * model reset, while a single move is announced as a move, so views keep their selection.
 */
#include "ui/card/list/card_list_model.h"

void CardListModel::setCards(const QList<Card>& cards) {
    beginResetModel();
    _cards = cards;
    endResetModel();
}

const Card* CardListModel::cardAt(int row) const {
    // A row of -1, as an invalid index has, gives null. The pointer holds only until the list next
    // changes.
    return row >= 0 && row < _cards.size() ? &_cards[row] : nullptr;
}

int CardListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_cards.size()); }

QVariant CardListModel::data(const QModelIndex& index, int role) const {
    const Card* card = cardAt(index.row());
    if (!card) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        QStringList parts;
        if (card->bank && !card->bank->isEmpty()) parts.append(*card->bank);
        parts.append(Card::getCardName(card->type));
        parts.append(card->cardno.value_or(QString()));
        return parts.join(QLatin1Char(' '));
    }
    return {};
}

bool CardListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                             const QModelIndex& destinationParent, int destinationChild) {
    if (sourceParent.isValid() || destinationParent.isValid() || count != 1) return false;
    if (sourceRow < 0 || sourceRow >= _cards.size() || destinationChild < 0 || destinationChild > _cards.size())
        return false;
    // Both gaps next to the row mean no move.
    if (destinationChild == sourceRow || destinationChild == sourceRow + 1) return false;
    if (!beginMoveRows(QModelIndex(), sourceRow, sourceRow, QModelIndex(), destinationChild)) return false;
    // destinationChild counts before the row is taken out: moving row 1 to 4 becomes move(1, 3),
    // while moving row 3 to 0 stays 0.
    _cards.move(sourceRow, destinationChild > sourceRow ? destinationChild - 1 : destinationChild);
    endMoveRows();
    return true;
}
