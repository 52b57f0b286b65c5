// The conversion rules: prices from a price map, sums in the base currency,
// missing rates, fresh rates from zelto-server and the three records of a
// conversion; the per-currency totals of assets.
#include <gtest/gtest.h>

#include <cmath>

#include "asset/asset_currency_set.h"
#include "bean/asset.h"
#include "core/kv/expire_records.h"
#include "currency/currency_convertor.h"
#include "currency/currency_manage_presenter_impl.h"
#include "currency_test_support.h"
#include "support/qt_printers.h"
#include "utils/decimal.h"

namespace {

using currencytest::CurrencyServerTest;
using currencytest::currencyOf;

// A price map from (code, price) pairs; a negative price below -100 stands
// for a code without a record.
CurrencyPriceMap convertorMap(std::initializer_list<std::pair<const char*, double>> entries) {
    CurrencyPriceMap map;
    for (const auto& [code, price] : entries) {
        // A price below the cutoff becomes an entry that holds no currency. That is not the same
        // as a code absent from the map: in the cases below the first makes needConvert true,
        // while the second leaves it false. Ordinary negative prices such as -3 stay above -100
        // and are stored as real prices.
        if (price < -100) map.insert(QString::fromLatin1(code), std::nullopt);
        else map.insert(QString::fromLatin1(code), currencyOf(code, price));
    }
    return map;
}

// Has to stay below the -100 cutoff in convertorMap, or it would be stored as a real price.
constexpr double kNoRecord = -1000;

CurrencyMoneyMap convertorMoney(std::initializer_list<std::pair<const char*, double>> entries) {
    CurrencyMoneyMap map;
    for (const auto& [code, amount] : entries) map.insert(QString::fromLatin1(code), amount);
    return map;
}

class CurrencyConvertorTest : public CurrencyServerTest {};

// Price and needConvert are checked side by side because they don't follow from each other: with a
// base priced 0 the base itself still costs 1.0, yet the map asks for fresh rates.
TEST_F(CurrencyConvertorTest, PriceTableAndMissingRates) {
    struct Case {
        const char* name;
        // None is passed on as a null pointer, so it is tested apart from a map that is there but
        // empty.
        std::optional<CurrencyPriceMap> map;
        const char* code;
        double price;
        bool needConvert;
    };
    // The base is CNY, and a price is the currency's own divided by the base's: 0.5 / 2 = 0.25.
    // Without a CNY entry nothing is divided and USD stays 7.1. A base priced 0 or -3 can't divide
    // anything, so other codes get 0. An entry without a usable price (none, 0, infinite) sets
    // needConvert, but asking for a code that isn't in the map does not.
    const Case cases[] = {
        {"base without a map", std::nullopt, "CNY", 1.0, false},
        {"other without a map", std::nullopt, "USD", 0, false},
        {"empty map", CurrencyPriceMap(), "USD", 0, false},
        {"no base record: raw price", convertorMap({{"USD", 7.1}}), "USD", 7.1, false},
        {"base 2, currency 0.5: unrounded", convertorMap({{"CNY", 2.0}, {"USD", 0.5}}), "USD", 0.25, false},
        {"base priced 0 prices nothing", convertorMap({{"CNY", 0}, {"USD", 7}}), "USD", 0, true},
        {"base priced below 0", convertorMap({{"CNY", -3}, {"USD", 7}}), "USD", 0, true},
        {"base itself with a base priced 0", convertorMap({{"CNY", 0}}), "CNY", 1.0, true},
        {"record of none", convertorMap({{"USD", kNoRecord}}), "USD", 0, true},
        {"price 0", convertorMap({{"CNY", 1}, {"USD", 0}}), "USD", 0, true},
        {"code the map lacks", convertorMap({{"CNY", 1}, {"USD", 7}}), "EUR", 0, false},
        {"complete", convertorMap({{"CNY", 1}, {"USD", 7}, {"EUR", 8}}), "EUR", 8, false},
        {"infinite price", convertorMap({{"USD", INFINITY}}), "USD", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CurrencyPriceMap* map = c.map ? &*c.map : nullptr;
        const double price = CurrencyConvertor::getCurrencyPrice(map, QString::fromLatin1(c.code));
        EXPECT_DOUBLE_EQ(price, c.price);
        // A price has to be finite whatever the map holds, as a single infinite one would spoil
        // every sum it is used in.
        EXPECT_TRUE(std::isfinite(price));
        EXPECT_EQ(CurrencyConvertor::needConvert(map), c.needConvert);
    }
}

TEST_F(CurrencyConvertorTest, SumsInTheBaseCurrencyRoundEachPart) {
    struct Case {
        const char* name;
        std::optional<CurrencyPriceMap> map;
        CurrencyMoneyMap money;
        double total;
    };
    // Amounts in the base need no price, so they count even with no map or a base priced 0; other
    // codes without a usable price add 0. Worked through: 10 EUR at 3 / 2 make 15, and -10 USD at
    // 7.1 make -71, plus 1 CNY is -70. In the last case the CNY amount is not a number and USD has
    // no rate, which leaves 0.
    const Case cases[] = {
        {"parts rounded before adding", convertorMap({{"CNY", 1}, {"USD", 0.333}}),
         convertorMoney({{"CNY", 10.004}, {"USD", 1}}), 10.33},
        {"base counts 1:1 with an empty map", CurrencyPriceMap(), convertorMoney({{"CNY", 100}}), 100},
        {"base counts 1:1 without a map", std::nullopt, convertorMoney({{"CNY", 100}, {"USD", 5}}), 100},
        {"unknown code adds 0", convertorMap({{"CNY", 1}, {"USD", 7}}), convertorMoney({{"XYZ", 9}, {"USD", 2}}), 14},
        {"record of none adds 0", convertorMap({{"USD", kNoRecord}}), convertorMoney({{"USD", 9}, {"CNY", 1}}), 1},
        {"unpriced base: only base amounts", convertorMap({{"CNY", 0}, {"USD", 7}}),
         convertorMoney({{"CNY", 50}, {"USD", 10}}), 50},
        {"rates against a base priced 2", convertorMap({{"CNY", 2}, {"EUR", 3}}), convertorMoney({{"EUR", 10}}), 15},
        {"negative amounts", convertorMap({{"CNY", 1}, {"USD", 7.1}}), convertorMoney({{"USD", -10}, {"CNY", 1}}), -70},
        {"not a number is left out", convertorMap({{"CNY", 1}}), convertorMoney({{"CNY", NAN}, {"USD", 1}}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double total = CurrencyConvertor::convertMoneyToBase(c.map ? &*c.map : nullptr, c.money);
        EXPECT_DOUBLE_EQ(total, c.total);
        EXPECT_TRUE(std::isfinite(total));
    }
}

// Amounts of one code add up, 0.5 + 0.25 = 0.75, and a code keeps the place of its first
// appearance, so USD stays ahead of CNY.
TEST_F(CurrencyConvertorTest, AssetCurrencySetSumsPerCodeInOrder) {
    AssetCurrencySet set;
    set.record(QStringLiteral("USD"), 0.5);
    set.record(QStringLiteral("CNY"), 10);
    set.record(QStringLiteral("USD"), 0.25);
    EXPECT_EQ(set.currencyMap.codes(), (QList<QString>{QStringLiteral("USD"), QStringLiteral("CNY")}));
    EXPECT_DOUBLE_EQ(set.valueOf(QStringLiteral("USD")), 0.75);
    // A code that was never recorded reads as 0.
    EXPECT_DOUBLE_EQ(set.valueOf(QStringLiteral("EUR")), 0);
    const CurrencyPriceMap map = convertorMap({{"CNY", 1}, {"USD", 7}});
    // 0.75 USD at 7 make 5.25, plus 10 CNY is 15.25. Without a map, on the next line, USD has no
    // price and only the 10 CNY remain.
    EXPECT_DOUBLE_EQ(set.getMoneyInBase(&map), 15.25);
    EXPECT_DOUBLE_EQ(set.getMoneyInBase(nullptr), 10);
}

TEST_F(CurrencyConvertorTest, PriceMapOfAssetsReadsEachCodeOnce) {
    store({currencyOf("USD", 7.1), currencyOf("CNY", 1)});
    QList<Asset> assets;
    // Five assets give three codes: the repeated USD collapses, and both a missing and an empty
    // currency count as the base, CNY.
    for (const std::optional<QString>& code : {std::optional<QString>(QStringLiteral("USD")), std::optional<QString>(),
                                               std::optional<QString>(QStringLiteral("USD")),
                                               std::optional<QString>(QStringLiteral("XYZ")),
                                               std::optional<QString>(QString())}) {
        Asset a(currencytest::kCurrencyTestUser);
        a.currency = code;
        assets.append(a);
    }
    const CurrencyPriceMap map = QCoro::waitFor(CurrencyConvertor::loadCurrencyMap(assets));
    EXPECT_EQ(map.codes(), (QList<QString>{QStringLiteral("USD"), QStringLiteral("CNY"), QStringLiteral("XYZ")}));
    ASSERT_TRUE(map.find(QStringLiteral("USD"))->has_value());
    EXPECT_DOUBLE_EQ((*map.find(QStringLiteral("USD")))->baseprice, 7.1);
    // A code without a stored row keeps its key with an entry of none. This is what makes
    // needConvert true on the next line, so dropping such codes would hide the missing rate.
    EXPECT_FALSE(map.find(QStringLiteral("XYZ"))->has_value());
    EXPECT_TRUE(CurrencyConvertor::needConvert(&map));
}

TEST_F(CurrencyConvertorTest, FreshRatesOnlyWhenMissingOrStale) {
    const CurrencyPriceMap complete = convertorMap({{"CNY", 1}, {"USD", 7}});
    struct Case {
        const char* name;
        std::optional<qint64> fetchedAgo;  // none: never fetched
        bool complete;
        bool fetches;
    };
    // The limit of 30 minutes, 1800000 ms, is inclusive: at exactly that age the rates still count
    // as fresh, and 1 ms later they are fetched. A missing rate forces a fetch at any age, here
    // after 60000 ms.
    const Case cases[] = {
        {"complete, fetched exactly 30 minutes ago", 1800000, true, false},
        {"complete, fetched 30 minutes and 1 ms ago", 1800001, true, true},
        {"complete, never fetched", std::nullopt, true, true},
        {"a rate missing, fetched a minute ago", 60000, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(_server->reset());
        // A fetch in an earlier case leaves its own refresh record behind; unless it is removed,
        // the "never fetched" case would find one.
        KV::removeUser(QString::fromLatin1(CurrencyConvertor::kRefreshKey));
        if (c.fetchedAgo) {
            // The record is written at the fixed start time and the clock is then moved on by
            // fetchedAgo, which makes its age exact to the millisecond.
            setNow(currencytest::kCurrencyTestNow);
            functions::recordExpireInLanguage(QString::fromLatin1(CurrencyConvertor::kRefreshKey));
        }
        setNow(currencytest::kCurrencyTestNow + c.fetchedAgo.value_or(0));
        const CurrencyPriceMap map = c.complete ? complete : convertorMap({{"CNY", 1}, {"USD", kNoRecord}});
        const std::optional<CurrencyPriceMap> fresh = QCoro::waitFor(CurrencyConvertor::startConvert(map));
        EXPECT_EQ(requestsOf("currency/listv2"), c.fetches ? 1 : 0);
        EXPECT_EQ(fresh.has_value(), c.fetches);
        EXPECT_FALSE(CurrencyConvertor::isConverting());
        if (fresh) {
            // The result holds just the codes that were asked for, in their old order, although
            // the fetch stores the whole server list, EUR included.
            EXPECT_EQ(fresh->codes(), map.codes());
            EXPECT_FALSE(CurrencyConvertor::needConvert(&*fresh));
            // The complete map said 7, so 7.1 can only have come from the server.
            EXPECT_DOUBLE_EQ(CurrencyConvertor::getCurrencyPrice(&*fresh, QStringLiteral("USD")), 7.1);
            // The fetch renewed the record and stored the list.
            EXPECT_FALSE(CurrencyManagePresenterImpl::needRefreshData());
            EXPECT_TRUE(stored(QStringLiteral("EUR")).has_value());
        }
    }
}

TEST_F(CurrencyConvertorTest, OneFetchAtATime) {
    const CurrencyPriceMap map = convertorMap({{"USD", kNoRecord}});
    // Holding the reply back for 300 ms keeps the first fetch open while the second call is made.
    ASSERT_TRUE(_server->script({{"path", "currency/listv2"}, {"delay_ms", 300}, {"times", 1}}));
    // A QCoro task starts running when it is called and goes on to its first suspension, so the
    // converting flag is already set on the next line although nothing has waited for the task
    // yet.
    QCoro::Task<std::optional<CurrencyPriceMap>> first = CurrencyConvertor::startConvert(map);
    EXPECT_TRUE(CurrencyConvertor::isConverting());
    // While the first fetch runs a second call gives none at once.
    const std::optional<CurrencyPriceMap> second = QCoro::waitFor(CurrencyConvertor::startConvert(map));
    EXPECT_FALSE(second.has_value());
    // Waiting runs the event loop until the delayed reply is in. A task can be moved but not
    // copied, hence the move.
    const std::optional<CurrencyPriceMap> result = QCoro::waitFor(std::move(first));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(requestsOf("currency/listv2"), 1);
    // The flag has to be cleared at the end, or each later call would be turned away like the
    // second one.
    EXPECT_FALSE(CurrencyConvertor::isConverting());
}

TEST_F(CurrencyConvertorTest, CodesTheServerLacksAreToastedOnceEachAndLeftOut) {
    setServerPrice("USD", std::nullopt);
    // USD has a price in this map but is gone from the server, so it is dropped like XYZ: an old
    // price isn't carried over into the fresh map. The toasts follow the order of the map.
    const CurrencyPriceMap map = convertorMap({{"USD", 7}, {"XYZ", kNoRecord}, {"EUR", 8}});
    const std::optional<CurrencyPriceMap> fresh = QCoro::waitFor(CurrencyConvertor::startConvert(map));
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(fresh->codes(), QList<QString>{QStringLiteral("EUR")});
    EXPECT_EQ(toasts.texts, (QStringList{QStringLiteral("Not support this currency, symbol=USD"),
                                         QStringLiteral("Not support this currency, symbol=XYZ")}));
}

TEST_F(CurrencyConvertorTest, AFailedFetchChangesNothing) {
    // The price 6.5 differs from the server's 7.1 and the selection is -1, so a row overwritten by
    // mistake would show up below.
    store({currencyOf("USD", 6.5, -1)});
    failPath("currency/listv2");
    const CurrencyPriceMap map = convertorMap({{"USD", kNoRecord}});
    EXPECT_FALSE(QCoro::waitFor(CurrencyConvertor::startConvert(map)).has_value());
    EXPECT_FALSE(CurrencyConvertor::isConverting());
    CurrencyManagePresenterImpl presenter;
    EXPECT_FALSE(QCoro::waitFor(presenter.loadFromAPI()).has_value());
    // A failed fetch writes no refresh record, so the next opening tries again.
    EXPECT_TRUE(CurrencyManagePresenterImpl::needRefreshData());
    ASSERT_TRUE(stored(QStringLiteral("USD")).has_value());
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("USD"))->baseprice, 6.5);
    EXPECT_FALSE(stored(QStringLiteral("EUR")).has_value());
    // The server's message, once per failed call.
    EXPECT_EQ(toasts.texts, (QStringList{QStringLiteral("busy"), QStringLiteral("busy")}));
}

TEST_F(CurrencyConvertorTest, ServerListKeepsTheUsersSelectionAndSorts) {
    // USD is offered by the server but was deselected here; TWD the other way.
    store({currencyOf("USD", 6.5, -1), currencyOf("TWD", 0.2, 1)});
    // The new price shows that the two fields are merged differently: baseprice follows the
    // server, while iscommon of a row that is already stored stays as it was.
    setServerPrice("USD", 7.3);
    CurrencyManagePresenterImpl presenter;
    const std::optional<QList<Currency>> list = QCoro::waitFor(presenter.loadFromAPI());
    ASSERT_TRUE(list.has_value());
    QStringList order;
    for (const Currency& c : *list) order.append(c.symbol + QLatin1Char(':') + QString::number(c.iscommon));
    // Selected codes come first, in order of code. TWD is among them only because of its local
    // row.
    EXPECT_EQ(order.mid(0, 5), (QStringList{"CNY:1", "EUR:1", "HKD:1", "JPY:1", "TWD:1"}));
    EXPECT_TRUE(order.contains(QStringLiteral("USD:-1")));
    EXPECT_EQ(stored(QStringLiteral("USD"))->iscommon, -1);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("USD"))->baseprice, 7.3);
    EXPECT_EQ(stored(QStringLiteral("TWD"))->iscommon, 1);
    // GBP had no row before this list and is stored as not selected.
    EXPECT_EQ(stored(QStringLiteral("GBP"))->iscommon, 0);
    EXPECT_FALSE(CurrencyManagePresenterImpl::needRefreshData());
    QStringList selected;
    for (const Currency& c : QCoro::waitFor(presenter.listSelected())) selected.append(c.symbol);
    EXPECT_EQ(selected, (QStringList{"CNY", "EUR", "HKD", "JPY", "TWD"}));
}

TEST(CurrencySortList, SelectedFirstThenByCode) {
    // AUD with -1 and USD with 0 rank as equally unselected, so the code decides and AUD comes
    // first. CNY and EUR lead because they are selected.
    QList<Currency> list{currencyOf("USD", 1, 0), currencyOf("EUR", 1, 1), currencyOf("CNY", 1, 1),
                         currencyOf("AUD", 1, -1)};
    CurrencyManagePresenterImpl::sortList(list);
    QStringList order;
    for (const Currency& c : list) order.append(c.symbol);
    EXPECT_EQ(order, (QStringList{"CNY", "EUR", "AUD", "USD"}));
}

TEST_F(CurrencyConvertorTest, LoadCurrencyGivesTheThreeRecords) {
    using Records = std::optional<std::tuple<std::optional<Currency>, std::optional<Currency>, std::optional<Currency>>>;
    const auto load = [](std::optional<QString> s, std::optional<QString> t, std::optional<QString> b) {
        // The callback shares ownership of the result and the counter, so both exist for as long
        // as it may run. The counter proves that it runs exactly once per call.
        auto got = std::make_shared<Records>();
        auto calls = std::make_shared<int>(0);
        QCoro::waitFor(CurrencyConvertor::loadCurrency(
            s, t, b, [got, calls](const std::optional<Currency>& src, const std::optional<Currency>& target,
                                  const std::optional<Currency>& base) {
                ++*calls;
                *got = std::make_tuple(src, target, base);
            }));
        EXPECT_EQ(*calls, 1);
        return *got;
    };
    // Without a source: three nones at once, before any wait.
    bool called = false;
    // The returned task is not waited for: the flag becomes true only if the callback runs within
    // the call itself, which is also what the captures by reference rely on.
    CurrencyConvertor::loadCurrency(std::nullopt, QStringLiteral("EUR"), QStringLiteral("CNY"),
                                    [&](const auto& a, const auto& b, const auto& c) {
                                        called = !a && !b && !c;
                                    });
    EXPECT_TRUE(called);

    store({currencyOf("USD", 7.1), currencyOf("EUR", 7.8)});
    Records local = load(QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("EUR"));
    ASSERT_TRUE(local);
    EXPECT_EQ(std::get<0>(*local)->symbol, QStringLiteral("USD"));
    EXPECT_EQ(std::get<2>(*local)->symbol, QStringLiteral("EUR"));  // base equal to target
    EXPECT_EQ(requestsOf("currency/listv2"), 0);

    // The target missing locally: the server's list completes the records.
    Records fetched = load(QStringLiteral("USD"), QStringLiteral("JPY"), QStringLiteral("CNY"));
    ASSERT_TRUE(std::get<1>(*fetched).has_value());
    EXPECT_DOUBLE_EQ(std::get<1>(*fetched)->baseprice, 0.048);
    EXPECT_EQ(std::get<2>(*fetched)->symbol, QStringLiteral("CNY"));
    EXPECT_EQ(requestsOf("currency/listv2"), 1);

    // Not on the server either: it stays none, and the callback still runs.
    Records missing = load(QStringLiteral("USD"), QStringLiteral("XYZ"), QStringLiteral("CNY"));
    EXPECT_TRUE(std::get<0>(*missing).has_value());
    EXPECT_FALSE(std::get<1>(*missing).has_value());
}

}  // namespace
