/*
 * Builds the statistics cards that chart grouped amounts per day, month or year, as bars or as
 * lines. The constructor lays out the title, an optional mode button, the chart box and the series
 * switch; buildChart() then fills the box from the stored filters, statistics, series and mode.
 * New data, a series switch, a mode toggle and a theme change all end in buildChart(), which
 * discards the old chart view and makes a new one. At most one of the bar view and the line holder
 * exists at a time, so pointers to them do not outlive a rebuild.
 */
#include "ui/statistics/chart_wrappers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "stat/stat_chart_models.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/chart/bar_chart_view.h"
#include "ui/chart/line_chart_view.h"
#include "ui/statistics/line_chart_builders.h"
#include "ui/statistics/stat_top_header.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/switch_button.h"
#include "utils/date_time_extension.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

namespace {

// Touched bars take the colours of the opposite brightness, which sets them off from their
// neighbours. kBoth yields two colours, spending first; a type that matches no case falls back to
// the spending colour.
QList<QColor> chartWrapperColors(int type, bool touched) {
    const ThemeData& t = base::theme();
    const bool dark = touched ? !t.isDark : t.isDark;
    const auto color = [&](int billType) { return base::getBillColor(billType, dark, t.textMain); };
    if (type == stat_chart::kIncome) return {color(1)};
    if (type == stat_chart::kBalance) return {color(5)};
    if (type == stat_chart::kBoth) return {color(0), color(1)};
    return {color(0)};
}


// The meaning of x depends on the kind: a time value for day, a month number for month, a year for
// year. A month card with year 2024 and x 3 formats 1 March 2024. The year is raised to at least 1
// because QDate has no year 0 and would be invalid.
QString chartWrapperGroupTitle(BaseChartWrapper::Kind kind, const DateFilter& filter, qint64 x) {
    if (kind == BaseChartWrapper::Kind::day) return date_utils::time2Date(x);
    if (kind == BaseChartWrapper::Kind::month)
        return DateTimeExtension::formattedMonth(QDate(int(std::max<qint64>(1, filter.year)), int(x), 1).startOfDay());
    return DateTimeExtension::formattedYear(QDate(int(x), 1, 1).startOfDay());
}

}  // namespace

BaseChartWrapper::BaseChartWrapper(Kind kind, int type, const DateFilter& dateFilter, const BookFilter& bookFilter,
                                   const QList<std::shared_ptr<TimeGroupStat>>& stats, QWidget* parent)
    : QWidget(parent), _kind(kind), _type(type), _dateFilter(dateFilter), _stats(stats) {
    setObjectName(kind == Kind::day ? QStringLiteral("DailyChartWrapper")
                                    : kind == Kind::month ? QStringLiteral("MonthChartWrapper")
                                                          : QStringLiteral("YearChartWrapper"));
    _bookFilter.copy(bookFilter, false);
    AccountManager& account = AccountManager::instance();
    _mode = stat_chart::readChartMode(account.user(), account.isLogin());
    const S& s = S::current();
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(12, 12, 12, 12);
    _column->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    const QString title = kind == Kind::day     ? s.stat_title_daily()
                          : kind == Kind::month ? s.stat_title_month()
                                                : s.stat_title_annual();
    auto* header = new CommonStatHeaderWidget(title, this);
    // This space equals the mode button's width of 40, and the year card adds the same space on
    // the right in place of the button, so the title stays centred on every kind.
    titleRow->addSpacing(40);
    titleRow->addWidget(header, 1);
    if (kind != Kind::year) {
        _modeButton = new QToolButton(this);
        _modeButton->setObjectName(QStringLiteral("StatChartModeButton"));
        _modeButton->setAutoRaise(true);
        _modeButton->setCursor(Qt::PointingHandCursor);
        _modeButton->setFixedSize(40, 32);
        _modeButton->setIconSize(QSize(16, 16));
        connect(_modeButton, &QToolButton::clicked, this, &BaseChartWrapper::toggleMode);
        titleRow->addWidget(_modeButton);
    } else {
        titleRow->addSpacing(40);
    }
    _column->addLayout(titleRow);
    _chartBox = new QWidget(this);
    _chartLayout = new QVBoxLayout(_chartBox);
    // Both variants take 24 pixels in total, so the chart is equally wide on each kind; the day
    // card puts them all on the right.
    _chartLayout->setContentsMargins(kind == Kind::day ? 0 : 12, 0, kind == Kind::day ? 24 : 12, 0);
    _column->addWidget(_chartBox);
    const QList<int> types = segmentTypes();
    // The labels must keep the order of segmentTypes(), because the switch reports only an index:
    // 2 means kBoth on a day card but kBalance on the others.
    QStringList items{s.spend(), s.income()};
    if (kind != Kind::day) items << s.balance();
    items << s.all();
    const int selected = std::max<int>(0, int(types.indexOf(_type)));
    _switch = new SwitchButton(items, selected, [this](int index) { onSwitchType(segmentTypes().value(index)); }, this);
    auto* switchRow = new QHBoxLayout;
    switchRow->addStretch(1);
    switchRow->addWidget(_switch);
    switchRow->addStretch(1);
    _column->addLayout(switchRow);
    base::followTheme(this, [this] { buildChart(); });
    buildChart();
}

QList<int> BaseChartWrapper::segmentTypes() const {
    if (_kind == Kind::day) return {stat_chart::kSpend, stat_chart::kIncome, stat_chart::kBoth};
    return {stat_chart::kSpend, stat_chart::kIncome, stat_chart::kBalance, stat_chart::kBoth};
}

