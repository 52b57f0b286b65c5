#pragma once

#include <QStyledItemDelegate>

#include "bean/card.h"

// One card of a list, painted on a rounded tile in the card colour: the
// bank (when there is one), the type, holder and remark on one line, and
// the number in full at size 20. In sort mode the drag handle stands at the
// right end and the dragged card rises. A gap of 12 follows every tile.
class CardItemWidget : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kGap = 12;

    explicit CardItemWidget(bool sortMode = false, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The second line: the type name, holder and remark joined by spaces.
    static QString subtitleOf(const Card& card);

private:
    bool _sortMode;
};
