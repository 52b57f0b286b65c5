/*
 * Builds statistics from bills in one pass over them, newest first. stat reads the bills the
 * filters ask for and hands them to processStat; both forms of that sort when several books are
 * involved and end in _processSorted. There each bill opens or continues a period group, adds its
 * set to the running sets, and books its amount on a category or on a leftover sum. After the loop
 * come the average row, the sub-category lists and the special rows. The member list and the
 * parent cache are fields, reset at the start of each pass.
 */
#include "stat/local_stat_helper.h"

#include <QDate>
#include <algorithm>
#include <QSet>
#include <memory>
#include <utility>

#include "account/account_manager.h"
#include "bean/book_config.h"
#include "bean/stat/bill_stat_item.h"
#include "core/config/user_api_configs.h"
#include "database/bill_stat_reader.h"
#include "database/category_dao.h"
#include "generated/l10n/s.h"
#include "utils/clock.h"
#include "utils/date_time_extension.h"
#include "utils/decimal.h"
#include "utils/logger.h"

namespace {

// With none the period groups stay empty, while totals, categories and members are still worked
// out.
enum class LocalStatSeries { none, day, month, year };

// fromSecsSinceEpoch works in the local time zone by default, so the date changes at local
// midnight.
QDate localStatDateOf(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds).date(); }

// The local day of a time, or for series by month or year only its month.
// Bills come in time order, so most of them fall in the day (month) of the
// bill before: it is kept with its bounds, its year and its month, and only
// a time outside them costs a time-zone conversion. A day (month) runs from
// its first second up to the first second of the next, so the one next to
// the one kept shares a bound with it: a time there costs the conversion of
// its other bound alone.
class LocalStatDays {
public:
    struct Day {
        QDate date;  // the first of the month when whole months are kept
        int year = 0;
        int month = 0;
    };

    explicit LocalStatDays(bool wholeMonths) : _wholeMonths(wholeMonths) {}

    // The result refers to the kept day, which the next call may overwrite; a caller that wants to
    // compare two bills must copy it, as _processSorted does with previous.
    const Day& dayOf(qint64 seconds) {
        // Before the first call both bounds are 0, so no time passes here, and the invalid date
        // sends that call on to the full conversion.
        if (seconds >= _start && seconds < _end) return _day;
        if (_day.date.isValid()) {
            if (seconds < _start) {
                // With 10 March kept, a time on 9 March needs only the start of 9 March, as its
                // end is the start already kept. A time on 7 March lies before that start and
                // falls through to the full conversion. The second half of the test below refuses
                // a range that would be empty or reversed.
                const QDate before = _step(_day.date, -1);
                const qint64 start = _startOf(before);
                if (seconds >= start && start < _start) return _set(before, start, _start);
            } else {
                const QDate after = _step(_day.date, 1);
                // The end of the following period is the start of the one after it, hence two
                // steps: with March kept as a whole month, after is 1 April and end is the start
                // of 1 May.
                const qint64 end = _startOf(_step(after, 1));
                if (seconds < end && end > _end) return _set(after, _end, end);
            }
        }
        QDate date = localStatDateOf(seconds);
        // Whole months are held by their first day, so that addMonths lands on a first day again;
        // from 31 January it would be cut to the end of February.
        if (_wholeMonths) date = QDate(date.year(), date.month(), 1);
        return _set(date, _startOf(date), _startOf(_step(date, 1)));
    }

private:
    static qint64 _startOf(QDate date) { return date.startOfDay().toSecsSinceEpoch(); }
    QDate _step(QDate date, int by) const { return _wholeMonths ? date.addMonths(by) : date.addDays(by); }

    const Day& _set(QDate date, qint64 start, qint64 end) {
        _day.date = date;
        _day.date.getDate(&_day.year, &_day.month, nullptr);
        _start = start;
        _end = end;
        return _day;
    }

    const bool _wholeMonths;
    Day _day;
    qint64 _start = 0;
    qint64 _end = 0;
};

