// Currency management without a window: the refresh rule, the search that
// drops stale results, the selection, and the change of base currency.
#include <gtest/gtest.h>

#include "core/kv/expire_records.h"
#include "currency/currency_helper.h"
#include "currency/currency_manage_presenter_impl.h"
#include "currency_test_support.h"
#include "support/qt_printers.h"

namespace {

using currencytest::CurrencyServerTest;
using currencytest::currencyOf;

// Records what the presenter shows, as "list:<codes>|stop" or "search:<codes>".
class ManageViewRecorder : public ICurrencyManageView {
public:
    void onGetCurrencyList(const std::optional<QList<Currency>>& list, bool stop) override {
        // A list of none is written as "none" and an empty list as nothing, so "list:none" and
        // "list:" stay distinguishable in the expected texts.
        calls.append(QStringLiteral("list:") + (list ? codes(*list) : QStringLiteral("none")) +
                     (stop ? QStringLiteral("|stop") : QString()));
    }
    void onSearch(const QList<Currency>& list) override { calls.append(QStringLiteral("search:") + codes(list)); }
    static QString codes(const QList<Currency>& list) {
        QStringList out;
        for (const Currency& c : list) out.append(c.symbol);
        return out.join(QLatin1Char(','));
    }
    QStringList calls;
};

class CurrencyManagePresenterTest : public CurrencyServerTest {
protected:
    ManageViewRecorder view;
};

// The view gets one list before any request and, if a fetch follows, a second one after it. That
// is why the number of calls is always fetches + 1.
TEST_F(CurrencyManagePresenterTest, RefreshRule) {
    struct Case {
        const char* name;
        bool storedList;
        std::optional<qint64> fetchedAgo;
        bool force;
        int fetches;
        const char* first;  // the first list the view gets
    };
    // The limit is 30 minutes, so 600000 ms is fresh and 1860000 ms is stale. The first list
    // carries "stop" only when no fetch follows. A forced refresh shows none first, even though a
    // fresh list is stored.
    const Case cases[] = {
        {"first opening, empty table", false, std::nullopt, false, 1, "list:"},
        {"list fetched 10 minutes ago", true, 600000, false, 0, "list:EUR,AUD|stop"},
        {"list fetched 31 minutes ago", true, 1860000, false, 1, "list:EUR,AUD"},
        {"forced", true, 600000, true, 1, "list:none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(_server->reset());
        // The database is closed before its file is deleted; an open connection could go on using
        // the old file, and the case would not start from an empty table.
        DBProvider::db().close();
        QFile::remove(DBProvider::getDataBaseFile());
        KV::removeUser(QString::fromLatin1(CurrencyConvertor::kRefreshKey));
        view.calls.clear();
        // XTS has type 2 and is missing from the expected "EUR,AUD", so the list leaves it out.
        // EUR precedes AUD because it is selected.
        if (c.storedList) store({currencyOf("AUD", 4.7), currencyOf("EUR", 7.8, 1), currencyOf("XTS", 1, 0, 2)});
        setNow(currencytest::kCurrencyTestNow);
        // Written before the clock moves on, so that the record is exactly fetchedAgo old when the
        // presenter reads it.
        if (c.fetchedAgo) functions::recordExpireInLanguage(QString::fromLatin1(CurrencyConvertor::kRefreshKey));
        setNow(currencytest::kCurrencyTestNow + c.fetchedAgo.value_or(0));
        CurrencyManagePresenterImpl presenter(&view);
        QCoro::waitFor(presenter.startRefresh(c.force));
        EXPECT_EQ(requestsOf("currency/listv2"), c.fetches);
        ASSERT_EQ(view.calls.size(), c.fetches + 1);
        EXPECT_EQ(view.calls.first(), QString::fromLatin1(c.first));
        if (c.fetches) {
            // The comma at the end shows that unselected currencies follow the five selected ones.
            EXPECT_TRUE(view.calls.last().startsWith(QLatin1String("list:CNY,EUR,HKD,JPY,USD,")));
            EXPECT_TRUE(view.calls.last().endsWith(QLatin1String("|stop")));
        }
    }
}

TEST_F(CurrencyManagePresenterTest, AFailedFetchStopsTheSpinnerAndKeepsTheList) {
    store({currencyOf("EUR", 7.8, 1)});
    failPath("currency/listv2");
    CurrencyManagePresenterImpl presenter(&view);
    QCoro::waitFor(presenter.startRefresh(true));
    // The second call carries "stop" although there is no list to show; without it the view would
    // keep waiting. The stored row is left as it was.
    EXPECT_EQ(view.calls, (QStringList{"list:none", "list:none|stop"}));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("EUR"))->baseprice, 7.8);
}

