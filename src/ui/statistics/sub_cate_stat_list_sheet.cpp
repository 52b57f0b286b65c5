/*
 * A sheet lists the parts that make up one category's amount, largest first. The static
 * buildRows() prepares the rows before the base sheet is constructed, the model holds them, and
 * the delegate lets each row paint itself. An activated row is passed on to its own tap().
 */
#include "ui/statistics/sub_cate_stat_list_sheet.h"

#include <QListView>
#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "generated/l10n/s.h"
#include "ui/base/app_pages.h"

QVariant SubCateStatListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        // The delegate does not draw this text; it serves readers of the model such as
        // accessibility tools.
        const CategoryStatWidget& r = _rows.at(index.row());
        return r.stat.title() + r.percentText() + QLatin1Char(' ') + r.amountText();
    }
    return {};
}

void SubCateStatListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    // The rows are reached through the concrete model, so behind a proxy model the cast would give
    // null and nothing would be drawn.
    const auto* model = qobject_cast<const SubCateStatListModel*>(index.model());
    if (!model || index.row() >= model->rows().size()) return;
    // The callback may run after this paint is over, when the view could be gone, hence the
    // QPointer.
    QPointer<QWidget> view(const_cast<QWidget*>(option.widget));
    model->rows().at(index.row()).paint(*painter, option.rect, option, false, [view] {
        if (view) view->update();
    });
}

QSize SubCateStatListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), CategoryStatWidget::kHeight);
}

namespace {
// The title and the one action, "Statistics": the drill-down of the
// parent category.
ModelListSheetOptions subCateStatListSheetOptions(const CategoryStat& parentStat) {
    ModelListSheetOptions options;
    options.title = SubCateStatListSheet::titleOf(parentStat);
    // Without a category there is nothing to open, so the sheet gets no action.
    if (parentStat.cateName) {
        ActionItem stat;
        stat.text = S::current().stat_title();
        options.actions.append(stat);
        // The category is copied, as parentStat is a reference that need not live as long as the
        // sheet.
        options.onAction = [category = *parentStat.cateName](QWidget* sheet, int) {
            app_pages::openSingleStat(sheet, category);
        };
    }
    return options;
}
}  // namespace

SubCateStatListSheet::SubCateStatListSheet(const CategoryStat& parentStat, int colorOffset,
                                           CategoryStatWidget::OnTap callback, std::optional<CurrencyFilter> currency,
                                           QWidget* parent)
    : ModelListSheet(subCateStatListSheetOptions(parentStat),
                     new SubCateStatListModel(buildRows(parentStat, colorOffset, callback, currency)),
                     new SubCateStatListDelegate, parent) {
    setObjectName(QStringLiteral("SubCateStatListSheet"));
    // The model was created inside the base constructor call, so it is fetched back from the view
    // here and then made a child of the sheet, which deletes it.
    _model = qobject_cast<SubCateStatListModel*>(listView()->model());
    _model->setParent(this);
}

QString SubCateStatListSheet::titleOf(const CategoryStat& parentStat) {
    return S::current().stat_sub_category_title(parentStat.title());
}

// A category's own amount wins over getValue(): a parent with getValue() 100 and selfValue 30 is
// listed at 30.
double SubCateStatListSheet::rowAmount(const CategoryStat& stat) {
    return stat.selfValue > 0 ? stat.selfValue : stat.getValue();
}

QList<CategoryStatWidget> SubCateStatListSheet::buildRows(const CategoryStat& parentStat, int colorOffset,
                                                          const CategoryStatWidget::OnTap& callback,
                                                          const std::optional<CurrencyFilter>& currency) {
    QList<CategoryStat> stats;
    // The parent joins its own list when it has an amount outside its subcategories.
    if (parentStat.selfValue > 0) stats.append(parentStat);
    if (parentStat.subList) stats += *parentStat.subList;
    // Equal amounts keep their order, with the parent first. A parent's own 30 with subcategories
    // of 50 and 30 gives 50, the parent's 30, then the other 30.
    std::stable_sort(stats.begin(), stats.end(),
                     [](const CategoryStat& a, const CategoryStat& b) { return rowAmount(a) > rowAmount(b); });
    const int type = parentStat.cateName ? parentStat.cateName->type : 0;
    const double total = parentStat.getValue();
    QList<CategoryStatWidget> rows;
    rows.reserve(stats.size());
    for (int i = 0; i < stats.size(); ++i) {
        CategoryStatWidget row;
        row.stat = stats.at(i);
        row.type = type;
        row.value = rowAmount(row.stat);
        row.total = total;
        // Numbered after sorting, so with a colorOffset of 2 the largest row gets index 2 and the
        // next one 3.
        row.index = i + colorOffset;
        row.last = false;
        row.callback = callback;
        row.currency = currency;
        rows.append(row);
    }
    return rows;
}

// A row number outside the list is ignored.
void SubCateStatListSheet::onRowActivated(int row) {
    if (row >= 0 && row < _model->rows().size()) _model->rows().at(row).tap();
}
