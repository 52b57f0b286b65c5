#pragma once

#include <QAbstractListModel>
#include <QLabel>
#include <QList>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>

#include "bean/budget_set_v2.h"
#include "bean/filter/date_filter.h"
#include "budget/budget_display.h"
#include "ui/widget/zt_tap_surface.h"

class QPainter;

// The ring of a budget's use: the part left (or, once passed, all of it in
// the spending colour) over a faint track, with "Left" / "Exceeded" and the
// amount inside.
class BudgetCircleProgressWidget : public QWidget {
    Q_OBJECT
public:
    BudgetCircleProgressWidget(double used, double limit, int size, int lineWidth, QWidget* parent = nullptr);
    void setValues(double used, double limit);
    const budget_display::Ring& ring() const { return _ring; }
    // Paints the ring into the square box (the delegates' rows use it too).
    static void paintRing(QPainter& painter, const QRectF& box, const budget_display::Ring& ring, double lineWidth);
    QSize sizeHint() const override { return QSize(_size, _size); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    budget_display::Ring _ring;
    int _size;
    int _lineWidth;
};

// A card title: the body size plus 1, bold.
class BudgetTitleWidget : public QLabel {
    Q_OBJECT
public:
    explicit BudgetTitleWidget(const QString& text, QWidget* parent = nullptr);
};

// The total-budget card: the title, the custom-month dates, the summary,
// the amount left out of budgets (its info opens those bills) and the ring.
// A tap (or Enter) runs onTap.
class FullBudgetWidget : public ZTTapSurface {
    Q_OBJECT
public:
    FullBudgetWidget(std::function<void()> onTap, std::function<void()> onFlagTap, QWidget* parent = nullptr);
    void setData(const BudgetSetV2& set, const DateFilter& period);

    QLabel* summaryLabel() const { return _summary; }
    QLabel* dateLabel() const { return _date; }
    QWidget* flagRow() const { return _flagRow; }
    BudgetCircleProgressWidget* progress() const { return _ring; }

private:
    QLabel* _date;
    QLabel* _summary;
    QWidget* _flagRow;
    QLabel* _flag;
    BudgetCircleProgressWidget* _ring;
};

// The rows of the category budgets (every budget of the set after the total).
class BudgetCategoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setBudgets(const QList<UserBudget>& budgets);
    const UserBudget& budgetAt(int row) const { return _budgets.at(row); }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_budgets.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<UserBudget> _budgets;
};

// One category budget row: icon and name (a sub-category indented), the
// limit with the bill count, the ring; the hovered or current row shows
// its "Edit" and "Delete" actions in place of the ring, as a swipe would
// reveal them.
class BudgetCategoryWidget : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 72;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where the two actions sit in a row, from the row width.
    static QRect editRect(const QRect& row);
    static QRect deleteRect(const QRect& row);
    static double actionExtentRatio(int windowWidth);
};

// The list of category budget rows: as high as its rows (the page scrolls),
// a click opens the row's bills, its action cells edit or delete; Enter
// edits, Delete deletes, Space opens the bills; a context menu offers all
// three.
class BudgetCategoryListView : public QListView {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const UserBudget&)> onTap;
        std::function<void(const UserBudget&)> onEdit;
        std::function<void(const UserBudget&)> onDelete;
    };
    BudgetCategoryListView(Actions actions, QWidget* parent = nullptr);
    void setBudgets(const QList<UserBudget>& budgets);
    BudgetCategoryModel* budgetModel() const { return _model; }
    int hoveredRow() const { return _hovered; }
    // A row across the whole width, whatever width the items were laid out at.
    QRect rowRect(const QModelIndex& index) const;
    QSize sizeHint() const override;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    Actions _actions;
    BudgetCategoryModel* _model;
    int _hovered = -1;
};
