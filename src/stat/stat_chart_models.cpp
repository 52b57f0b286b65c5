/*
 * Turns statistics lists into the numbers and texts that the time charts draw. The group functions
 * pick the entries of one kind of row and pass their totals through seriesValues, which decides
 * how many values a group has. The daily and monthly line models build on those groups, while
 * barRange reads the list itself. drawnBarValue raises a touched bar and getBarToolTipValue takes
 * the raise off again, so both need the lift and maxY of the same BarRange. The chart mode is kept
 * in key-value storage.
 */
#include "stat/stat_chart_models.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <cmath>

#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"

namespace stat_chart {

namespace {

const QString kStatChartModeKey = QStringLiteral("stat_chart_mode");

QDate statChartDateOf(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds).date(); }

}  // namespace

QList<double> seriesValues(const StatSet& set, int type) {
    if (type == kSpend) return {set.totalSpend()};
    if (type == kIncome) return {set.totalIncome()};
    if (type == kBalance) return {set.jieYu()};
    // Any unlisted type also ends here with two values; the line models below therefore settle the
    // type before asking for groups.
    return {set.totalSpend(), set.totalIncome()};
}

QList<TimeGroup> dailyGroups(const DateFilter& filter, const BookConfig* config,
                             const QList<std::shared_ptr<TimeGroupStat>>& stats, int type) {
    // The map borrows pointers from stats and is used only within this call. Average rows and
    // negative times are left out, and the first entry of a day wins over later ones.
    QHash<qint64, const TimeGroupStat*> byDay;
    for (const auto& entry : stats) {
        auto* day = dynamic_cast<const DayStat*>(entry.get());
        if (!day || day->isAverage || day->time < 0) continue;
        // Keyed by local calendar day, so an entry matches its day whatever its time of day.
        const qint64 key = statChartDateOf(day->time).toJulianDay();
        if (!byDay.contains(key)) byDay.insert(key, day);
    }
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(filter, config);
    QList<TimeGroup> groups;
    // A range that is incomplete or ends before it starts gives no groups; otherwise the loop
    // includes the days of both ends.
    if (range.size() < 2 || range.at(1) < range.at(0)) return groups;
    const StatSet empty;
    // Local days, so a day of 23 or 25 hours is still one group.
    for (QDate day = statChartDateOf(range.at(0)); day <= statChartDateOf(range.at(1)); day = day.addDays(1)) {
        const TimeGroupStat* entry = byDay.value(day.toJulianDay(), nullptr);
        groups.append({day.startOfDay().toSecsSinceEpoch(), seriesValues(entry ? entry->statSet : empty, type)});
    }
    return groups;
}

QList<TimeGroup> monthGroups(const QList<std::shared_ptr<TimeGroupStat>>& stats, int type) {
    QHash<qint64, const TimeGroupStat*> byMonth;
    for (const auto& entry : stats) {
        auto* month = dynamic_cast<const MonthStat*>(entry.get());
        if (!month || month->isAverage) continue;
        if (!byMonth.contains(month->month)) byMonth.insert(month->month, month);
    }
    QList<TimeGroup> groups;
    const StatSet empty;
    // Always yields twelve groups; months without an entry take the empty totals, so their values
    // are still present.
    for (int m = 1; m <= 12; ++m) {
        const TimeGroupStat* entry = byMonth.value(m, nullptr);
        groups.append({m, seriesValues(entry ? entry->statSet : empty, type)});
    }
    return groups;
}

QList<TimeGroup> yearGroups(const QList<std::shared_ptr<TimeGroupStat>>& stats, int type) {
    QList<TimeGroup> groups;
    // Walks the list backwards, so the oldest-first result relies on stats being ordered newest
    // first. Years without an entry are not filled in, unlike days and months.
    for (auto it = stats.crbegin(); it != stats.crend(); ++it) {
        auto* year = dynamic_cast<const YearStat*>(it->get());
        if (!year || year->isAverage) continue;
        groups.append({year->year, seriesValues(year->statSet, type)});
    }
    return groups;
}

BarRange barRange(const QList<std::shared_ptr<TimeGroupStat>>& stats, int type, bool skipAverage) {
    // Both bounds start at 0, so the range includes the zero line even if all values lie on one
    // side of it.
    double max = 0;
    double min = 0;
    for (const auto& entry : stats) {
        if (!entry || (skipAverage && entry->isAverage)) continue;
        for (double v : seriesValues(entry->statSet, type)) {
            max = std::max(max, v);
            min = std::min(min, v);
        }
    }
    BarRange range;
    if (type == kBalance) {
        range.lift = 0;
        range.maxY = max;
    } else {
        // The lift is a twentieth of the maximum, cut to a whole number, and maxY leaves room for
        // it. A maximum of 200 gives lift 10, maxY 210 and, with a minimum of 0, interval 42; a
        // maximum below 20 gives no lift.
        range.lift = qint64(max / 20);
        range.maxY = Decimal::add(max, double(range.lift));
    }
    range.minY = min;
    range.interval = (range.maxY - min) / 5;
    return range;
}

// Takes the drawn height, not the original value. With lift 10 and maxY 210, a touched bar of 50
// is drawn at 60 and read back as 50. The tallest, 200, was not raised: 200 + 10 equals maxY, so
// it is returned as it is.
double getBarToolTipValue(double value, bool touched, qint64 lift, double maxY) {
    if (!touched) return value;
    if (Decimal::add(value, double(lift)) == maxY) return value;
    return value - double(lift);
}

double drawnBarValue(double value, bool touched, qint64 lift, double maxY) {
    if (!touched) return value;
    // Strictly below maxY: the tallest bar would land exactly on it and so stays unraised, which
    // is the case getBarToolTipValue recognises by the same sum.
    const double lifted = Decimal::add(value, double(lift));
    return lifted < maxY ? lifted : value;
}

