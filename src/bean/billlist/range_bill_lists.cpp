#include "bean/billlist/range_bill_lists.h"

#include "bean/base_currency_provider.h"
#include "utils/date_utils.h"

namespace {

// The currency of an asset's list: the asset's, else the base currency;
// none without an asset.
std::optional<QString> rangeListAssetCurrency(const std::optional<Asset>& asset) {
    if (!asset) return std::nullopt;
    return asset->currency ? *asset->currency : BaseCurrencyProvider::current().baseCurrency();
}

}  // namespace

RangeBillListDay::RangeBillListDay(bool showYear, bool loadTagStat)
    : AbsRangeBillList(std::nullopt, std::nullopt, loadTagStat), showYear(showYear) {}

bool RangeBillListDay::isSameGroup(const Bill& bill, const Bill* previous) {
    if (!previous) {
        _day = {};
        return false;
    }
    if (!_day.contains(previous->time)) _day = date_utils::localDayOf(previous->time);
    return _day.contains(bill.time);
}

std::shared_ptr<AbsBillGroup> RangeBillListDay::buildNewGroup(const Bill& bill) {
    return std::make_shared<BillGroupDay>(bill.time, showYear);
}

RangeBillListMonth::RangeBillListMonth(const std::optional<Asset>& asset, bool loadTagStat)
    : AbsRangeBillList(asset, rangeListAssetCurrency(asset), loadTagStat) {}

bool RangeBillListMonth::isSameGroup(const Bill& bill, const Bill* previous) {
    if (!previous) {
        _month = {};
        return false;
    }
    if (!_month.contains(previous->time)) _month = date_utils::localMonthOf(previous->time);
    return _month.contains(bill.time);
}

std::shared_ptr<AbsBillGroup> RangeBillListMonth::buildNewGroup(const Bill& bill) {
    return std::make_shared<BillGroupMonth>(bill.time, currency);
}

RangeBillListCredit::RangeBillListCredit(const Asset& card)
    : AbsRangeBillList(card, rangeListAssetCurrency(card), false) {}

int RangeBillListCredit::_billDay() const {
    const int day = asset && asset->creditInfo ? asset->creditInfo->statedate : 1;
    return day < 1 ? 1 : day;
}

bool RangeBillListCredit::_statein() const { return asset && asset->creditInfo && asset->creditInfo->statein == 1; }

int RangeBillListCredit::getStartCreditMonth(qint64 time, int billDay, bool statein) {
    const auto period = BillGroupCredit::getCreditPeriod(time, billDay, statein);
    return period ? period->second : -1;
}

bool RangeBillListCredit::isSameGroup(const Bill& bill, const Bill* previous) {
    if (!previous || bill.time == 0 || previous->time == 0) return false;
    return BillGroupCredit::getCreditPeriod(bill.time, _billDay(), _statein()) ==
           BillGroupCredit::getCreditPeriod(previous->time, _billDay(), _statein());
}

std::shared_ptr<AbsBillGroup> RangeBillListCredit::buildNewGroup(const Bill& bill) {
    return std::make_shared<BillGroupCredit>(bill.time, _billDay(), _statein(), currency);
}

RangeBillListDebt::RangeBillListDebt(const Asset& debt) : AbsRangeBillList(debt, rangeListAssetCurrency(debt), false) {}

bool RangeBillListDebt::isSameGroup(const Bill&, const Bill* previous) { return previous != nullptr; }

std::shared_ptr<AbsBillGroup> RangeBillListDebt::buildNewGroup(const Bill&) { return std::make_shared<BillGroupDebt>(); }

RangeBillListSingleGroup::RangeBillListSingleGroup(const std::optional<Asset>& asset)
    : AbsRangeBillList(asset, rangeListAssetCurrency(asset), false) {}

bool RangeBillListSingleGroup::isSameGroup(const Bill&, const Bill*) {
    if (!groupMade) {
        groupMade = true;
        return false;
    }
    return true;
}

std::shared_ptr<AbsBillGroup> RangeBillListSingleGroup::buildNewGroup(const Bill&) {
    return std::make_shared<BillGroupSingle>();
}

void RangeBillListSingleGroup::reset() {
    AbsRangeBillList::reset();
    groupMade = false;
}
