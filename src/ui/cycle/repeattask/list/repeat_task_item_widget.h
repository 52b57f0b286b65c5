#pragma once

#include <QStyledItemDelegate>

#include "ui/widget/app_icons.h"

class RepeatTask;

// One recurring bill of the list, painted on a card: the type's picture,
// title, remark and status badge; the amount (with its fee or coupon) and
// the run count; a line; the rule with its end and the next run, and the
// bill-records button at the right end. The list's last row holds the tips.
class RepeatTaskItemWidget : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kMargin = 12;
    static constexpr int kCircle = 28;
    // Below the tips: the room of the list page's bottom bar.
    static constexpr int kTipsBottomInset = 60;

    explicit RepeatTaskItemWidget(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The card of a row and, inside it, the bill-records button.
    static QRect cardRect(const QRect& rowRect);
    static QRect recordsButtonRect(const QRect& rowRect);
    // The picture of the task's head line: a transfer's or repayment's
    // glyph, else the category's icon, else the default category picture.
    static AppIcons::Resolved pictureOf(const RepeatTask& task);
    static AppIcons::Resolved glyph(const QString& name);

private:
    void paintTask(QPainter* painter, const QStyleOptionViewItem& option, const RepeatTask& task) const;
    void paintTips(QPainter* painter, const QStyleOptionViewItem& option) const;
};
