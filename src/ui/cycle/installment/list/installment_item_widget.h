#pragma once

#include <QColor>
#include <QDate>
#include <QStyledItemDelegate>
#include <optional>

#include "bean/installment.h"

class QPainter;

// The card of a plan in the installment list, painted for each row: the
// title with the asset and the status badge, the remaining principal,
// interest and repayment, the start and next due day with the periods run,
// and the debt note. The list's last row is the tips text.
class InstallmentItemWidget : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kMargin = 12;   // around the card
    static constexpr int kPadding = 12;  // inside it

    explicit InstallmentItemWidget(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The card's texts.
    // The category's name and the plan's name joined by "-", or the name.
    static QString titleOf(const Installment& plan);
    static QString statusText(int status);
    static QColor statusColor(int status);
    // "Start Date 2024-01-31".
    static QString startLine(const Installment& plan);
    // "Next Execution Date 2024-02-29" for a running plan, else none.
    static std::optional<QString> nextLine(const Installment& plan, const QDateTime& now);
    // "3/12".
    static QString countText(const Installment& plan);
    // Why the plan's debt does not count in full, or none.
    static std::optional<QString> noteText(const Installment& plan);
    // The tips under the list, one a line.
    static QString tipsText();

    // Where the note sits inside a row's rectangle (empty without a note).
    static QRect noteRect(const QRect& itemRect, const Installment& plan);
};