// Which series a period gets; day counts are local calendar days.
LocalStatSeries localStatSeriesOf(const DateFilter& filter, qint64 first, qint64 last) {
    if (filter.year > 0 && filter.month > 0) return LocalStatSeries::day;
    if (filter.start && filter.end) {
        // Both end days count: from 1 January to 31 December 2023 is 364 days apart, so 365 and a
        // series by day; the same dates in 2024 give 366 and a series by year.
        const qint64 days = localStatDateOf(first).daysTo(localStatDateOf(last)) + 1;
        return days <= 365 ? LocalStatSeries::day : LocalStatSeries::year;
    }
    if (filter.year > 0) return LocalStatSeries::month;
    if (!filter.start && !filter.end) return LocalStatSeries::year;
    // Reached by a filter without a year that has only one of start and end.
    return LocalStatSeries::none;
}

// Returns a reference into the bill or to base itself, so neither may be a temporary if the result
// is kept beyond the statement.
const QString& localStatBillCurrency(const Bill& bill, const QString& base) {
    if (bill.extra && bill.extra->curr && bill.extra->curr->srcSymbol && !bill.extra->curr->srcSymbol->isEmpty())
        return *bill.extra->curr->srcSymbol;
    return base;
}

// Spending is tested first, so a bill for which hasBaoxiaoedCompat holds is added as spending
// whatever isAllIncome says. A bill that fits neither branch leaves the set unchanged.
void localStatAddByKind(const Bill& bill, double amount, StatSet& set) {
    if (bill.isAllSpend() || bill.hasBaoxiaoedCompat()) {
        set.addPureSpend(amount);
    } else if (bill.isAllIncome()) {
        set.addPureIncome(amount);
    }
}

}  // namespace

// Position -1 marks an empty slot. Slots of plain zeros would answer a search for id 0 with
// position 0, though nothing was inserted.
std::array<std::pair<qint64, qsizetype>, LocalStatHelper::IdPositions::kSlots>
LocalStatHelper::IdPositions::_emptySlots() {
    std::array<std::pair<qint64, qsizetype>, kSlots> slots;
    slots.fill({0, -1});
    return slots;
}

// Ids that differ by a multiple of 64 share a slot: 5 and 69 both use slot 5 and push each other
// out, which costs a hash lookup but loses nothing, as index holds every id. The cast to size_t
// keeps the slot in range for a negative id: -1 goes to slot 63.
qsizetype LocalStatHelper::IdPositions::find(qint64 id) {
    std::pair<qint64, qsizetype>& slot = recent[size_t(id) % kSlots];
    if (slot.second >= 0 && slot.first == id) return slot.second;
    const auto found = index.constFind(id);
    if (found == index.constEnd()) return -1;
    slot = {id, *found};
    return *found;
}

// Fills the slot as well, so that an older position for the same id cannot be answered from it.
// Stored positions stay right as long as the list they refer to only grows at its end.
void LocalStatHelper::IdPositions::insert(qint64 id, qsizetype position) {
    index.insert(id, position);
    recent[size_t(id) % kSlots] = {id, position};
}

// category is called only for a missing id, so a costly source such as the database lookup in
// _processCateStat runs once per new row. The reference returned holds until the next append to
// stats, which may move the entries.
template <typename MakeCategory>
CategoryStat& LocalStatHelper::CateMap::getOrCreate(qint64 id, const MakeCategory& category) {
    const qsizetype found = index.find(id);
    if (found >= 0) return stats[found];
    // The size before the append is the position the new entry will get, so this line has to come
    // first.
    index.insert(id, stats.size());
    stats.append(CategoryStat(category()));
    return stats.last();
}

// As with getOrCreate, the reference holds only until another parent is added, so it should be
// used at once and not stored.
LocalStatHelper::CateMap& LocalStatHelper::SubMaps::forParent(qint64 parentId) {
    const qsizetype found = index.find(parentId);
    if (found >= 0) return maps[found];
    index.insert(parentId, maps.size());
    maps.append(CateMap());
    return maps.last();
}

