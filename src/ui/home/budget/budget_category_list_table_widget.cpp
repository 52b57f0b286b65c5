/*
 * Turns the shared budget set into a grid of text cells and shows it in a table view without
 * scroll bars. A provider change or a theme change runs _rebuild(), which has buildRows() make all
 * rows anew, hands them to the model in one reset and fits the view's height to them. Each
 * category cell carries its own tap action, so a click goes from the view through tapCell() to the
 * cell and on to _onTabRow() with that row's budget.
 */
#include "ui/home/budget/budget_category_list_table_widget.h"

#include <QFont>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include "bean/book.h"
#include "bean/category.h"
#include "book/book_manager.h"
#include "home/home_budget_data_provider.h"
#include "home/home_budget_figures.h"
#include "home/home_time_provider.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/bill/list/bill_list_by_category_sheet.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/decimal.h"

QList<QList<BudgetTableCell>> BudgetCategoryTableModel::buildRows(const BudgetSetV2& set, const RowTap& onTapRow) {
    QList<QList<BudgetTableCell>> rows;
    if (!set.hasSet()) return rows;
    const S& s = S::current();
    const ThemeData& t = base::theme();
    const QColor spend = base::getBillColor(0, t.isDark, t.textMain);
    rows.append({{s.category(), true}, {s.bill_count(), true}, {s.budget_manage_title_short(), true}, {s.spend_real(), true},
                 {s.common_money_left(), true}});
    for (const UserBudget& b : set.budgets) {
        if (b.isTotal()) continue;
        const double left = b.money - b.used;
        std::function<void()> tap;
        // The action holds copies of the callback and the budget, so it still works after the
        // provider has replaced the set. Without a callback it stays empty, which tapCell() checks
        // for.
        if (onTapRow) tap = [onTapRow, b] { onTapRow(b); };
        const QString name = b.category && b.category->name ? *b.category->name : QStringLiteral("-");
        QList<BudgetTableCell> row{{name}, {QString::number(b.count)}, {budgetMoneyText(b.money)}, {budgetMoneyText(b.used)},
                                   {budgetMoneyText(left)}};
        // Nothing left already counts as used up: a limit of 100 with 100 spent leaves 0 and gets
        // the spending colour, while 99.5 spent leaves 0.5 and keeps the normal text colour.
        if (left <= 0) row[4].color = spend;
        for (BudgetTableCell& c : row) c.onTap = tap;
        rows.append(row);
    }
    // The total takes its spent amount from getHasUsed() and not from the used field as the rows
    // above do. Its cells get no tap action, so a click on this row does nothing.
    if (const UserBudget* total = set.getFullBudget()) {
        const double used = total->getHasUsed();
        const double left = Decimal::sub(total->money, used);
        QList<BudgetTableCell> row{{s.budget_total(), true}, {QString::number(total->count), true},
                                   {budgetMoneyText(total->money), true}, {budgetMoneyText(used), true},
                                   {budgetMoneyText(left), true}};
        if (left <= 0) row[4].color = spend;
        rows.append(row);
    }
    return rows;
}

// Swaps all rows within a model reset. A pointer obtained from cell() must not be kept across this
// call.
void BudgetCategoryTableModel::setRows(QList<QList<BudgetTableCell>> rows) {
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

const BudgetTableCell* BudgetCategoryTableModel::cell(const QModelIndex& index) const {
    // isValid() already rules out negative positions, so only the upper bounds are left to test.
    // The column is checked against the row's own length, because nothing forces a row given to
    // setRows() to have kColumns cells.
    if (!index.isValid() || index.row() >= _rows.size() || index.column() >= _rows.at(index.row()).size()) return nullptr;
    return &_rows.at(index.row()).at(index.column());
}

// Cells have no children in a table, so both counts are 0 for a valid parent. The column count
// stays at 5 even when there are no rows.
int BudgetCategoryTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_rows.size()); }
int BudgetCategoryTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant BudgetCategoryTableModel::data(const QModelIndex& index, int role) const {
    const BudgetTableCell* c = cell(index);
    if (!c) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return c->text;
    case Qt::TextAlignmentRole: return int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole: {
        QFont f;
        f.setPixelSize(12);
        if (c->bold) f.setWeight(QFont::Bold);
        return f;
    }
    case Qt::ForegroundRole: return c->color.value_or(base::theme().textMain);
    default: return {};
    }
}

