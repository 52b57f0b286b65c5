#pragma once

#include <QColor>
#include <QList>
#include <QStyledItemDelegate>
#include <optional>

#include "bean/saving_plan.h"

class QPainter;

// The mode tag of a plan: the mode's short name, small and bold, on a
// rounded tint of the hint colour.
class SavingPlanModeWidget {
public:
    static QString nameOf(SavingsMode mode);
    // Paints the tag with its right edge at `right`, centred on `centerY`;
    // the width it took.
    static int paint(QPainter& painter, const QFont& base, int right, int centerY, SavingsMode mode);
};

// The progress bar of a plan: the saved share in the plan's colour, the
// rest faint, 4 pixels apart while both show.
class SavingPlanProgressWidget {
public:
    struct Bars {
        int done = 0;  // weights out of 100
        int left = 0;
    };
    static Bars barsOf(const SavingPlan& plan);
    static void paint(QPainter& painter, const QRectF& rect, const SavingPlan& plan);
};

// The card of a plan in the plan list and on the detail page: icon, name
// and mode tag, dates and remark, the percentage and what is left, the bar,
// and saved against total. Compact cards cut the date line at 2 lines.
class SavingPlanItemWidget : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kPadding = 12;

    explicit SavingPlanItemWidget(bool compact = false, QObject* parent = nullptr);
    // Every cell this size (a grid); an empty size measures each card.
    void setCellSize(QSize size) { _cellSize = size; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Paints the card of the plan into rect (its full height).
    static void paintCard(QPainter& painter, const QRectF& rect, const QFont& base, const SavingPlan& plan,
                          bool compact, bool focused);
    static int cardHeight(const QFont& base, const SavingPlan& plan, int width, bool compact);

    // The texts of the card: "25.00%" and "Left: €750.00" (or "Completed")
    // when something is saved, else none; the date line; saved and total.
    static std::optional<QString> percentText(const SavingPlan& plan);
    static std::optional<QString> statusText(const SavingPlan& plan);
    static std::optional<QString> dateText(const SavingPlan& plan);
    static QString savedText(const SavingPlan& plan);
    static QString totalText(const SavingPlan& plan);
    // The plan's colour, the theme's secondary colour when it has none.
    static QColor colorOf(const SavingPlan& plan);
    // The icon tile: a picture in white on the colour, else the emoji on a
    // faint tint.
    static void paintIcon(QPainter& painter, const QRectF& rect, const SavingPlan& plan, const QFont& base);

private:
    bool _compact;
    QSize _cellSize;
};

// The row of the sort page: icon, name and dates, saved/total over a bar,
// and the drag handle.
class SavingPlanSortWidget : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // "300.00/1,378.00", or the total alone while nothing is saved.
    static QString amountText(const SavingPlan& plan);
};

// One deposit of the schedule grid: a made one tinted in the plan's colour
// (blue 326BEB without one) with a check mark, an open one on the card
// colour; amount and date centred.
class SavingTransactionGridItemWidget : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr QRgb kDefaultColor = 0xFF326BEB;
    static constexpr int kGap = 8;

    explicit SavingTransactionGridItemWidget(std::optional<QColor> color, QObject* parent = nullptr);
    void setColor(std::optional<QColor> color) { _color = color; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    static QColor madeColor(std::optional<QColor> color);

private:
    std::optional<QColor> _color;
};

// The row of a deposit in the list of random and flexible plans.
class SavingTransactionListItemWidget : public QStyledItemDelegate {
    Q_OBJECT
public:
    SavingTransactionListItemWidget(SavingPlan plan, QObject* parent = nullptr);
    void setPlan(SavingPlan plan) { _plan = std::move(plan); }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    SavingPlan _plan;
};
