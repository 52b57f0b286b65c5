// Currencies: a server list of 200 currencies stored with the user's
// selection kept, in one transaction; the management list of 200 rows
// built, laid out and painted; and the base-currency sum of 500 amounts in
// 20 currencies.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QListView>
#include <QTemporaryDir>

#include "asset/asset_currency_set.h"
#include "core/database/db_provider.h"
#include "core/kv/kv.h"
#include "currency/currency_convertor.h"
#include "currency/currency_manage_presenter_impl.h"
#include "database/currency_dao.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "ui/currency/currency_list_model.h"
#include "ui/currency/currency_manage_item_widget.h"

namespace {

constexpr int kCurrencyBenchCount = 200;

// The home is set before KV starts. The directory is a member, so it exists before the constructor
// body reads its path and is removed when the static profile is destroyed at exit.
struct CurrencyBenchProfile {
    CurrencyBenchProfile() {
        qputenv("ZELTO_HOME", home.path().toUtf8());
        KV::init();
        S::load(AppLocale(QStringLiteral("en")));
    }
    QTemporaryDir home;
};

CurrencyBenchProfile& currencyBenchProfile() {
    static CurrencyBenchProfile profile;
    return profile;
}

// Codes AAA, AAB, ...: the server's list with prices, every tenth offered.
QList<Currency> currencyBenchList(int count) {
    QList<Currency> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        Currency c;
        // Counts in base 26 with A as zero: 27 gives ABB and 199 gives AHR. The codes are distinct
        // and stay within A to Z up to a count of 17,576.
        c.symbol = QString(QChar('A' + i / 676)) + QChar('A' + i / 26 % 26) + QChar('A' + i % 26);
        c.name = QStringLiteral("Currency %1").arg(i);
        c.sign = QStringLiteral("$");
        // The 0.01 keeps the first price above zero. Prices rise from there, to 73.64 for number
        // 199.
        c.baseprice = 0.01 + i * 0.37;
        c.iscommon = i % 10 == 0 ? 1 : 0;
        c.type = 1;
        c.pricetime = 1717243200;
        list.append(c);
    }
    return list;
}

void BM_CurrencyStoreServerList(benchmark::State& state) {
    currencyBenchProfile();
    const QList<Currency> list = currencyBenchList(kCurrencyBenchCount);
    // The user has chosen and dropped some currencies already.
    CurrencyManagePresenterImpl::storeList(list);
    // The list has to be stored first, so that these updates have rows to change. They touch 29
    // currencies, numbers 0 to 196: odd ones such as 7 get 1, even ones such as 14 get -1.
    for (int i = 0; i < kCurrencyBenchCount; i += 7) {
        Currency c = list[i];
        c.iscommon = i % 2 ? 1 : -1;
        CurrencyDao().update(c);
    }
    for (auto _ : state) {
        CurrencyManagePresenterImpl::storeList(list);
        benchmark::ClobberMemory();
    }
    state.counters["currencies"] = kCurrencyBenchCount;
}
BENCHMARK(BM_CurrencyStoreServerList)->Unit(benchmark::kMillisecond);

void BM_CurrencyManageListBuildAndPaint(benchmark::State& state) {
    currencyBenchProfile();
    QList<Currency> list = currencyBenchList(kCurrencyBenchCount);
    // Sorting and the price map are done once, before the loop, so the time covers only filling
    // the model, layout and painting.
    CurrencyManagePresenterImpl::sortList(list);
    const CurrencyPriceMap prices = currency_price_map::fromList(list);
    QListView view;
    CurrencyListModel model;
    view.setModel(&model);
    // The view does not own its delegate, so the delegate is made a child of the view to be freed
    // with it.
    view.setItemDelegate(new CurrencyManageItemWidget(&view));
    view.setUniformItemSizes(true);
    view.resize(560, 700);
    QImage canvas(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        model.setCurrencies(list, prices);
        view.doItemsLayout();
        canvas.fill(Qt::white);
        view.viewport()->render(&canvas);
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.counters["rows"] = kCurrencyBenchCount;
}
BENCHMARK(BM_CurrencyManageListBuildAndPaint)->Unit(benchmark::kMillisecond);

void BM_CurrencyConvertToBase(benchmark::State& state) {
    currencyBenchProfile();
    const QList<Currency> list = currencyBenchList(20);
    CurrencyPriceMap prices = currency_price_map::fromList(list);
    // The generated codes run from AAA to AAT here, so CNY is not among them. It is added with the
    // entry of AAA, whose price is 0.01.
    prices.insert(QStringLiteral("CNY"), list.first());
    for (auto _ : state) {
        // A fresh set for each iteration, so the recording is timed together with the sum and no
        // amounts carry over. Each of the 20 currencies receives 25 amounts, and the amounts run
        // from 10 to 633.75.
        AssetCurrencySet set;
        for (int i = 0; i < 500; ++i) set.record(list[i % 20].symbol, 10 + i * 1.25);
        benchmark::DoNotOptimize(set.getMoneyInBase(&prices));
    }
    state.counters["amounts"] = 500;
}
BENCHMARK(BM_CurrencyConvertToBase)->Unit(benchmark::kMicrosecond);

}  // namespace
