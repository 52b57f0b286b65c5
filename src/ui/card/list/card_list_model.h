#pragma once

#include <QAbstractListModel>
#include <QList>

#include "bean/card.h"

// The cards of a list, one row each; rows can be moved one at a time (the
// sort page's drag).
class CardListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setCards(const QList<Card>& cards);
    const QList<Card>& cards() const { return _cards; }
    const Card* cardAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;

private:
    QList<Card> _cards;
};