TimeRangeStatistics LocalStatHelper::stat(const QList<const TextFilter*>& filters) {
    const DateFilter* dateFilter = nullptr;
    const BookFilter* bookFilter = nullptr;
    const BookMemberFilter* memberFilter = nullptr;
    const CurrencyFilter* currencyFilter = nullptr;
    for (const TextFilter* filter : filters) {
        if (!filter) continue;
        if (auto* d = dynamic_cast<const DateFilter*>(filter)) dateFilter = d;
        else if (auto* b = dynamic_cast<const BookFilter*>(filter)) bookFilter = b;
        else if (auto* m = dynamic_cast<const BookMemberFilter*>(filter)) memberFilter = m;
        else if (auto* c = dynamic_cast<const CurrencyFilter*>(filter)) currencyFilter = c;
    }
    if (!dateFilter || !bookFilter || bookFilter->isEmpty()) return TimeRangeStatistics();

    // Left unset, members lets every bill through; a set that is present but lacks the bill's user
    // rejects it.
    std::optional<QSet<QString>> members;
    if (memberFilter && memberFilter->hasValue()) {
        members.emplace();
        for (const BookMember& member : memberFilter->members) members->insert(member.userId);
    }

    QStringList currencies;
    QSet<QString> seen;
    const QString base = UserApiConfigs::getBaseCurrency();
    // Without a currency filter no bill is dropped for its currency. This differs from
    // _processSorted, which falls back to the base currency for the same missing filter.
    const std::optional<QString> wanted =
        currencyFilter ? std::optional<QString>(currencyFilter->currency) : std::nullopt;

    const std::optional<BookConfig> config = bookFilter->getBookConfig();
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(*dateFilter, config ? &*config : nullptr);
    BillStatQuery query;
    query.userId = AccountManager::instance().getLoginUserId();
    query.bookIds = bookFilter->ids();
    query.start = range.value(0);
    query.end = range.value(1);
    QString lastSymbol;
    // The test also collects currencies, and does so before the currency decides: with EUR wanted,
    // a USD bill is rejected but USD still enters the list. It captures locals of stat by
    // reference, so it must not be called after stat returns.
    query.filter = [&](const Bill& bill) {
        // The members first: the currencies offered are those of the members' bills.
        if (members && !members->contains(bill.userid)) return false;
        const QString& symbol = localStatBillCurrency(bill, base);
        // Bills come in runs of one currency: only a change asks the set.
        if (currencies.isEmpty() || symbol != lastSymbol) {
            lastSymbol = symbol;
            if (!seen.contains(symbol)) {
                seen.insert(symbol);
                currencies.append(symbol);
            }
        }
        return !wanted || *wanted == symbol;
    };
    QList<Bill> bills = BillStatReader::read(query);

    TimeRangeStatistics result = processStat(*dateFilter, *bookFilter, currencyFilter, std::move(bills));
    result.allCurrencies = currencies;
    logger::logd(QStringLiteral("stat allCurrencies=") + currencies.join(QLatin1Char(',')));
    return result;
}

TimeRangeStatistics LocalStatHelper::processStat(const DateFilter& dateFilter, const BookFilter& bookFilter,
                                                 const CurrencyFilter* currencyFilter, QList<Bill> bills) {
    // Bills of a single book are not sorted here and must already come newest first: the pass
    // opens a new group at every change of period, so bills out of order would split one day into
    // several groups.
    if (bookFilter.books.size() > 1) Bill::sortByTime(std::span<Bill>(bills.data(), bills.size()), true);
    QList<const Bill*> inOrder;
    inOrder.reserve(bills.size());
    for (const Bill& bill : std::as_const(bills)) inOrder.append(&bill);
    TimeRangeStatistics result = _processSorted(dateFilter, bookFilter, currencyFilter, inOrder);
    // Moved only after the pass, which reads the bills through pointers into this list.
    result.bills = std::move(bills);
    return result;
}

// The pointer list is taken by value, so sorting it leaves the caller's order alone.
TimeRangeStatistics LocalStatHelper::processStat(const DateFilter& dateFilter, const BookFilter& bookFilter,
                                                 const CurrencyFilter* currencyFilter, QList<const Bill*> bills) {
    if (bookFilter.books.size() > 1) {
        // The order Bill::sortByTime gives: newest first, stable.
        std::stable_sort(bills.begin(), bills.end(), [](const Bill* a, const Bill* b) {
            // Bills of the same second are ordered by packId and then by id, the higher first.
            if (a->time != b->time) return a->time > b->time;
            if (a->packId != b->packId) return a->packId > b->packId;
            return a->id > b->id;
        });
    }
    return _processSorted(dateFilter, bookFilter, currencyFilter, bills);
}

