// The bill list of every bill of a book: 100,000 bills over five years,
// grouped by day. Measured: handing the grouped rows to the list model and
// laying out the view (every row's height), and one repaint of the rows
// visible in a 1200 x 700 window; the grouping itself beside them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include "bean/billlist/range_bill_lists.h"
#include "core/kv/kv.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/bill_fixtures.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "bench_size.h"

namespace {

const int kListViewBenchBills = benchsize::count(100000);

// Five years of bills, newest first: a mix of types with categories,
// remarks, tags, fees, refunds, flags and images, as a real book has.
QList<Bill> listViewBenchBills() {
    QList<Bill> bills;
    bills.reserve(kListViewBenchBills);
    const qint64 start = QDate(2021, 1, 1).startOfDay().toSecsSinceEpoch();
    const qint64 span = qint64(5 * 365) * 86400;
    Tag tag;
    tag.id = QStringLiteral("t1");
    tag.name = QStringLiteral("Family");
    for (int i = 0; i < kListViewBenchBills; ++i) {
        const int kind = i % 20;
        const int type = kind < 13 ? Bill::kTypeSpend : kind < 16 ? Bill::kTypeIncome : kind < 18 ? Bill::kTypeTransfer
                                                                                                   : Bill::kTypeBaoxiao;
        Bill b = fixtures::bill(i + 1, type, 1 + (i * 37 % 50000) / 100.0, start + span * i / kListViewBenchBills, i % 10);
        if (i % 3 != 0) b = fixtures::withCategory(b, 100 + i % 60);
        if (i % 4 == 0) b.remark = QStringLiteral("Weekly shopping at the market %1").arg(i % 50);
        b.descinfo = type == Bill::kTypeTransfer ? QStringLiteral("Bank card->Wallet") : QStringLiteral("Cash");
        if (type == Bill::kTypeTransfer && i % 2 == 0) b.setFeeOrCoupon(1.5);
        if (i % 25 == 0) b = fixtures::withRefunds(b, {2.5});
        if (i % 7 == 0) b.tagList = QList<Tag>{tag};
        if (i % 11 == 0) b.setFlag(BillExtra::kFlagNotBudget);
        if (i % 13 == 0) b.images = QStringList{QStringLiteral("key%1").arg(i)};
        b.status = Bill::kStatusSynced;
        bills.append(b);
    }
    return bills;
}

// The profile the texts and switches are read from.
struct ListViewBenchProfile {
    ListViewBenchProfile() {
        qputenv("ZELTO_HOME", home.path().toUtf8());
        KV::init();
        S::load(AppLocale(QStringLiteral("en")));
    }
    QTemporaryDir home;
};

ListViewBenchProfile& listViewBenchProfile() {
    static ListViewBenchProfile profile;
    return profile;
}

const RangeBillListDay& listViewBenchGrouped() {
    static RangeBillListDay* grouped = [] {
        auto* list = new RangeBillListDay(false, false);
        list->refresh(listViewBenchBills());
        return list;
    }();
    return *grouped;
}

void BM_BillListGroupDays(benchmark::State& state) {
    listViewBenchProfile();
    const QList<Bill> bills = listViewBenchBills();
    RangeBillListDay list(false, false);
    for (auto _ : state) {
        list.refresh(bills);
        benchmark::DoNotOptimize(list.items.size());
    }
    state.counters["bills"] = kListViewBenchBills;
}
BENCHMARK(BM_BillListGroupDays)->Unit(benchmark::kMillisecond);

void BM_BillListModelAndLayout(benchmark::State& state) {
    listViewBenchProfile();
    const RangeBillListDay& grouped = listViewBenchGrouped();
    BillListView view;
    view.resize(1200, 700);
    for (auto _ : state) {
        view.billModel()->setRows(grouped);
        view.doItemsLayout();
        benchmark::DoNotOptimize(view.verticalScrollBar()->maximum());
    }
    state.counters["rows"] = double(grouped.items.size());
}
BENCHMARK(BM_BillListModelAndLayout)->Unit(benchmark::kMillisecond);

void BM_BillListPaintVisibleRows(benchmark::State& state) {
    listViewBenchProfile();
    const RangeBillListDay& grouped = listViewBenchGrouped();
    BillListView view;
    view.resize(1200, 700);
    view.billModel()->setRows(grouped);
    view.doItemsLayout();
    // Half way down the list, as after a long scroll.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    QImage canvas(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int rows = 0;
    for (auto _ : state) {
        canvas.fill(Qt::white);
        view.viewport()->render(&canvas);
        benchmark::DoNotOptimize(canvas.constBits());
        ++rows;
    }
    state.counters["visible_rows"] = double(view.indexAt(QPoint(20, 690)).row() - view.indexAt(QPoint(20, 5)).row() + 1);
}
BENCHMARK(BM_BillListPaintVisibleRows)->Unit(benchmark::kMillisecond);

}  // namespace