void BaseChartWrapper::setStats(const DateFilter& dateFilter, const BookFilter& bookFilter,
                                const QList<std::shared_ptr<TimeGroupStat>>& stats) {
    _dateFilter = dateFilter;
    _bookFilter.copy(bookFilter, false);
    _stats = stats;
    buildChart();
}

void BaseChartWrapper::onSwitchType(int type) {
    if (type == _type) return;
    _type = type;
    buildChart();
}

// The choice is stored for cards built later, which read it in their constructor; here only this
// card redraws.
void BaseChartWrapper::toggleMode() {
    _mode = _mode == stat_chart::kModeLine ? stat_chart::kModeBar : stat_chart::kModeLine;
    buildChart();
    stat_chart::storeChartMode(_mode);
}

void BaseChartWrapper::buildChart() {
    const ThemeData& t = base::theme();
    if (_modeButton) {
        _modeButton->setIcon(QIcon(AppIcons::glyphPixmap(
            _mode == stat_chart::kModeBar ? QStringLiteral("bar_chart") : QStringLiteral("show_chart"), 16, t.hintColor)));
        _modeButton->setToolTip(_mode == stat_chart::kModeBar ? S::current().stat_chart_mode_bar()
                                                               : S::current().stat_chart_mode_line());
    }
    // Deleting a child widget also takes it out of its layout. _line is only cleared, since it
    // points to the same object as _lineHolder and a second delete would free it twice.
    delete _bar;
    _bar = nullptr;
    delete _lineHolder;
    _lineHolder = nullptr;
    _line = nullptr;
    // Kept in a local for the whole call, because the day groups and the day line builder receive
    // a pointer into it.
    const std::optional<BookConfig> config = _bookFilter.getBookConfig();
    QList<stat_chart::TimeGroup> groups;
    if (_kind == Kind::day) groups = stat_chart::dailyGroups(_dateFilter, config ? &*config : nullptr, _stats, _type);
    else if (_kind == Kind::month) groups = stat_chart::monthGroups(_stats, _type);
    else groups = stat_chart::yearGroups(_stats, _type);

    QStringList labels;
    if (_kind == Kind::day) {
        for (const auto& g : groups) labels << stat_chart::dailyBottomLabel(_dateFilter, g.x);
    } else if (_kind == Kind::month) {
        for (const auto& g : groups) labels << QString::number(g.x) + S::current().common_month();
    } else {
        // Year labels are made from the whole list at once, unlike the day and month labels, which
        // each depend on one group.
        labels = stat_chart::yearBottomLabels(groups);
    }
    QStringList titles;
    for (const auto& g : groups) titles << chartWrapperGroupTitle(_kind, _dateFilter, g.x);
    const bool withBalance = _kind != Kind::day;
    const int type = _type;
    const double ratio = ResponsiveExt::getChartRatio(this);

    // The year card shows bars even when the stored mode is lines, as it has no button to switch
    // back.
    if (_mode == stat_chart::kModeLine && _kind != Kind::year) {
        _lineHolder = _kind == Kind::day
                          ? DailyChartBuilderLine(1.0).buildDailyChart(_chartBox, _dateFilter, config ? &*config : nullptr,
                                                                       _stats, type)
                          : MonthChartBuilderLine(0.5).buildChart(_chartBox, _dateFilter, _stats, type);
        // The cast gives null when the builder returned the empty view, so lineChart() is set only
        // for a real chart.
        _line = qobject_cast<LineChartView*>(_lineHolder);
        _chartLayout->addWidget(_lineHolder);
        return;
    }
    _bar = new BarChartView(_chartBox);
    const stat_chart::BarRange range = stat_chart::barRange(_stats, type, _kind == Kind::year);
    QList<BarGroup> bars;
    for (int i = 0; i < groups.size(); ++i) bars.append({labels.value(i), groups.at(i).values});
    BarChartOptions options;
    options.barColors = chartWrapperColors(type, false);
    options.highlightColors = chartWrapperColors(type, true);
    // Month bars are 8 wide when a group holds a single value and 6 when several stand side by
    // side. With no groups, value(0) yields an empty group, so the width is 6 and nothing is read
    // out of range.
    options.barWidth = (_kind == Kind::month && groups.value(0).values.size() == 1) ? 8 : 6;
    options.aspectRatio = ratio;
    // An interval of 0 or less means there is no usable step, so both the grid step and the value
    // labels are dropped.
    options.gridStep = range.interval > 0 ? std::optional<double>(range.interval) : std::nullopt;
    options.showValueLabels = range.interval > 0;
    options.lift = range.lift;
    options.maxY = range.maxY;
    // Day bars round their tops; month and year bars the end of their value.
    options.radiusTowardValue = _kind != Kind::day;
    // The lambda copies the groups and titles because the tooltip is requested after this method's
    // locals are gone. Both lists have one entry per group, so a single range check covers them.
    options.tooltipText = [groups, titles, type, withBalance](int g) {
        if (g < 0 || g >= groups.size()) return QString();
        return stat_chart::tooltipText(titles.at(g), groups.at(g).values, type, withBalance);
    };
    _bar->setData(bars, options);
    _chartLayout->addWidget(_bar);
}

void BaseChartWrapper::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The colour is read at paint time, so the card background needs no part in buildChart().
    painter.setBrush(base::theme().cardColor);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}
