#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

#include "bean/budget_set_v2.h"
#include "ui/home/budget/budget_table_cell.h"

class QTableView;

// The rows of the budget category table as cells: a header row, one row
// per category budget of the set (the total budget left out), and the
// total row when the set has a total budget.
class BudgetCategoryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 5;
    using RowTap = std::function<void(const UserBudget&)>;

    explicit BudgetCategoryTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    // The rows of a set; `onTapRow` runs for a tap on a category row.
    static QList<QList<BudgetTableCell>> buildRows(const BudgetSetV2& set, const RowTap& onTapRow);

    void setRows(QList<QList<BudgetTableCell>> rows);
    const QList<QList<BudgetTableCell>>& rows() const { return _rows; }
    const BudgetTableCell* cell(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<QList<BudgetTableCell>> _rows;
};

// The category budgets of the home budget set as a table of five columns:
// category, bill count, limit, spent, left. Reads the shared budget set
// only and rebuilds on each change; nothing while there are no budgets. A
// tap (or Enter) on a category row lists the category's bills of the home
// period.
class BudgetCategoryListTableWidget : public QWidget {
    Q_OBJECT
public:
    explicit BudgetCategoryListTableWidget(QWidget* parent = nullptr);
    ~BudgetCategoryListTableWidget() override;

    BudgetCategoryTableModel* model() const { return _model; }
    QTableView* view() const { return _view; }
    // Runs the cell's tap action, as a click on it does.
    void tapCell(int row, int column);

    // Opens the bills of the budget's category for the home period; nothing
    // for a budget without category.
    void _onTabRow(const UserBudget& budget);

private:
    void _rebuild();
    void _fitHeight();

    BudgetCategoryTableModel* _model = nullptr;
    QTableView* _view = nullptr;
    int _listener = 0;
};
