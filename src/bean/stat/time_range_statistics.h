#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "bean/bill.h"
#include "bean/stat/base_stat.h"
#include "bean/stat/stat_set.h"

// The statistics of one date range, ready for the statistics page: the
// total, the spending and income categories, the periods (one kind per
// list, the average entry last when there is one) and the members.
class TimeRangeStatistics {
public:
    StatSet statSet;
    std::optional<QList<CategoryStat>> spendCateStats;
    std::optional<QList<CategoryStat>> incomeCateStats;
    std::optional<QList<std::shared_ptr<TimeGroupStat>>> timeGroupStats;
    std::optional<QList<MemberStat>> memberStats;
    QList<Bill> bills;
    std::optional<QSet<QString>> filteredCurrencies;  // left out by the currency filter
    // The source currencies of the period's bills before the currency
    // filter, in the order first met.
    QStringList allCurrencies;

    // Categories largest first (spending by spending, income by income);
    // members by spending. Periods keep their order.
    void prepare();
    // No category of either kind, whatever the sums.
    bool isEmpty() const;
    double getTotalIncome() const { return statSet.totalIncome(); }
    double getTotalSpend() const { return statSet.totalSpend(); }

    bool hasTimeGrouplStats() const { return timeGroupStats && !timeGroupStats->isEmpty(); }
    bool hasTimeGroupOfYear() const;
    bool hasTimeGroupOfMonth() const;
    bool hasTimeGroupOfDay() const;
    // The average entry when it is last; null otherwise.
    const TimeGroupStat* getAverageSpend() const;

    // Row positions of the statistics page; type 1 is income, any other
    // spending. -1 for a row that is not shown.
    int getTimeChartPos() const;
    int getMemberStatPos() const;
    int getCateHeaderPos(int type) const;
    int getCateStartPos(int type) const;
    int getCateEndPos(int type) const;
    int getTimeGroupHeaderPos(int type) const;
    int getTimeGroupStartPos(int type) const;
    int getTimeGroupEndPos(int type) const;
    int getListCount(int type) const;

private:
    int _cateCount(int type) const;
    int _timeGroupCount() const { return timeGroupStats ? int(timeGroupStats->size()) : 0; }
};