TimeRangeStatistics LocalStatHelper::_processSorted(const DateFilter& dateFilter, const BookFilter& bookFilter,
                                                    const CurrencyFilter* currencyFilter,
                                                    const QList<const Bill*>& bills) {
    // All of these are reset together: a _lastMember left from an earlier pass would make
    // _memberOf index into the emptied list.
    _parentCache.clear();
    _memberIndex.clear();
    _members.clear();
    _lastMember = -1;
    _loginUserId = AccountManager::instance().getLoginUserId();
    if (const auto& user = AccountManager::instance().user()) _loginUserName = user->name;

    // A missing currency filter means the base currency here, and every bill's set below is built
    // with this one value.
    const std::optional<QString> wanted =
        currencyFilter ? currencyFilter->currency : UserApiConfigs::getBaseCurrency();

    const std::optional<BookConfig> config = bookFilter.getBookConfig();
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(dateFilter, config ? &*config : nullptr);
    const qint64 first = range.value(0);
    const qint64 last = range.value(1);
    const LocalStatSeries series = localStatSeriesOf(dateFilter, first, last);

    TimeRangeStatistics result;
    StatSet total;
    QList<std::shared_ptr<TimeGroupStat>> groups;
    // The series is fixed for the whole pass, so at most one of these three is set. The open group
    // joins groups when a bill of another period arrives or, for the last one, after the loop.
    std::shared_ptr<DayStat> openDay;
    std::shared_ptr<MonthStat> openMonth;
    std::shared_ptr<YearStat> openYear;
    // Counts only the days closed inside the loop, not the one still open, so any value above 0
    // means at least two days had bills.
    int dayGroupsClosed = 0;
    std::optional<LocalStatDays::Day> previous;

    CateMap spendParents;
    CateMap incomeParents;
    SubMaps spendSubs;
    SubMaps incomeSubs;
    double interestSpend = 0, interestIncome = 0, uncategorisedSpend = 0, uncategorisedIncome = 0;

    bool membersApart = false;

    // Series by month or year look at the month of a bill alone.
    LocalStatDays days(series != LocalStatSeries::day);
    for (const Bill* billPointer : bills) {
        const Bill& bill = *billPointer;
        const LocalStatDays::Day& day = days.dayOf(bill.time);
        // A group's label needs the time itself, once a group.
        const auto when = [&bill] { return QDateTime::fromSecsSinceEpoch(bill.time); };
        switch (series) {
            case LocalStatSeries::day:
                if (!previous || day.date != previous->date) {
                    if (openDay) {
                        groups.append(openDay);
                        ++dayGroupsClosed;
                    }
                    openDay = std::make_shared<DayStat>();
                    openDay->label = DateTimeExtension::formattedMonthDate(when());
                    // As bills come newest first, this is the time of the newest bill of the day;
                    // the average row later reads it from the first group.
                    openDay->time = bill.time;
                }
                break;
            case LocalStatSeries::month:
                if (!previous || day.year != previous->year || day.month != previous->month) {
                    if (openMonth) groups.append(openMonth);
                    openMonth = std::make_shared<MonthStat>();
                    openMonth->label = DateTimeExtension::formattedMonthShort(when());
                    openMonth->month = day.month;
                }
                break;
            case LocalStatSeries::year:
                if (!previous || day.year != previous->year) {
                    if (openYear) groups.append(openYear);
                    openYear = std::make_shared<YearStat>();
                    openYear->label = DateTimeExtension::formattedYear(when());
                    openYear->year = day.year;
                }
                break;
            case LocalStatSeries::none:
                break;
        }
        previous = day;

        // Every set here starts at zero and takes only these merges.
        const BillStatItem item = BillStatItem::fromBill2(bill, false, wanted);
        // The bill's set goes into its group's, the total and its member's.
        StatSet* targets[5];
        // One open group at most, the total and the member's set make up to three targets for a
        // bill.
        qsizetype targetCount = 0;
        if (openDay) targets[targetCount++] = &openDay->statSet;
        if (openMonth) targets[targetCount++] = &openMonth->statSet;
        if (openYear) targets[targetCount++] = &openYear->statSet;
        targets[targetCount++] = &total;
        // While every bill is one member's, that member's set takes exactly
        // the total's merges, from zero as the total: it is the total, set
        // once the second member shows (before that member's first bill)
        // or at the end.
        MemberStat& member = _memberOf(bill.userid, bill.userName);
        if (!membersApart && _members.size() > 1) {
            // For bills of A, A and B, the third makes the list two long: A takes the total of the
            // first two bills, and B's set begins with the third, which is merged just below.
            _members.first().statSet = total;
            membersApart = true;
        }
        if (membersApart) targets[targetCount++] = &member.statSet;
        StatSet::copyIntoRounded(targets, targetCount, item.statSet);

        double amount = 0;
        // Stays null for the types without a category row, and so keeps their bills out of the
        // booking below.
        CateMap* parents = nullptr;
        SubMaps* subs = nullptr;
        switch (bill.type) {
            case Bill::kTypeSpend:
            case Bill::kTypeInterestPaid:
                amount = item.statSet.pureSpend;
                parents = &spendParents;
                subs = &spendSubs;
                break;
            case Bill::kTypeIncome:
            case Bill::kTypeInterestReceived:
                amount = item.statSet.pureIncome;
                parents = &incomeParents;
                subs = &incomeSubs;
                break;
            // What is left of a reimbursed bill is counted by the special
            // "Reimb. Expenses" (or "Reimb. Income") row alone, so that the
            // rows add up to the period's totals.
            default:
                break;
        }
        // Only a positive amount gets to _processCateStat, so a bill that counts for nothing
        // creates no row. When the call returns false it has touched no row, and the amount goes
        // to one of four sums, chosen by the side the bill is on and by whether it is interest.
        if (parents && amount > 0 && !_processCateStat(bill, amount, *parents, *subs)) {
            const bool interest = bill.type == Bill::kTypeInterestPaid || bill.type == Bill::kTypeInterestReceived;
            const bool spending = parents == &spendParents;
            double& sum = spending ? (interest ? interestSpend : uncategorisedSpend)
                                   : (interest ? interestIncome : uncategorisedIncome);
            sum = Decimal::add(sum, amount);
        }
    }

    // Without bills there is no member, and first() must not be called on an empty list.
    if (!membersApart && !_members.isEmpty()) _members.first().statSet = total;
    result.statSet = total;
    const S& s = S::current();
    // Fills what the three kinds of average row share and puts the row behind the real groups. A
    // count below 1 gives no set, and then no row is added.
    const auto appendAverage = [&](std::shared_ptr<TimeGroupStat> average, qint64 count) {
        const std::optional<StatSet> set = getAverageStatSet(total, count);
        if (!set) return;
        average->isAverage = true;
        average->averageCount = count;
        average->statSet = *set;
        groups.append(std::move(average));
    };
    switch (series) {
        case LocalStatSeries::year: {
            if (openYear) groups.append(openYear);
            // Taken before the average row joins the list. Years without bills have no group and
            // do not count: bills in 2021 and 2023 alone are averaged over 2.
            const qint64 n = groups.size();
            auto average = std::make_shared<YearStat>();
            average->label = s.average();
            appendAverage(average, n);
            result.timeGroupStats = groups;
            break;
        }
        case LocalStatSeries::month: {
            if (openMonth) groups.append(openMonth);
            // Months count the same way, only those with bills.
            const qint64 n = groups.size();
            auto average = std::make_shared<MonthStat>();
            average->label = s.average();
            appendAverage(average, n);
            result.timeGroupStats = groups;
            break;
        }
        case LocalStatSeries::day:
            // A series needs two days or more.
            if (dayGroupsClosed > 0) {
                // The last day is still open, as only the first bill of another day closes one. A
                // closed group also proves that openDay is set.
                groups.append(openDay);
                // Days up to the later of today and the newest bill's day, within the period.
                const QDate today = localStatDateOf(zelto::clock::nowSeconds());
                const QDate newest = localStatDateOf(static_cast<const DayStat&>(*groups.first()).time);
                // Unlike months and years, days without bills count. For a period of 1 to 31 March
                // with today on 10 March and the newest bill on 12 March, end is 12 March and d is
                // 12; from April on, end is cut to 31 March and d is 31.
                QDate end = std::max(today, newest);
                end = std::min(end, localStatDateOf(last));
                const qint64 d = localStatDateOf(first).daysTo(end) + 1;
                logger::logd(QStringLiteral("stat day count=%1").arg(d));
                auto average = std::make_shared<DayStat>();
                average->label = s.average();
                average->time = -1;
                appendAverage(average, d);
                result.timeGroupStats = groups;
            }
            break;
        case LocalStatSeries::none:
            break;
    }

    // Has to run before the moves below, which take the rows out of the maps.
    _outputSubCateList(spendParents, spendSubs);
    _outputSubCateList(incomeParents, incomeSubs);
    QList<CategoryStat> spend = std::move(spendParents.stats);
    QList<CategoryStat> income = std::move(incomeParents.stats);
    // The fee, reimbursement and refund amounts are fields of the total, while interest and
    // uncategorised amounts come from the sums kept in the loop. All these rows follow the
    // ordinary categories in the lists.
    addSpecialTypeCategoryStat(spend, total.transferFee, kFeeId, s.fee(), QStringLiteral("cate_special_fee.png"));
    addSpecialTypeCategoryStat(spend, total.baoxiaoSpend, kBaoxiaoSpendId, s.baoxiao_spend(),
                               QStringLiteral("cate_special_bx.png"));
    addSpecialTypeCategoryStat(income, total.baoxiaoIncome, kBaoxiaoIncomeId, s.baoxiao_income(),
                               QStringLiteral("cate_special_bx.png"));
    addSpecialTypeCategoryStat(spend, total.refundSpend, kRefundSpendId, s.refund_spend_title(),
                               QStringLiteral("cate_special_refund.png"));
    addSpecialTypeCategoryStat(income, total.refundIncome, kRefundIncomeId, s.refund_income_title(),
                               QStringLiteral("cate_special_refund.png"));
    addSpecialTypeCategoryStat(spend, interestSpend, kInterestSpendId, s.zhaiwu_lixi_outcome(),
                               QStringLiteral("cate_special_interest.png"));
    addSpecialTypeCategoryStat(income, interestIncome, kInterestIncomeId, s.zhaiwu_lixi_income(),
                               QStringLiteral("cate_special_interest.png"));
    addSpecialTypeCategoryStat(spend, uncategorisedSpend, kUncategorisedSpendId, s.stat_uncategorised(),
                               QStringLiteral("cate_special_none.png"));
    addSpecialTypeCategoryStat(income, uncategorisedIncome, kUncategorisedIncomeId, s.stat_uncategorised(),
                               QStringLiteral("cate_special_none.png"));
    result.spendCateStats = std::move(spend);
    result.incomeCateStats = std::move(income);
    // After this move _memberIndex and _lastMember name positions the helper no longer holds, so
    // _memberOf must not run again before the reset at the start of a pass.
    result.memberStats = std::move(_members);
    return result;
}

