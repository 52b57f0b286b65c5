/*
 * Loads the statistics for a set of filters and turns a result into list rows, summary cells and
 * tip lines. refresh copies the filters, runs the engine from the event loop and passes the result
 * to the view. The free functions keep no state and work only from their arguments and the current
 * language's texts. Rows carry indexes instead of data, so they have to be read against the same
 * statistics and kind they were built from.
 */
#include "stat/stat_presenter_impl.h"

#include <QPointer>
#include <QTimer>

#include "core/database/db_error.h"
#include "stat/local_stat_helper.h"
#include "generated/l10n/s.h"
#include "utils/logger.h"

StatPresenterImpl::StatPresenterImpl(StatView* view, QObject* parent) : QObject(parent), _view(view) {}

void StatPresenterImpl::refresh(const DateFilter& date, const BookFilter& books, const BookMemberFilter& members,
                                const std::optional<CurrencyFilter>& currency) {
    // Three calls in one turn take the numbers 1, 2 and 3. When their timers fire, only the third
    // still equals _sequence, so the first two return without touching the database.
    const int sequence = ++_sequence;
    // The caller's filters may change or be gone by the time the timer fires, so the load works on
    // its own copies, which the shared pointers keep alive as long as the lambda.
    auto bookCopy = std::make_shared<BookFilter>();
    bookCopy->copy(books, false);
    auto memberCopy = std::make_shared<BookMemberFilter>();
    memberCopy->copy(&members, false);
    // Passing this as the context object keeps Qt from calling the lambda once the presenter is
    // destroyed. The load runs on the presenter's thread and holds up its event loop until it
    // ends.
    QTimer::singleShot(0, this, [this, sequence, date, bookCopy, memberCopy, currency] {
        if (sequence != _sequence) return;  // a newer load is queued
        try {
            const TimeRangeStatistics result = _loadFromDB(date, *bookCopy, *memberCopy, currency);
            // The result is dropped if a refresh or detachView took place while the engine ran.
            if (sequence != _sequence || !_view) return;
            // Counted before the call, so the view already sees its own delivery in delivered().
            // Superseded, failed and detached loads stay uncounted.
            ++_delivered;
            _view->onGetData(result);
        } catch (const DbError& error) {
            // Only DbError is handled here; another exception type would leave the lambda. The
            // failure goes to the log even when the view is detached.
            logger::loge(QStringLiteral("stat load failed: ") + QString::fromUtf8(error.what()));
            if (_view) _view->onLoadFailed(QString::fromUtf8(error.what()));
        }
    });
}

TimeRangeStatistics StatPresenterImpl::_loadFromDB(const DateFilter& date, const BookFilter& books,
                                                   const BookMemberFilter& members,
                                                   const std::optional<CurrencyFilter>& currency) {
    // The engine gets plain addresses, so the filters have to stay alive for the whole call. A
    // missing currency choice is passed as a null pointer.
    return LocalStatHelper().stat({&date, &books, &members, currency ? &*currency : nullptr});
}

int statKindAfterLoad(const TimeRangeStatistics& statistics, int shownKind) {
    // Only the list of the shown kind is tested. With both lists empty the kind still flips, 0 to
    // 1 and 1 to 0. Any value other than 1 reads the spending list.
    const auto& list = shownKind == 1 ? statistics.incomeCateStats : statistics.spendCateStats;
    if (!list || list->isEmpty()) return shownKind == 1 ? 0 : 1;
    return shownKind;
}

bool statShowsBookRangeNotice(const DateFilter& date, const BookFilter& books) {
    return date.isMonthFilter() && books.books.size() > 1 && !books.getBookConfig();
}

