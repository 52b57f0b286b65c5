#pragma once

#include <functional>

#include "bean/billlist/abs_bill_group.h"
#include "database/bill_dao.h"
#include "ui/bill/list/bill_item_delegate.h"

class BillGroupMonth;
struct ThemeData;

// The header of one month of the reimbursement page: its check box, the
// month with the count (and, except for pending bills, the total) of its
// reimbursable bills, the month's pending or reimbursed total on the right
// and the arrow of its folding. Painted by BaoxiaoListDelegate.
class BaoxiaoMonthGroupWidget {
public:
    static constexpr int kTopGap = 12;
    static constexpr int kHeight = 60;

    static void paint(QPainter* painter, const QRect& card, const BillGroupMonth& group, bool collapsed, bool checked,
                      BXFilterType type, const ThemeData& theme, bool hovered);
    // The check box inside the card.
    static QRect checkBoxRect(const QRect& card);
    // The texts it shows.
    static QString subtitle(const BillGroupMonth& group, BXFilterType type);
    static QString amountText(const BillGroupMonth& group, BXFilterType type);
    static QString amountLabel(BXFilterType type);
};

// The delegate of the reimbursement list: bills as everywhere, months as
// BaoxiaoMonthGroupWidget.
class BaoxiaoListDelegate : public BillItemDelegate {
    Q_OBJECT
public:
    struct State {
        std::function<bool(const AbsBillGroup&)> isCollapsed;
        std::function<bool(const AbsBillGroup&)> isChecked;
        std::function<BXFilterType()> type;
    };
    BaoxiaoListDelegate(QAbstractItemView* view, State state, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The header card inside a month row's item rectangle.
    QRect groupCard(const QRect& itemRect) const;

private:
    State _state;
};