std::optional<StatSet> LocalStatHelper::getAverageStatSet(const StatSet& total, qint64 count) {
    if (count < 1) return std::nullopt;
    // A plain division: the average is not rounded like a sum.
    StatSet set;
    // The full totals go into the plain fields: a totalSpend of 100 over 3 periods gives 33.33 and
    // so on, with no rounding to cents.
    set.pureSpend = total.totalSpend() / double(count);
    set.pureIncome = total.totalIncome() / double(count);
    // The 1 only marks a side that has an amount; it is not a number of bills.
    if (set.pureSpend > 0) set.spendCount = 1;
    if (set.pureIncome > 0) set.incomeCount = 1;
    return set;
}

void LocalStatHelper::addSpecialTypeCategoryStat(QList<CategoryStat>& list, double amount, qint64 id,
                                                 const QString& name, const QString& iconFile) {
    // Written as a negation so that a NaN amount is turned away too.
    if (!(amount > 0)) return;
    CategoryStat stat(Category::buildTypedCategory(int(id), name, QStringLiteral("assets/icons/") + iconFile));
    stat.statSet.addPureSpend(amount);
    list.append(std::move(stat));
}

// An amount on a sub-category is booked twice, on its own row under the parent and on the parent's
// row, which therefore includes its children. With 30 spent on a sub-category and 20 directly on
// its parent, the parent's row holds 50, the sub-category's 30, and only the 20 is added to the
// parent's self value.
bool LocalStatHelper::_processCateStat(const Bill& bill, double amount, CateMap& parents, SubMaps& subs) {
    if (!bill.category) return false;
    const Category& category = *bill.category;
    // A missing parent reads as -1 and a missing level as 1, so a category with neither is taken
    // as top level.
    const qint64 parentId = category.parentId.value_or(-1);
    const int level = category.level.value_or(1);
    if (level == 2 && parentId > 0) {
        __process_single_cate_stat(bill, amount, subs.forParent(parentId));
        CategoryStat& parent = parents.getOrCreate(parentId, [&] {
            std::optional<Category> found = _parentCategory(bill, parentId);
            return found ? *found : _buildEmptyParentCategory(parentId, bill.type);
        });
        localStatAddByKind(bill, amount, parent.statSet);
        return true;
    }
    // A level 1 category with parentId 0 does not pass; the parent must be -1 or missing.
    if (level == 1 && parentId == -1) {
        __process_single_cate_stat(bill, amount, parents);
        return true;
    }
    // Any other category stays out of the category rows, as a bill without
    // one does; the caller books its amount on the uncategorised row.
    return false;
}