QList<StatListRow> statListRows(const TimeRangeStatistics& statistics, int kind) {
    using K = StatListRow::Kind;
    // The notice and summary rows are present for every result, as is the footer. With two
    // categories, three time groups and one member the list has 11 rows: notice, summary, chart,
    // category header, two categories, time header, three time rows and footer.
    QList<StatListRow> rows{{K::notice}, {K::summary}};
    const bool hasTime = statistics.hasTimeGrouplStats();
    if (hasTime) rows.append({K::timeChart});
    if (statistics.memberStats && statistics.memberStats->size() >= 2) rows.append({K::memberPie});
    const auto& cates = kind == 1 ? statistics.incomeCateStats : statistics.spendCateStats;
    if (cates && !cates->isEmpty()) {
        rows.append({K::categoryHeader});
        for (int i = 0; i < cates->size(); ++i) rows.append({K::category, i});
    }
    if (hasTime) {
        rows.append({K::timeHeader});
        // hasTime has to imply that timeGroupStats is present, since it is dereferenced here
        // without a test of its own.
        for (int i = 0; i < statistics.timeGroupStats->size(); ++i) rows.append({K::timeRow, i});
    }
    rows.append({K::footer});
    return rows;
}

QString statAverageTitle(const TimeGroupStat& stat) {
    const S& s = S::current();
    if (dynamic_cast<const YearStat*>(&stat)) return s.stat_year_average_spend();
    if (dynamic_cast<const MonthStat*>(&stat)) return s.stat_month_average_spend();
    if (dynamic_cast<const DayStat*>(&stat)) return s.stat_daily_average_spend();
    // A series that is none of the three types gets an empty title.
    return QString();
}

QList<StatTopCell> statTopCells(const TimeRangeStatistics& statistics) {
    using A = StatTopCell::Action;
    const S& s = S::current();
    const StatSet& t = statistics.statSet;
    QList<StatTopCell> cells;
    // These are the amounts that statSpendTip and statIncomeTip list below their two totals. A
    // line added there needs its test here too, or the cell won't offer the tip when that amount
    // is the only extra.
    const bool spendTip = t.baoxiaoSpend > 0 || t.transferFee > 0 || t.zhaiwuLixiSpend > 0 || t.refundSpend > 0;
    const bool incomeTip = t.baoxiaoIncome > 0 || t.refundIncome > 0 || t.zhaiwuLixiIncome > 0;
    cells.append({s.spend(), t.totalSpend(), false, spendTip ? A::spendTip : A::none});
    cells.append({s.income(), t.totalIncome(), false, incomeTip ? A::incomeTip : A::none});
    cells.append({s.balance(), t.jieYu(), false, A::balanceTip});
    // A null average means there is nothing to average, and the cell is left out.
    if (const TimeGroupStat* average = statistics.getAverageSpend())
        cells.append({statAverageTitle(*average), average->statSet.totalSpend(), false, A::averageTip});
    if (t.transfer > 0) cells.append({s.tranfser(), t.transfer, false, A::billsOfType, 2, s.tranfser()});
    if (t.creditHuanKuan > 0)
        cells.append({s.credit_huankuan(), t.creditHuanKuan, false, A::billsOfType, 3, s.credit_huankuan()});
    // The first of these three cells opens the page with argument 0, the income and spend cells
    // both with 1.
    if (t.totalBaoXiao > 0) cells.append({s.baoxiao(), t.totalBaoXiao, false, A::bxPage, 0});
    if (t.baoxiaoIncome > 0) cells.append({s.baoxiao_income(), t.baoxiaoIncome, false, A::bxPage, 1});
    if (t.baoxiaoSpend > 0) cells.append({s.baoxiao_spend(), t.baoxiaoSpend, false, A::bxPage, 1});
    if (t.transferFee > 0)
        cells.append({s.fee(), t.transferFee, false, A::feeSheet, -1, s.stat_fee_bills_title()});
    if (t.coupon > 0) cells.append({s.coupon_short(), t.coupon, false, A::couponSheet, -1, s.stat_coupon_bills_title()});
    if (t.refund > 0) cells.append({s.refund_title(), t.refund, false, A::billsOfType, 20, s.refund_title_records()});
    if (t.refundIncome > 0)
        cells.append({s.refund_income_title(), t.refundIncome, false, A::refundDiff, -1, s.refund_income_title()});
    if (t.refundSpend > 0)
        cells.append({s.refund_spend_title(), t.refundSpend, false, A::refundDiff, -1, s.refund_spend_title()});
    // Compared with zero instead of tested for being above it, so a negative total gets its cell
    // as well. The same holds for the budget flag below.
    if (t.totalFlagCount() != 0)
        cells.append({s.bill_flag_not_count_short(), t.totalFlagCount(), false, A::flagList, 0,
                      s.bill_flag_not_count_short()});
    if (t.totalFlagBudget() != 0)
        cells.append({s.bill_flag_not_budget_short(), t.totalFlagBudget(), false, A::flagList, 1,
                      s.bill_flag_not_budget_short()});
    // The count is stored as a double to fit the shared value field; isCount set to true marks it
    // as no amount of money.
    if (t.imageCount > 0) cells.append({s.image(), double(t.imageCount), true, A::none});
    return cells;
}

