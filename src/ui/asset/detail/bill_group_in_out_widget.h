#pragma once

#include <QWidgetAction>
#include <functional>

#include "ui/bill/list/bill_item_delegate.h"

class AbsBillGroup;
class QMenu;
class StatSet;
struct ThemeData;

// The group header of an account's or a card's bill list: the group's title
// (and a card statement's period), the Inflow and Outflow totals of the
// asset in that period, and the arrow that shows whether the group is
// folded. Painted by the delegate; the totals open the summary menu.
class BillGroupInOutWidget {
public:
    static constexpr int kTopGap = 12;
    static constexpr int kHeight = 58;

    // Paints the header into `card` (the card's own rectangle).
    static void paint(QPainter* painter, const QRect& card, const AbsBillGroup& group, bool collapsed,
                      const ThemeData& theme, bool hovered);
    // Where the totals sit inside the card: a tap there opens the menu.
    static QRect figuresRect(const QRect& card, const AbsBillGroup& group);
    // The second line of a statement group; empty for other groups.
    static QString periodText(const AbsBillGroup& group);
};

// The delegate of the detail pages' lists: bills as everywhere, group
// headers as in and out cards. `isCollapsed` tells a group's state.
class BillGroupInOutDelegate : public BillItemDelegate {
    Q_OBJECT
public:
    BillGroupInOutDelegate(QAbstractItemView* view, std::function<bool(const AbsBillGroup&)> isCollapsed,
                           QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The header card inside a group row's item rectangle.
    QRect groupCard(const QRect& itemRect) const;

private:
    std::function<bool(const AbsBillGroup&)> _isCollapsed;
};

// The summary menu of a group's movements: a title, then the inflow rows
// and the outflow rows, each only when above 0, with dividers between.
// Nothing in it can be chosen.
class InOutDetailsWidget {
public:
    // Builds the menu (owned by `parent`) for the sums in the currency sign.
    static QMenu* buildMenu(QWidget* parent, const StatSet& stat, const QString& sign);
    // Opens it under the face rectangle (in `parent`'s coordinates).
    static QMenu* showMenu(QWidget* parent, const QRect& face, const StatSet& stat, const QString& sign);
};

// A divider line inside the summary menu, 16 high.
class InOutPopMenuDivider : public QWidgetAction {
    Q_OBJECT
public:
    InOutPopMenuDivider(const QColor& color, QObject* parent);

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    QColor _color;
};
