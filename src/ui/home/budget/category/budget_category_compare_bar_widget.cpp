/*
 * Shows each budget's spent amount beside its limit as a pair of bars. compareGroupsOf folds the
 * flat point list into groups once, in the constructor; the theme callback then makes colours,
 * options and tooltips anew around those same groups and hands them to the BarChartView.
 */
#include "ui/home/budget/category/budget_category_compare_bar_widget.h"

#include <QVBoxLayout>

#include "home/home_budget_figures.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/chart/bar_chart_view.h"
#include "ui/chart/chart_builders.h"
#include "ui/chart/chart_support.h"
#include "ui/widget/zt_widget_support.h"

namespace {

QList<BarGroup> compareGroupsOf(const BudgetCompareChartInputs& in) {
    QList<BarGroup> groups;
    // Points come in pairs with the same x, so the loop takes two at a time: points 0 and 1 make
    // the first group, 2 and 3 the second. The i + 1 test leaves out a last point without a
    // partner.
    for (int i = 0; i + 1 < in.points.size(); i += 2) {
        const int x = int(in.points.at(i).x());
        const std::optional<Category> c = in.categories.value(x);
        BarGroup g;
        // A budget without a category, such as the total, gets an empty label.
        g.label = c && c->name ? *c->name : QString();
        g.values = {in.points.at(i).y(), in.points.at(i + 1).y()};
        groups.append(g);
    }
    return groups;
}

}  // namespace

QString BudgetCategoryCompareChartBarWidget::_buildTooltipItem(double spent, double limit) {
    const S& s = S::current();
    const QChar blank = QLatin1Char(' ');
    QString text = s.budget_bar_spent() + blank + budgetMoneyText(spent) + QLatin1Char('\n') + s.budget_bar_limit() + blank +
                   budgetMoneyText(limit);
    // Spending exactly the limit counts as left: against 100, 80 gives 20 left, 100 gives 0 left
    // and 120 gives 20 over.
    if (spent <= limit) text += QLatin1Char('\n') + s.budget_bar_left() + blank + budgetMoneyText(limit - spent);
    else text += QLatin1Char('\n') + s.budget_bar_over() + blank + budgetMoneyText(spent - limit);
    return text;
}

QColor BudgetCategoryCompareChartBarWidget::barColor(int bar, double value, bool touched) {
    const ThemeData& t = base::theme();
    const int type = bar == 0 ? 0 : 1;
    // The highlight is the bar's colour from the opposite brightness. It is tested before the zero
    // case, so a touched bar does not turn to the empty colour.
    if (touched) return base::getBillColor(type, !t.isDark, t.textMain);
    if (value == 0) return chart_support::emptyColor();
    return base::getBillColor(type, t.isDark, t.textMain);
}

BudgetCategoryCompareChartBarWidget::BudgetCategoryCompareChartBarWidget(BudgetCompareChartInputs inputs, QWidget* parent)
    : QWidget(parent), _inputs(std::move(inputs)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _chart = new BarChartView(this);
    _chart->setObjectName(QStringLiteral("budgetCompareChart"));
    column->addWidget(_chart);
    const QList<BarGroup> groups = compareGroupsOf(_inputs);
    base::followTheme(this, [this, groups] {
        BarChartOptions o;
        // The value 1 stands for any amount but 0, which would give the empty colour.
        o.barColors = {barColor(0, 1, false), barColor(1, 1, false)};
        o.highlightColors = {barColor(0, 1, true), barColor(1, 1, true)};
        o.barWidth = 8;
        o.space = 2;
        o.aspectRatio = 0;
        o.maxHeight = 220;
        o.animationMs = 150;
        // When all amounts are 0 the step is 0 too, and is passed on as none.
        buildLeftChartTitle(o, true, _inputs.gridStep > 0 ? std::optional<double>(_inputs.gridStep) : std::nullopt);
        buildBarTouchData(o, [groups](int g) {
            if (g < 0 || g >= groups.size()) return QString();
            return _buildTooltipItem(groups.at(g).values.value(0), groups.at(g).values.value(1));
        });
        // Read before setData and set again after it, so a theme change keeps the touched group.
        const int touched = _chart->touchedIndex();
        _chart->setData(groups, o);
        _chart->setTouchedIndex(touched);
    });
    setFixedHeight(220);
}

int BudgetCategoryCompareChartBarWidget::touchedIndex() const { return _chart->touchedIndex(); }

QStringList BudgetCategoryCompareChartBarWidget::bottomLabels() const {
    QStringList labels;
    for (const BarGroup& g : _chart->groups()) labels << g.label;
    return labels;
}
