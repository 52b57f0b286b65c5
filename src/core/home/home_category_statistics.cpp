/*
 * Builds the period's statistics from the per-type category figures that the home list already
 * carries. Bill types are merged into one spending and one income list, categories without a
 * positive sum are dropped, and the result is then prepared for its readers.
 */
#include "core/home/home_category_statistics.h"

#include <QMap>

#include "bean/bill.h"
#include "bean/billlist/home_page_data_list.h"

namespace {

QList<CategoryStat> homeMergedCategoryStats(const RangeBillListBase& list, std::initializer_list<int> types) {
    // The map finds a category by id, while the list keeps the ids in the order first met; the map
    // alone would return them sorted by id.
    QMap<qint64, CategoryStat> merged;
    QList<qint64> order;
    for (int type : types) {
        const auto byType = list.cateStats.constFind(type);
        if (byType == list.cateStats.constEnd()) continue;
        for (auto it = byType->constBegin(); it != byType->constEnd(); ++it) {
            auto found = merged.find(it.key());
            if (found == merged.end()) {
                // A category found under several types gets one entry, named as in the first of
                // them.
                found = merged.insert(it.key(), CategoryStat(it->cateName));
                order.append(it.key());
            }
            found->statSet.copy(it->statSet);
        }
    }
    QList<CategoryStat> out;
    for (qint64 id : order) out.append(merged.value(id));
    return out;
}

}  // namespace

TimeRangeStatistics homeCategoryStatistics(const HomePageDataList& list) {
    TimeRangeStatistics stats;
    stats.statSet = list.list().totalStat;
    stats.spendCateStats = homeMergedCategoryStats(
        list.list(), {Bill::kTypeSpend, Bill::kTypeBaoxiao, Bill::kTypeInterestPaid});
    stats.incomeCateStats = homeMergedCategoryStats(list.list(), {Bill::kTypeIncome, Bill::kTypeInterestReceived});
    // Categories that gathered nothing on their side are left out.
    stats.spendCateStats->removeIf([](const CategoryStat& c) { return c.statSet.totalSpend() <= 0; });
    stats.incomeCateStats->removeIf([](const CategoryStat& c) { return c.statSet.totalIncome() <= 0; });
    // Runs after the filtering, so it works only on the categories that stay.
    stats.prepare();
    return stats;
}
