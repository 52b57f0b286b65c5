/*
 * Orders the lists of a date range for display and works out at which row each block of the page
 * stands. The positions build on one another: chart, members, category header, categories, then
 * the period header and the periods. Each is computed from the current lists on every call, so a
 * change to a list moves all rows after it. A block without data reports -1, and later positions
 * test for that before adding to it.
 */
#include "bean/stat/time_range_statistics.h"

#include <algorithm>

void TimeRangeStatistics::prepare() {
    const auto bySpend = [](const BaseStat& a, const BaseStat& b) {
        return a.statSet.totalSpend() > b.statSet.totalSpend();
    };
    // The sort is stable, so categories with equal totals keep the order they came in and do not
    // swap places between calls.
    if (spendCateStats) std::stable_sort(spendCateStats->begin(), spendCateStats->end(), bySpend);
    if (incomeCateStats) {
        std::stable_sort(incomeCateStats->begin(), incomeCateStats->end(), [](const BaseStat& a, const BaseStat& b) {
            return a.statSet.totalIncome() > b.statSet.totalIncome();
        });
    }
    if (memberStats && !memberStats->isEmpty()) std::stable_sort(memberStats->begin(), memberStats->end(), bySpend);
}

bool TimeRangeStatistics::isEmpty() const {
    return (!spendCateStats || spendCateStats->isEmpty()) && (!incomeCateStats || incomeCateStats->isEmpty());
}

bool TimeRangeStatistics::hasTimeGroupOfYear() const {
    // Looking at the first entry is enough only while a list holds a single kind of period.
    return hasTimeGrouplStats() && dynamic_cast<const YearStat*>(timeGroupStats->first().get());
}

bool TimeRangeStatistics::hasTimeGroupOfMonth() const {
    return hasTimeGrouplStats() && dynamic_cast<const MonthStat*>(timeGroupStats->first().get());
}

bool TimeRangeStatistics::hasTimeGroupOfDay() const {
    return hasTimeGrouplStats() && dynamic_cast<const DayStat*>(timeGroupStats->first().get());
}

const TimeGroupStat* TimeRangeStatistics::getAverageSpend() const {
    if (!hasTimeGrouplStats()) return nullptr;
    // Relies on the average being appended last. Sorting the periods or adding one after it would
    // make this return null.
    const TimeGroupStat* last = timeGroupStats->last().get();
    return last && last->isAverage ? last : nullptr;
}

int TimeRangeStatistics::_cateCount(int type) const {
    const std::optional<QList<CategoryStat>>& list = type == 1 ? incomeCateStats : spendCateStats;
    return list ? int(list->size()) : 0;
}

int TimeRangeStatistics::getTimeChartPos() const { return hasTimeGrouplStats() ? 1 : -1; }

int TimeRangeStatistics::getMemberStatPos() const {
    // A single member leaves nothing to compare, so the row needs at least two.
    if (!memberStats || memberStats->size() < 2) return -1;
    const int chart = getTimeChartPos();
    return chart == -1 ? 1 : chart + 1;
}

int TimeRangeStatistics::getCateHeaderPos(int type) const {
    if (_cateCount(type) == 0) return -1;
    // With a chart, no member row and 4 categories the header is at 1 + 1 + 0 = 2, the categories
    // run from 3 to 6, and the period header follows at 7.
    return 1 + (hasTimeGrouplStats() ? 1 : 0) + (getMemberStatPos() >= 0 ? 1 : 0);
}

int TimeRangeStatistics::getCateStartPos(int type) const {
    const int header = getCateHeaderPos(type);
    return header == -1 ? -1 : header + 1;
}

int TimeRangeStatistics::getCateEndPos(int type) const {
    const int start = getCateStartPos(type);
    return start == -1 ? -1 : start + _cateCount(type) - 1;
}

int TimeRangeStatistics::getTimeGroupHeaderPos(int type) const {
    if (_timeGroupCount() == 0) return -1;
    const int cateEnd = getCateEndPos(type);
    return cateEnd == -1 ? 2 : cateEnd + 1;
}

int TimeRangeStatistics::getTimeGroupStartPos(int type) const {
    const int header = getTimeGroupHeaderPos(type);
    return header == -1 ? -1 : header + 1;
}

int TimeRangeStatistics::getTimeGroupEndPos(int type) const {
    const int header = getTimeGroupHeaderPos(type);
    // No -1 is needed here, because the header stands one before the first period: header 7 and 12
    // periods give 8 to 19.
    return header == -1 ? -1 : header + _timeGroupCount();
}

int TimeRangeStatistics::getListCount(int type) const {
    const int timeRows = _timeGroupCount() == 0 ? 1 : _timeGroupCount() + 3;
    const int cates = _cateCount(type);
    return timeRows + (cates == 0 ? 0 : cates + 1);
}