namespace {

QString statTipLine(const QString& label, const QString& value) { return label + S::current().common_colon() + value; }

}  // namespace

QStringList statSpendTip(const StatSet& t, const StatMoneyFormat& format) {
    const S& s = S::current();
    // The two totals are listed even at zero, the extras only above zero: a fee of 2 and no other
    // extra gives three lines.
    QStringList lines{statTipLine(s.total_spend(), format(t.totalSpend())),
                      statTipLine(s.total_pure_spend(), format(t.pureSpend))};
    if (t.transferFee > 0) lines << statTipLine(s.fee(), format(t.transferFee));
    if (t.baoxiaoSpend > 0) lines << statTipLine(s.baoxiao_spend(), format(t.baoxiaoSpend));
    if (t.refundSpend > 0) lines << statTipLine(s.refund_spend_title(), format(t.refundSpend));
    if (t.zhaiwuLixiSpend > 0) lines << statTipLine(s.zhaiwu_lixi_outcome(), format(t.zhaiwuLixiSpend));
    return lines;
}

QStringList statIncomeTip(const StatSet& t, const StatMoneyFormat& format) {
    const S& s = S::current();
    QStringList lines{statTipLine(s.total_income(), format(t.totalIncome())),
                      statTipLine(s.total_pure_income(), format(t.pureIncome))};
    if (t.baoxiaoIncome > 0) lines << statTipLine(s.baoxiao_income(), format(t.baoxiaoIncome));
    if (t.refundIncome > 0) lines << statTipLine(s.refund_income_title(), format(t.refundIncome));
    if (t.zhaiwuLixiIncome > 0) lines << statTipLine(s.zhaiwu_lixi_income(), format(t.zhaiwuLixiIncome));
    return lines;
}

QStringList statBalanceTip(const StatSet& t, const StatMoneyFormat& format) {
    const S& s = S::current();
    // The last line spells out the sum, as in "500 - 300 = 200" with a plain format. Its result
    // comes from jieYu and isn't subtracted here, so the line adds up only while jieYu equals
    // income less spending.
    return {statTipLine(s.total_income(), format(t.totalIncome())),
            statTipLine(s.total_spend(), format(t.totalSpend())),
            statTipLine(s.balance(), format(t.totalIncome()) + QStringLiteral(" - ") + format(t.totalSpend()) +
                                         QStringLiteral(" = ") + format(t.jieYu()))};
}

QStringList statAverageTip(const TimeRangeStatistics& statistics, const StatMoneyFormat& format) {
    const TimeGroupStat* average = statistics.getAverageSpend();
    if (!average) return {};
    const S& s = S::current();
    // Days are the fallback label; month groups are tested before year groups.
    QString countLabel = s.day_count();
    if (statistics.hasTimeGroupOfMonth()) countLabel = s.month_count();
    else if (statistics.hasTimeGroupOfYear()) countLabel = s.year_count();
    return {statTipLine(countLabel, QString::number(average->averageCount)),
            statTipLine(s.total_spend(), format(statistics.statSet.totalSpend())),
            statTipLine(statAverageTitle(*average), format(average->statSet.totalSpend()))};
}
