#pragma once

#include <QList>
#include <memory>
#include <optional>

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/filter/date_filter.h"

// The home page's bill list for its period: by month for a year, by day
// otherwise (with the year in the day titles unless the period is a month).
class HomePageDataList {
public:
    DateFilter dateFilter;

    explicit HomePageDataList(const DateFilter& filter);

    // Keeps the filter and rebuilds the held list from the bills.
    void refresh(const std::optional<QList<Bill>>& bills, const DateFilter& filter);
    // The same with the loaded bills themselves, taken over without copies.
    void refreshShared(QList<std::shared_ptr<Bill>> bills, const DateFilter& filter);
    bool remove(const Bill& bill) { return _list->remove(bill); }
    bool update(const std::optional<Bill>& bill) { return _list->update(bill); }
    bool append(const Bill& bill);

    bool isEmpty() const { return _list->items.isEmpty(); }
    qsizetype size() const { return _list->items.size(); }
    const BillListRow& item(qsizetype index) const { return _list->items.at(index); }

    double getYuE() const { return _list->totalStat.jieYu(); }
    double totalIncome() const { return _list->totalStat.totalIncome(); }
    double totalSpend() const { return _list->totalStat.totalSpend(); }

    RangeBillListBase& list() { return *_list; }
    const RangeBillListBase& list() const { return *_list; }

private:
    std::unique_ptr<RangeBillListBase> _list;
};