namespace {

LineModel statChartLineModel(const QList<TimeGroup>& groups, bool withMin, double parts) {
    LineModel model;
    for (const TimeGroup& g : groups) {
        for (int i = 0; i < g.values.size(); ++i) {
            // A line is added when its first value turns up, so the number of lines follows the
            // values per group and no groups means no lines.
            if (model.lines.size() <= i) model.lines.append(QList<QPointF>());
            const double v = g.values.at(i);
            model.lines[i].append(QPointF(double(g.x), v));
            model.maxY = std::max(model.maxY, v);
            if (withMin) model.minY = std::min(model.minY, v);
        }
    }
    // With withMin, values from -50 to 100 in 5 parts give an interval of 30; without it minY
    // stays 0 and the interval is 20.
    model.interval = (model.maxY - model.minY) / parts;
    return model;
}

}  // namespace

LineModel dailyLineModel(const DateFilter& filter, const BookConfig* config,
                         const QList<std::shared_ptr<TimeGroupStat>>& stats, int type) {
    // Unknown types become the balance here, since seriesValues would otherwise return two lines
    // for them.
    const int shown = type == kSpend || type == kIncome || type == kBoth ? type : kBalance;
    return statChartLineModel(dailyGroups(filter, config, stats, shown), shown == kBalance, 5);
}

LineModel monthLineModel(const QList<std::shared_ptr<TimeGroupStat>>& stats, int type) {
    const int shown = type == kSpend || type == kIncome || type == kBalance ? type : kBoth;
    return statChartLineModel(monthGroups(stats, shown), true, 4);
}

QString dailyBottomLabel(const DateFilter& filter, qint64 dayStart) {
    if (filter.isTimeRange() || !filter.isMonthFilter()) return QString();
    const int day = statChartDateOf(dayStart).day();
    return day % 2 == 1 ? date_utils::twoDigits(day) : QString();
}

QStringList yearBottomLabels(const QList<TimeGroup>& groups) {
    QStringList labels;
    if (groups.isEmpty()) return labels;
    const qint64 first = groups.first().x;
    const qint64 last = groups.last().x;
    // Integer division rounds down: 2019 to 2022 gives 2020. The middle is computed from the
    // years, not positions, so if that year has no group only the two ends are labelled.
    const qint64 middle = (first + last) / 2;
    for (const TimeGroup& g : groups)
        labels.append(g.x == first || g.x == last || g.x == middle ? QString::number(g.x) : QString());
    return labels;
}

QString formatAxisValue(double value, double span) {
    const double a = std::fabs(value);
    QString text;
    const auto trimmed = [](double v, int decimals) {
        QString s = QString::number(v, 'f', decimals);
        if (s.endsWith(QStringLiteral(".0"))) s.chop(2);
        return s;
    };
    if (a >= 1e9) text = trimmed(a / 1e9, 1) + QLatin1Char('B');
    else if (a >= 1e6) text = trimmed(a / 1e6, 1) + QLatin1Char('M');
    else if (a >= 1e3) text = trimmed(a / 1e3, 1) + QLatin1Char('K');
    else {
        int decimals = 1;
        // A narrow span needs more decimals to keep neighbouring labels apart. A span of 0.5 gives
        // 2; 0.05 is below 0.1 and gives 3. The loop stops at 10 decimals, and a span under 1e-9
        // falls back to one.
        if (span < 1) {
            double threshold = 0.1;
            decimals = 2;
            while (span < threshold && decimals < 10) {
                threshold /= 10;
                ++decimals;
            }
            if (span < 0.000000001) decimals = 1;
        }
        text = trimmed(a, decimals);
    }
    // The text was built from the absolute value, so the sign is added last; a value that rounded
    // to "0" gets none.
    if (value < 0 && text != QStringLiteral("0")) text.prepend(QLatin1Char('-'));
    return text;
}

QString tooltipText(const QString& title, const QList<double>& values, int type, bool withBalance) {
    const S& s = S::current();
    QStringList lines{title};
    const auto line = [](const QString& label, double v) { return label + QLatin1Char(' ') + date_utils::formatMoney(v); };
    if (type == kBoth) {
        // value(i) reads a missing entry as 0, so a short list still gives complete lines. The
        // order matches seriesValues: spending, then income.
        lines << line(s.spend(), values.value(0)) << line(s.income(), values.value(1));
        if (withBalance) lines << line(s.balance(), Decimal::sub(values.value(1), values.value(0)));
    } else if (type == kIncome) {
        lines << line(s.income(), values.value(0));
    } else if (type == kBalance) {
        lines << line(s.balance(), values.value(0));
    } else {
        lines << line(s.spend(), values.value(0));
    }
    return lines.join(QLatin1Char('\n'));
}

int defaultChartMode(const std::optional<User>& user, bool loggedIn) {
    if (!user || !loggedIn) return kModeBar;
    const qint64 cut = QDateTime(QDate(2022, 12, 12), QTime(0, 0)).toSecsSinceEpoch();
    // A user without a registration time counts as 0, before the cut, and so starts with lines.
    return user->time.value_or(0) > cut ? kModeBar : kModeLine;
}

int readChartMode(const std::optional<User>& user, bool loggedIn) {
    // The computed mode is passed as the fallback for an absent key, and nothing is stored by
    // reading.
    return int(KV::getSysInt(kStatChartModeKey, defaultChartMode(user, loggedIn)).value_or(kModeBar));
}

void storeChartMode(int mode) { KV::saveSysInt(kStatChartModeKey, mode); }

}  // namespace stat_chart