// The row's id is the bill's cateid, else the category's id, else -1. The bill must have a
// category even when cateid is set, as the fallback is evaluated in any case.
CategoryStat& LocalStatHelper::__process_single_cate_stat(const Bill& bill, double amount, CateMap& map) {
    CategoryStat& stat = map.getOrCreate(bill.cateid.value_or(bill.category->id.value_or(-1)), [&] { return *bill.category; });
    localStatAddByKind(bill, amount, stat.statSet);
    // Self value is what is booked on a top-level category directly, apart from what its
    // sub-categories bring. The test looks at the category the row was created with, not at this
    // bill's.
    if (amount != 0 && stat.cateName && stat.cateName->level.value_or(1) == 1 && stat.cateName->parentId.value_or(-1) == -1)
        stat.addSelfValue(amount);
    return stat;
}

// Tries the bill's own parent category first, then the cache, and the database last.
std::optional<Category> LocalStatHelper::_parentCategory(const Bill& bill, qint64 parentId) {
    if (bill.parentCategory && bill.parentCategory->id == parentId) return bill.parentCategory;
    const auto cached = _parentCache.constFind(parentId);
    if (cached != _parentCache.constEnd()) return *cached;
    std::optional<Category> found;
    if (auto row = CategoryDao().findById(SqlValue(parentId))) found = *row;
    // A parent that was not found is cached too, as an empty optional, so the spending and the
    // income rows together cost one query for it.
    _parentCache.insert(parentId, found);
    return found;
}

