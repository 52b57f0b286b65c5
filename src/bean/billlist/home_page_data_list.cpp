/*
 * Chooses month or day grouping once, from the filter the object is made with, and hands the bills
 * on to that list. A later refresh replaces the filter and the bills but keeps the grouping.
 */
#include "bean/billlist/home_page_data_list.h"

#include "bean/billlist/range_bill_lists.h"

HomePageDataList::HomePageDataList(const DateFilter& filter) : dateFilter(filter) {
    if (filter.isYearFilter()) {
        _list = std::make_unique<RangeBillListMonth>(std::nullopt);
    } else {
        // The second argument leaves the tag sums off.
        _list = std::make_unique<RangeBillListDay>(!filter.isMonthFilter(), false);
    }
    _list->refresh(std::nullopt);
}

void HomePageDataList::refresh(const std::optional<QList<Bill>>& bills, const DateFilter& filter) {
    dateFilter = filter;
    _list->refresh(bills);
}

void HomePageDataList::refreshShared(QList<std::shared_ptr<Bill>> bills, const DateFilter& filter) {
    dateFilter = filter;
    _list->refreshShared(std::move(bills));
}

bool HomePageDataList::append(const Bill& bill) {
    _list->append({bill});
    return true;
}