BudgetCategoryListTableWidget::BudgetCategoryListTableWidget(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _model = new BudgetCategoryTableModel(this);
    _view = new QTableView(this);
    // The style sheet below selects by this name. Changing it in one place only would lose the
    // grid, border and padding styles.
    _view->setObjectName(QStringLiteral("budgetCategoryTable"));
    _view->setModel(_model);
    _view->horizontalHeader()->hide();
    _view->verticalHeader()->hide();
    _view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    _view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    _view->verticalHeader()->setDefaultSectionSize(32);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view->setSelectionMode(QAbstractItemView::NoSelection);
    _view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _view->setShowGrid(true);
    _view->setFrameShape(QFrame::NoFrame);
    _view->setWordWrap(false);
    _view->setTextElideMode(Qt::ElideRight);
    column->addWidget(_view);
    connect(_view, &QTableView::clicked, this, [this](const QModelIndex& i) { tapCell(i.row(), i.column()); });
    connect(_view, &QTableView::activated, this, [this](const QModelIndex& i) { tapCell(i.row(), i.column()); });
    base::followTheme(this, [this] {
        const ThemeData& t = base::theme();
        _view->setStyleSheet(QStringLiteral("QTableView#budgetCategoryTable { background: transparent; gridline-color: %1;"
                                            " border: 1px solid %1; color: %2; }"
                                            " QTableView#budgetCategoryTable::item { padding: 0 8px; }")
                                 .arg(t.dividerColor.name(QColor::HexArgb), t.textMain.name()));
        // The spending colour is stored in the cells when they are built, so a new theme needs new
        // rows and not just a repaint.
        _rebuild();
    });
    _listener = homeBudgetDataProvider().addListener([this] { _rebuild(); });
}

BudgetCategoryListTableWidget::~BudgetCategoryListTableWidget() {
    homeBudgetDataProvider().removeListener(_listener);
    homeBudgetDataProvider().dropWhenUnwatched();
}

void BudgetCategoryListTableWidget::_rebuild() {
    const std::shared_ptr<const BudgetSetV2>& set = homeBudgetDataProvider().value();
    if (!set || !set->hasSet()) {
        _model->setRows({});
        setVisible(false);
        return;
    }
    _model->setRows(BudgetCategoryTableModel::buildRows(*set, [this](const UserBudget& b) { _onTabRow(b); }));
    _fitHeight();
    setVisible(true);
}

void BudgetCategoryListTableWidget::_fitHeight() {
    const int rows = _model->rowCount();
    // With scroll bars off, the view has to be tall enough for all rows. The 2 extra pixels cover
    // the 1 pixel border at the top and bottom: 4 rows of 32 give 4 * 32 + 2 = 130.
    _view->setFixedHeight(rows * _view->verticalHeader()->defaultSectionSize() + 2);
}

void BudgetCategoryListTableWidget::tapCell(int row, int column) {
    // A position outside the table gives an invalid index and so a null cell, which makes the tap
    // do nothing.
    const BudgetTableCell* c = _model->cell(_model->index(row, column));
    if (c && c->onTap) c->onTap();
}

void BudgetCategoryListTableWidget::_onTabRow(const UserBudget& budget) {
    if (!budget.category) return;
    const Category& category = *budget.category;
    // Both fields must agree: a category of level 1 whose parentId is 3 is passed on as not first
    // level.
    const bool firstLevel = category.level == 1 && category.parentId == -1;
    const QString title = category.name ? *category.name : S::current().bill_list_title();
    BillListByCategorySheet::show(this, category, firstLevel, homeTimeProvider().value(), title);
}