// The id as text serves as the name. Level 1 and parent -1 make the row pass the top-level test
// for self values, and the id is what _outputSubCateList needs to find the sub-categories.
Category LocalStatHelper::_buildEmptyParentCategory(qint64 parentId, qint64 billType) {
    Category c(QString::number(parentId), int(billType));
    c.id = parentId;
    c.parentId = -1;
    c.level = 1;
    return c;
}

// Matches by the id in the parent row's category, so a row without that id gets no sub-list, and
// neither does one whose sub-categories had no bills.
void LocalStatHelper::_outputSubCateList(CateMap& parents, SubMaps& subs) {
    for (CategoryStat& parent : parents.stats) {
        if (!parent.cateName || !parent.cateName->id) continue;
        const qsizetype found = subs.index.find(*parent.cateName->id);
        if (found < 0) continue;
        parent.subList = subs.maps.at(found).stats;
    }
}

// The reference holds until a call adds another member, as the append may move the list;
// _processSorted uses it for the current bill only.
MemberStat& LocalStatHelper::_memberOf(const QString& userId, const std::optional<QString>& userName) {
    // Bills of one member come in runs: the member of the bill before, with
    // the same name, is the one found and named as before.
    if (_lastMember >= 0 && userId == _lastMemberUserId && userName == _lastMemberUserName) return _members[_lastMember];
    auto found = _memberIndex.constFind(userId);
    if (found == _memberIndex.constEnd()) {
        // The new member's position is the size before the append below.
        found = _memberIndex.insert(userId, _members.size());
        _members.append(MemberStat());
    }
    MemberStat& member = _members[*found];
    std::optional<QString> name = userName;
    // The login user's name fills in only for that user's own bills. The test for an empty id
    // keeps a bill without a user from matching when the login id is empty as well.
    if ((!name || name->isEmpty()) && !userId.isEmpty() && userId == _loginUserId) name = _loginUserName;
    member.userid = userId;
    member.userName = name && !name->isEmpty() ? *name : QStringLiteral("None");
    _lastMember = *found;
    _lastMemberUserId = userId;
    // Keeps the name as the bill gave it, not the one filled in above, because the shortcut at the
    // top compares it with the next bill's own name.
    _lastMemberUserName = userName;
    return member;
}