TEST_F(CurrencyManagePresenterTest, StaleSearchResultsAreDropped) {
    store({currencyOf("USD", 7.1), currencyOf("AUD", 4.7), currencyOf("EUR", 7.8)});
    CurrencyManagePresenterImpl presenter(&view);
    // "U" is replaced by "US" before its results arrive.
    QCoro::Task<> shorter = presenter.search(QStringLiteral("U"));
    QCoro::Task<> longer = presenter.search(QStringLiteral("US"));
    QCoro::waitFor(std::move(shorter));
    QCoro::waitFor(std::move(longer));
    // "U" occurs in all three stored codes, so a result that slipped through would show up as a
    // second call with more than USD.
    EXPECT_EQ(view.calls, QStringList{"search:USD"});
    // The log line is matched word for word, so a change of its wording in the presenter has to be
    // made here as well.
    EXPECT_TRUE(logger::capturedLines().join(QLatin1Char('\n')).contains(QStringLiteral("=======搜索丢弃 U")));
    // The same keyword again does nothing; after the field was emptied it
    // searches again.
    QCoro::waitFor(presenter.search(QStringLiteral("US")));
    EXPECT_EQ(view.calls.size(), 1);
    presenter.clearSearch();
    QCoro::waitFor(presenter.search(QStringLiteral("US")));
    EXPECT_EQ(view.calls, (QStringList{"search:USD", "search:USD"}));
    // A name matches too; wildcards are taken literally.
    QCoro::waitFor(presenter.search(QStringLiteral("EUR name")));
    QCoro::waitFor(presenter.search(QStringLiteral("%")));
    // Taken as a wildcard, "%" would match all three rows; taken literally it matches none and the
    // view gets an empty list. The first two calls were checked above and are skipped.
    EXPECT_EQ(view.calls.mid(2), (QStringList{"search:EUR", "search:"}));
}

TEST_F(CurrencyManagePresenterTest, ASelectionIsStoredAndKeptByTheNextServerList) {
    CurrencyManagePresenterImpl presenter;
    ASSERT_TRUE(QCoro::waitFor(presenter.loadFromAPI()).has_value());
    Currency usd = *stored(QStringLiteral("USD"));
    // The server itself offers USD as selected. Without that, the deselection further down could
    // not show that it survives the next list.
    ASSERT_EQ(usd.iscommon, 1);
    usd.setSelected(false);
    QCoro::waitFor(presenter.setSelect(usd));
    Currency gbp = *stored(QStringLiteral("GBP"));
    gbp.setSelected(true);
    QCoro::waitFor(presenter.setSelect(gbp));
    ASSERT_TRUE(QCoro::waitFor(presenter.loadFromAPI()).has_value());
    // Deselecting stores -1, not the 0 of a currency that was never chosen, and the next server
    // list leaves both choices in place.
    EXPECT_EQ(stored(QStringLiteral("USD"))->iscommon, -1);
    EXPECT_EQ(stored(QStringLiteral("GBP"))->iscommon, 1);
}

TEST_F(CurrencyManagePresenterTest, BaseCurrencyChangeAcceptedAndRefused) {
    int notified = 0;
    // The listener captures a local counter by reference while the provider outlives this test
    // body, so it is removed at the end.
    const int listener = baseCurrencyProvider().addListener([&] { ++notified; });
    // Refused: nothing changes, no event.
    failPath("user/updateconfig");
    EXPECT_FALSE(QCoro::waitFor(CurrencyManagePresenterImpl::changeBaseCurrency(QStringLiteral("USD"))));
    EXPECT_EQ(UserApiConfigs::getBaseCurrency(), QStringLiteral("CNY"));
    EXPECT_EQ(baseCurrencyProvider().value(), QStringLiteral("CNY"));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(notified, 0);

    // Clears the scripted failure, so the same call is now accepted.
    ASSERT_TRUE(_server->reset());
    EXPECT_TRUE(QCoro::waitFor(CurrencyManagePresenterImpl::changeBaseCurrency(QStringLiteral("USD"))));
    EXPECT_EQ(UserApiConfigs::getBaseCurrency(), QStringLiteral("USD"));
    EXPECT_EQ(baseCurrencyProvider().value(), QStringLiteral("USD"));
    EXPECT_EQ(notified, 1);
    // The fixture also listens for "currency.select_change", so this list shows that a change of
    // base sends the two refresh events, in this order, and not that one.
    EXPECT_EQ(events, (QStringList{"asset.refresh_local", "bill.main_refresh_local"}));
    const auto requests = _server->requests();
    ASSERT_FALSE(requests.empty());
    const auto& sent = requests.back();
    EXPECT_EQ(sent["path"], "user/updateconfig");
    EXPECT_EQ(sent["form"]["uid"], currencytest::kCurrencyTestUser.toStdString());
    // Only the changed setting is sent, as JSON text inside the form field.
    EXPECT_EQ(sent["form"]["v"], R"({"basecur":"USD"})");
    // Prices now follow the new base.
    const CurrencyPriceMap map = currency_price_map::fromList({currencyOf("USD", 7), currencyOf("CNY", 1)});
    EXPECT_DOUBLE_EQ(CurrencyConvertor::getCurrencyPrice(&map, QStringLiteral("USD")), 1.0);
    // With USD as the base at 7, USD costs 7 / 7 = 1 and CNY 1 / 7, about 0.1429.
    EXPECT_NEAR(CurrencyConvertor::getCurrencyPrice(&map, QStringLiteral("CNY")), 1.0 / 7, 1e-12);
    baseCurrencyProvider().removeListener(listener);
}

}  // namespace
