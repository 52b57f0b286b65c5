/*
 * Turns grouped statistics into a line chart widget, either for a range of days or for the months
 * of a year. Each builder asks stat_chart for a model of lines, prepares the axis labels and
 * tooltip titles, and passes them to lineChartBuilderView, which adds the value range, colours and
 * touch behaviour and creates the view. Tooltip titles are found by point index, so they must
 * stand in the order of the model's points. Without statistics the caller gets a plain QWidget
 * instead of a null pointer.
 */
#include "ui/statistics/line_chart_builders.h"

#include <QDate>
#include <QDateTime>

#include "stat/stat_chart_models.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/chart/line_chart_view.h"
#include "ui/statistics/line_chart_helper.h"
#include "utils/date_time_extension.h"
#include "utils/date_utils.h"

namespace {

// Spending and income by their bill colours; the balance by `balanceBillType`.
QList<QColor> lineChartBuilderColors(int type, int balanceBillType) {
    const ThemeData& t = base::theme();
    const auto color = [&](int billType) { return base::getBillColor(billType, t.isDark, t.textMain); };
    if (type == stat_chart::kSpend) return {color(0)};
    if (type == stat_chart::kIncome) return {color(1)};
    if (type == stat_chart::kBoth) return {color(0), color(1)};
    return {color(balanceBillType)};
}

QList<QList<double>> lineChartBuilderValues(const stat_chart::LineModel& model) {
    QList<QList<double>> values;
    for (const QList<QPointF>& line : model.lines) {
        QList<double> ys;
        for (const QPointF& p : line) ys.append(p.y());
        values.append(ys);
    }
    return values;
}

// The values of every line at a point, spending first.
QList<double> lineChartBuilderPoint(const stat_chart::LineModel& model, int point) {
    QList<double> values;
    // QList::value gives a default point when a line is shorter than the index, so such a line
    // counts as 0 here.
    for (const QList<QPointF>& line : model.lines) values.append(line.value(point).y());
    return values;
}

LineChartView* lineChartBuilderView(QWidget* parent, const stat_chart::LineModel& model, int type, int balanceBillType,
                                    double lineWidth, LineChartOptions options, const QStringList& titles) {
    auto* view = new LineChartView(parent);
    options.minY = model.minY;
    options.maxY = model.maxY;
    options.frameAllSides = true;
    options.aspectRatio = getChartRatio(static_cast<const QObject*>(parent));
    const line_chart_helper::LeftTitles left =
        line_chart_helper::buildLeftChartTitle(base::theme().hintColor, model.interval);
    // Two lines in the model are treated as spending and income whatever type was asked for, so
    // that the colours and the tooltip agree with what is drawn. With any other number of lines
    // the type decides.
    const int lineType = model.lines.size() == 2 ? stat_chart::kBoth : type;
    // The model and titles are captured by value because the view asks for tooltips after this
    // function has returned.
    const line_chart_helper::LineTouchData touch = line_chart_helper::buildLineTouchData(
        [model, titles, lineType](int point) {
            // A point without a title gives an empty text, and the check keeps titles.at() in
            // range.
            if (point < 0 || point >= titles.size()) return QString();
            return stat_chart::tooltipText(titles.at(point), lineChartBuilderPoint(model, point), lineType, true);
        },
        lineWidth);
    line_chart_helper::applyTo(options, left, touch);
    view->setData(line_chart_helper::buildLineBarDataList(lineChartBuilderValues(model),
                                                          lineChartBuilderColors(lineType, balanceBillType), lineWidth),
                  options);
    return view;
}

}  // namespace

QWidget* DailyChartBuilderLine::buildDailyChart(QWidget* parent, const DateFilter& filter, const BookConfig* config,
                                                const QList<std::shared_ptr<TimeGroupStat>>& stats, int type) const {
    if (stats.isEmpty()) return new QWidget(parent);
    const stat_chart::LineModel model = stat_chart::dailyLineModel(filter, config, stats, type);
    // The loop below calls first(), which needs at least one line.
    if (model.lines.isEmpty()) return new QWidget(parent);
    // An unknown type is drawn as the balance here, while the month builder falls back to both.
    // The model receives the type unchanged.
    const int shown = type == stat_chart::kSpend || type == stat_chart::kIncome || type == stat_chart::kBoth
                          ? type : stat_chart::kBalance;
    LineChartOptions options;
    QStringList titles;
    const bool labelled = filter.isMonthFilter();
    for (const QPointF& p : model.lines.first()) {
        // The x of a point is its day in seconds since the epoch.
        const qint64 day = qint64(p.x());
        titles << date_utils::time2Date(day);
        // Outside a month filter each point still gets a label, an empty one, so that labels and
        // points stay equal in number.
        options.labels << (labelled ? date_utils::twoDigits(QDateTime::fromSecsSinceEpoch(day).date().day()) : QString());
    }
    options.bottomReserved = labelled ? 22 : 6;
    options.rightReserved = 24;
    return lineChartBuilderView(parent, model, shown, 3, lineWidth, options, titles);
}

QWidget* MonthChartBuilderLine::buildMonthChart(QWidget* parent, const DateFilter& filter,
                                                const QList<std::shared_ptr<TimeGroupStat>>& stats, int type) const {
    if (stats.isEmpty()) return new QWidget(parent);
    const stat_chart::LineModel model = stat_chart::monthLineModel(stats, type);
    const int shown = type == stat_chart::kSpend || type == stat_chart::kIncome || type == stat_chart::kBalance
                          ? type : stat_chart::kBoth;
    LineChartOptions options;
    QStringList titles;
    // QDate has no year 0, so a filter year of 0 or less is raised to 1 to keep the dates below
    // valid.
    const int year = int(std::max<qint64>(1, filter.year));
    for (int m = 1; m <= 12; ++m) {
        options.labels << QString::number(m) + S::current().common_month();
        titles << DateTimeExtension::formattedMonth(QDate(year, m, 1).startOfDay());
    }
    options.rightReserved = 22;
    return lineChartBuilderView(parent, model, shown, 5, lineWidth, options, titles);
}
