// The home page's grouped list: a whole rebuild of a month (3,000 bills,
// grouped by day) and of a year (36,000 bills, grouped by month), and the
// single-bill append the page does on every new bill.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>

#include "bean/billlist/home_page_data_list.h"
#include "support/bill_fixtures.h"
#include "bench_size.h"

namespace {

// Bills spread evenly over the period, a realistic mix of types, a third
// with a category and a few with refunds, tags or reimbursement receipts.
QList<Bill> billListBenchBills(int count, const QDate& first, int days) {
    // The count that comes back replaces the requested one, so the spacing below follows the real
    // number of bills and still covers the whole period.
    count = benchsize::count(count);
    QList<Bill> bills;
    bills.reserve(count);
    const qint64 start = first.startOfDay().toSecsSinceEpoch();
    const qint64 span = qint64(days) * 86400;
    Tag tag;
    tag.id = QStringLiteral("t1");
    for (int i = 0; i < count; ++i) {
        const int kind = i % 20;
        // Of every 20 bills, 14 are spends, 3 income, 1 a transfer and the last 2 are
        // kTypeBaoxiaoed.
        const int type = kind < 14 ? Bill::kTypeSpend : kind < 17 ? Bill::kTypeIncome : kind < 18 ? Bill::kTypeTransfer
                                                                                                   : Bill::kTypeBaoxiaoed;
        // Multiplying the qint64 span before dividing keeps the spacing even: with 3,000 bills
        // over 31 days, bill 1 falls 892 seconds after the start and bill 1000 at 892,800. Amounts
        // stay between 1.00 and 500.99.
        Bill b = fixtures::bill(i + 1, type, 1 + (i * 37 % 50000) / 100.0, start + span * i / count, i % 10);
        // Two neighbours share a packId: bills 18 and 19 both get 4, bills 38 and 39 both get 9.
        if (type == Bill::kTypeBaoxiaoed) b.packId = i / 4;
        if (i % 3 == 0) b = fixtures::withCategory(b, 100 + i % 60);
        if (i % 25 == 0) b = fixtures::withRefunds(b, {2.5});
        if (i % 7 == 0) b.tagList = QList<Tag>{tag};
        bills.append(b);
    }
    return bills;
}

void billListBenchRebuild(benchmark::State& state, const DateFilter& filter, int count, const QDate& first, int days) {
    const QList<Bill> bills = billListBenchBills(count, first, days);
    HomePageDataList home(filter);
    for (auto _ : state) {
        // The same list is reused, so from the second pass on this refreshes a list that is
        // already filled.
        home.refresh(bills, filter);
        benchmark::DoNotOptimize(home.size());
    }
    state.counters["bills"] = double(bills.size());
}

void billListBenchAppend(benchmark::State& state, const DateFilter& filter, int count, const QDate& first, int days) {
    const QList<Bill> bills = billListBenchBills(count, first, days);
    HomePageDataList home(filter);
    home.refresh(bills, filter);
    // The id must differ from the generated ones, which count up from 1. The time is an hour into
    // a day in the middle of the period (16 March or 2 July), so the bill belongs between others
    // and not at an end.
    Bill added = fixtures::withCategory(fixtures::bill(10000000, Bill::kTypeSpend, 12.34,
                                                       first.addDays(days / 2).startOfDay().toSecsSinceEpoch() + 3600),
                                        101);
    for (auto _ : state) {
        home.append(added);
        state.PauseTiming();
        // Removed outside the timing, so that each append starts from a list without this bill.
        home.remove(added);
        state.ResumeTiming();
    }
    state.counters["bills"] = double(bills.size());
}

}  // namespace

static void BM_HomeListRebuildMonth3000(benchmark::State& state) {
    billListBenchRebuild(state, DateFilter::create(2024, 3), 3000, QDate(2024, 3, 1), 31);
}
BENCHMARK(BM_HomeListRebuildMonth3000)->Unit(benchmark::kMillisecond);

static void BM_HomeListRebuildYear36000(benchmark::State& state) {
    // 2024 is a leap year, hence 366 days.
    billListBenchRebuild(state, DateFilter::newYearFilter(2024), 36000, QDate(2024, 1, 1), 366);
}
BENCHMARK(BM_HomeListRebuildYear36000)->Unit(benchmark::kMillisecond);

static void BM_HomeListAppendOneMonth3000(benchmark::State& state) {
    billListBenchAppend(state, DateFilter::create(2024, 3), 3000, QDate(2024, 3, 1), 31);
}
BENCHMARK(BM_HomeListAppendOneMonth3000)->Unit(benchmark::kMicrosecond);

static void BM_HomeListAppendOneYear36000(benchmark::State& state) {
    billListBenchAppend(state, DateFilter::newYearFilter(2024), 36000, QDate(2024, 1, 1), 366);
}
BENCHMARK(BM_HomeListAppendOneYear36000)->Unit(benchmark::kMicrosecond);
