/*
 * Loads the bills behind one subject and turns them into header cells, averages, tip lines and
 * chart data. load picks the query by the subject's kind, then hands the bills to a day or month
 * list through refresh. The remaining functions work from that list or its totals: headerCells
 * calls averages, and an Averages value is what the two tip builders spell out. The kind numbers,
 * 0 for spending and 1 for income, are also the keys into the list's cateStats.
 */
#include "stat/single_stat_loader.h"

#include <QDate>
#include <QSet>
#include <algorithm>

#include "bean/billlist/range_bill_lists.h"
#include "bean/book_config.h"
#include "bean/filter/book_filter.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "utils/login_session.h"

namespace {
// The factories below start here and then fill only the optional that matches the kind, so the
// other optionals stay empty. Readers of a subject go by kind first and then check that one
// optional.
SingleStatSubject singleStatOf(SingleStatSubject::Kind kind) {
    SingleStatSubject s;
    s.kind = kind;
    return s;
}
}  // namespace

SingleStatSubject SingleStatSubject::ofCategory(const Category& c) {
    SingleStatSubject s = singleStatOf(Kind::category);
    s.category = c;
    return s;
}
SingleStatSubject SingleStatSubject::ofTag(const Tag& t) {
    SingleStatSubject s = singleStatOf(Kind::tag);
    s.tag = t;
    return s;
}
SingleStatSubject SingleStatSubject::ofTagGroup(const TagGroup& g) {
    SingleStatSubject s = singleStatOf(Kind::tagGroup);
    s.tagGroup = g;
    return s;
}
SingleStatSubject SingleStatSubject::ofMember(const BookMember& m) {
    SingleStatSubject s = singleStatOf(Kind::member);
    s.member = m;
    return s;
}
SingleStatSubject SingleStatSubject::ofAsset(const Asset& a) {
    SingleStatSubject s = singleStatOf(Kind::asset);
    s.asset = a;
    return s;
}

// The fields are public, so a kind can be set without its payload; each case checks its optional
// before reading it. A category, tag group or member may also be present but unnamed, which gives
// an empty string too.
QString SingleStatSubject::name() const {
    switch (kind) {
        case Kind::category: return category ? category->name.value_or(QString()) : QString();
        case Kind::tag: return tag ? tag->name : QString();
        case Kind::tagGroup: return tagGroup ? tagGroup->name.value_or(QString()) : QString();
        case Kind::member: return member ? member->name.value_or(QString()) : QString();
        case Kind::asset: return asset ? asset->name : QString();
        case Kind::other: break;
    }
    return QString();
}

QString SingleStatSubject::title() const {
    const S& s = S::current();
    QString head;
    switch (kind) {
        case Kind::category: head = s.category(); break;
        case Kind::tag: head = s.tag_stat_title(); break;
        case Kind::tagGroup: head = s.tag_group_stat_title(); break;
        case Kind::member: head = s.book_member_stat_title(); break;
        case Kind::asset: head = s.asset__stat_title(); break;
        case Kind::other: return QString();
    }
    // The hyphen is added even when name() is empty, so such a title ends in "-".
    return head + QLatin1Char('-') + name();
}

// Both parts must be set: a year without a month is grouped by month, like a filter with neither.
bool SingleStatResult::byDay() const { return dateFilter.year >= 1 && dateFilter.month >= 1; }

