#include "bean/billlist/range_bill_lists.h"

#include <QDate>
#include <QDateTime>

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

RangeBillListCredit::Period RangeBillListCredit::_periodOf(qint64 time, int billDay, bool statein) {
    for (const Known& known : _known) {
        if (known.period && known.time == time) return known.period;
    }
    Known& slot = _known[_nextKnown];
    _nextKnown = 1 - _nextKnown;
    slot = Known{time, BillGroupCredit::getCreditPeriod(time, billDay, statein)};
    return slot.period;
}

date_utils::LocalRange RangeBillListCredit::_periodRange(qint64 time, int billDay, bool statein) {
    const Period period = BillGroupCredit::getCreditPeriod(time, billDay, statein);
    if (!period) return {};
    // A period holds the days of its month before the first day that
    // closes into the next statement, and the days of the month before from
    // that day on; a first day beyond a month's end leaves that month whole
    // to one period.
    const int firstNext = statein ? billDay + 1 : billDay;
    const auto startIn = [firstNext](const QDate& month) {
        return firstNext <= month.daysInMonth() ? QDate(month.year(), month.month(), firstNext) : month.addMonths(1);
    };
    const QDate month(period->first, period->second, 1);
    const QDateTime first = startIn(month.addMonths(-1)).startOfDay();
    const QDateTime next = startIn(month).startOfDay();
    // A day the zone skipped whole has no first second: no range then, and
    // every bill of the period is judged by its date.
    if (!first.isValid() || !next.isValid()) return {};
    return {first.toSecsSinceEpoch(), next.toSecsSinceEpoch()};
}

bool RangeBillListCredit::isSameGroup(const Bill& bill, const Bill* previous) {
    if (!previous || bill.time == 0 || previous->time == 0) return false;
    const int billDay = _billDay();
    const bool statein = _statein();
    if (billDay != _rangeDay || statein != _rangeStatein) {
        _range = {};
        _known[0] = _known[1] = Known{};
        _rangeDay = billDay;
        _rangeStatein = statein;
    }
    if (!_range.contains(previous->time)) _range = _periodRange(previous->time, billDay, statein);
    // Offsets from UTC stay within 16 hours of it (the old local mean times
    // too), so no change of the zone's offset carries a local date across
    // more than 32 hours: two times further than that inside the period's
    // ends share it without their dates being worked out; near the ends
    // the dates decide.
    constexpr qint64 kMargin = 33 * 3600;
    const auto inside = [this](qint64 t) { return t >= _range.start + kMargin && t < _range.end - kMargin; };
    if (inside(previous->time) && inside(bill.time)) return true;
    return _periodOf(bill.time, billDay, statein) == _periodOf(previous->time, billDay, statein);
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