namespace single_stat {

namespace {

QList<Bill> singleStatBills(const SingleStatSubject& subject, const DateFilter& period) {
    const QString user = LoginSession::current().loginUserId();
    // The range holds the start first and the end second, and a missing element reads as 0. The
    // tag and asset queries below take the end before the start; both are qint64, so the compiler
    // would not notice a swap.
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(period, nullptr);
    const qint64 start = range.value(0, 0);
    const qint64 end = range.value(1, 0);
    BillDao dao;
    BillDao::List found;
    switch (subject.kind) {
        case SingleStatSubject::Kind::tag:
            if (subject.tag) found = dao.listByTag(user, QSet<QString>{subject.tag->id}, end, start);
            break;
        case SingleStatSubject::Kind::tagGroup: {
            QSet<QString> ids;
            if (subject.tagGroup && subject.tagGroup->tags)
                for (const Tag& t : *subject.tagGroup->tags) ids.insert(t.id);
            // A group without tags stands for no tag: it lists no bills.
            if (!ids.isEmpty()) found = dao.listByTag(user, ids, end, start);
            break;
        }
        case SingleStatSubject::Kind::category:
            // A category is looked up under its own user id, and under the logged-in user only
            // when it has none. This query takes the period itself instead of start and end. A
            // category without an id loads nothing.
            if (subject.category && subject.category->id)
                found = dao.listByCategory(subject.category->userid.value_or(user), subject.category->bookId.value_or(-1), *subject.category->id,
                                           period, nullptr, true);
            break;
        case SingleStatSubject::Kind::member:
            if (subject.member) {
                // The filter limits the query to the book this membership belongs to; only the
                // book's id matters here, so its name is left empty.
                const BookFilter books(Book(subject.member->bookId, QString()));
                found = dao.listByMember(user, subject.member->userId, period, books);
            }
            break;
        case SingleStatSubject::Kind::asset:
            if (subject.asset) found = dao.listByAsset(user, subject.asset->assetId, end, start);
            break;
        case SingleStatSubject::Kind::other:
            break;
    }
    QList<Bill> bills;
    bills.reserve(found.size());
    // Copies the bills out of their pointers and drops null entries, so the result can be shorter
    // than what was found.
    for (const auto& b : found)
        if (b) bills.append(*b);
    return bills;
}

// Any kind other than 1 is read as spending.
double singleStatTotal(const StatSet& s, int kind) { return kind == 1 ? s.totalIncome() : s.totalSpend(); }

// The shortest decimal form with at least one decimal: 80.0, 1234.5.
QString singleStatPlain(double v) {
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3. 80 gives
    // "80" and then "80.0", while 1e15 gives "1e+15" and stays so, because ".0" after an exponent
    // would not be a number.
    QString text = QString::number(v, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

}  // namespace

SingleStatResult load(const SingleStatSubject& subject, const DateFilter& period) {
    SingleStatResult result;
    // Must come before the byDay() call below, which reads this field; otherwise the grouping
    // would follow a default filter.
    result.dateFilter = period;
    const bool tags = subject.kind == SingleStatSubject::Kind::tagGroup;
    if (result.byDay()) result.list = std::make_shared<RangeBillListDay>(false, tags);
    else result.list = std::make_shared<RangeBillListMonth>(std::nullopt, tags);
    result.list->refresh(singleStatBills(subject, period));
    return result;
}

std::optional<Averages> averages(const SingleStatSubject& subject, const DateFilter& period, const StatSet& total) {
    if (subject.kind != SingleStatSubject::Kind::category || !subject.category) return std::nullopt;
    const S& s = S::current();
    Averages a;
    // Type 0 is spending and every other type counts as income. The total and the bill count below
    // must both follow this kind, or perBill would divide one kind's money by the other's bills.
    a.kind = subject.category->type == 0 ? 0 : 1;
    a.total = singleStatTotal(total, a.kind);
    a.count = a.kind == 0 ? total.spendCount : total.incomeCount;
    a.perBill = a.count > 0 ? a.total / double(a.count) : 0;
    // A year alone is averaged over its months, a year with a month over its days. For a total of
    // 300 from 4 bills, perBill is 75, and over 12 months perPeriod is 25. Without a year neither
    // branch runs and the label stays empty.
    if (period.year >= 1 && period.month < 1) {
        a.periodCount = period.getMonthCountOfYearFilter();
        a.periodLabel = s.average_per_month();
        a.unitLabel = s.month_count();
    } else if (period.year >= 1 && period.month >= 1) {
        a.periodCount = period.getDayCountOfMonthFilter();
        a.periodLabel = s.average_per_day();
        a.unitLabel = s.day_count();
    }
    // An empty label leaves perPeriod unset, which tells headerCells to omit the cell; a period
    // count of 0 gives an average of 0 instead of a division by zero.
    if (!a.periodLabel.isEmpty()) a.perPeriod = a.periodCount > 0 ? a.total / a.periodCount : 0;
    return a;
}

QList<HeaderCell> headerCells(const SingleStatSubject& subject, const DateFilter& period,
                              const RangeBillListBase& list) {
    const S& s = S::current();
    const StatSet& t = list.totalStat;
    QList<HeaderCell> cells;
    // Cells appear in the order of these calls, and those whose condition is false are skipped.
    // The helper marks values as amounts, so the bill and image counts are appended directly with
    // isCount set.
    const auto add = [&cells](const QString& label, double value, bool when, HeaderCell::Action action = {},
                              bool common = false) {
        if (when) cells.append(HeaderCell{label, value, false, action, common, QString()});
    };
    add(s.total_spend(), t.totalSpend(), t.totalSpend() > 0);
    add(s.total_income(), t.totalIncome(), t.totalIncome() > 0);
    // With only one kind present the balance would merely repeat that amount, so it needs both.
    add(s.balance(), t.jieYu(), t.totalSpend() > 0 && t.totalIncome() > 0);
    if (list.billCount() > 0) cells.append(HeaderCell{s.total_count(), double(list.billCount()), true, {}, false, {}});
    const std::optional<Averages> a = averages(subject, period, t);
    if (a) {
        add(s.average_per_count(), a->perBill, a->perBill > 0, HeaderCell::Action::perBillTip);
        // Unlike perBill, a period average of 0 is still shown once it is set.
        if (a->perPeriod) add(a->periodLabel, *a->perPeriod, true, HeaderCell::Action::periodTip);
    }
    add(s.baoxiao(), t.totalBaoXiao, t.totalBaoXiao > 0);
    add(s.baoxiao_income(), t.baoxiaoIncome, t.baoxiaoIncome > 0);
    add(s.refund_title(), t.refund, t.refund > 0);
    add(s.tranfser(), t.transfer, t.transfer > 0);
    add(s.credit_huankuan(), t.creditHuanKuan, t.creditHuanKuan > 0);
    add(s.fee(), t.transferFee, t.transferFee > 0, {}, true);
    add(s.coupon_short(), t.coupon, t.coupon > 0, {}, true);
    add(s.refund_income_title(), t.refundIncome, t.refundIncome > 0);
    add(s.bill_flag_not_count_short(), t.totalFlagCount(), t.totalFlagCount() > 0, HeaderCell::Action::notCountSheet);
    add(s.bill_flag_not_budget_short(), t.totalFlagBudget(), t.totalFlagBudget() > 0,
        HeaderCell::Action::notBudgetSheet);
    if (t.imageCount > 0)
        cells.append(HeaderCell{s.image(), double(t.imageCount), true, {}, false, s.bill_image_count_suffix()});
    return cells;
}

QStringList perBillTip(const Averages& a, const std::function<QString(double)>& format) {
    const S& s = S::current();
    // For a total of 300 and 4 bills the last line reads "300.0/4=" followed by format(75). The
    // inputs keep their plain form; only the result goes through the caller's format.
    const QString T = singleStatPlain(a.total);
    const QString n = QString::number(a.count);
    return {s.total_amount() + QStringLiteral(": ") + T, s.bill_count() + QStringLiteral(": ") + n,
            s.average() + QStringLiteral(": ") + T + QLatin1Char('/') + n + QLatin1Char('=') + format(a.perBill)};
}

QStringList periodTip(const Averages& a, const std::function<QString(double)>& format) {
    const S& s = S::current();
    const QString T = singleStatPlain(a.total);
    const QString m = QString::number(a.periodCount);
    // unitLabel and periodCount were set together by averages, so the line names months or days to
    // match the divisor. An unset perPeriod is formatted as 0.
    return {s.total_amount() + QStringLiteral(": ") + T, a.unitLabel + QStringLiteral(": ") + m,
            s.average() + QStringLiteral(": ") + T + QLatin1Char('/') + m + QLatin1Char('=') +
                format(a.perPeriod.value_or(0))};
}

bool hasBothKinds(const RangeBillListBase& list) {
    // value() returns an empty container for an absent key, so a kind that is missing and one
    // without categories are treated alike.
    return !list.cateStats.value(0).isEmpty() && !list.cateStats.value(1).isEmpty();
}

int chartKind(const SingleStatSubject& subject, const RangeBillListBase& list, int chosen) {
    if (subject.kind == SingleStatSubject::Kind::category && subject.category)
        return subject.category->type == 0 ? 0 : 1;
    const bool spend = !list.cateStats.value(0).isEmpty();
    const bool income = !list.cateStats.value(1).isEmpty();
    // The choice counts only when both kinds have categories, or when neither has; it is then
    // returned unchanged, without a range check. With one kind present, that kind wins over the
    // choice.
    if (spend && income) return chosen;
    if (spend) return 0;
    if (income) return 1;
    return chosen;
}

QList<CategoryStat> categoryStats(const RangeBillListBase& list, int kind) {
    QList<CategoryStat> stats = list.cateStats.value(kind).values();
    // Sorts a copy, so the list's own statistics keep their order. Being stable, the sort leaves
    // categories of equal value in the order values() gave them.
    std::stable_sort(stats.begin(), stats.end(),
                     [](const CategoryStat& a, const CategoryStat& b) { return a.getValue() > b.getValue(); });
    return stats;
}

}  // namespace single_stat
