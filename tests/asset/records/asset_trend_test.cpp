// The asset trend: the loader's monthly sheets of the counted assets (only
// finished months, the link sheet before the first, months without values
// skipped), the page's date range and current sheet, the refresh of the
// stored snapshots from zelto-server under its expiry record, and the
// reload on "asset_trend.refresh".
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "asset/records/asset_records_test_support.h"
#include "asset/records/asset_trend_data_loader.h"
#include "asset/records/asset_trend_presenter_impl.h"
#include "core/eventbus/event_names.h"
#include "core/kv/expire_records.h"
#include "bean/asset_diff_params.h"
#include "core/network/api/asset_api.h"
#include "core/network/api/asset_line_api.h"
#include "support/qt_printers.h"
#include "utils/app_helper.h"

namespace recordstest {
namespace {

// Records the view calls: "spin", "stop", "loading", "loaded", "sheets".
class AssetTrendViewRecorder : public IAssetTrendView {
public:
    // Both states leave a word, so comparing one list checks the order of the calls as well as
    // their number.
    void showRefreshing(bool refreshing) override { calls << (refreshing ? QStringLiteral("spin") : QStringLiteral("stop")); }
    void onLoadingChanged(bool loading) override { calls << (loading ? QStringLiteral("loading") : QStringLiteral("loaded")); }
    void onSheetsChanged() override { calls << QStringLiteral("sheets"); }
    QStringList calls;
};

class AssetTrendTest : public AssetRecordsTest {
protected:
    void SetUp() override {
        AssetRecordsTest::SetUp();
        // Reset before and after each test, so that state kept by app_helper neither enters a test
        // nor is left for the next one.
        app_helper::resetForTests();
    }
    void TearDown() override {
        app_helper::resetForTests();
        AssetRecordsTest::TearDown();
    }
    // "2024_1:net" per sheet, oldest first.
    static QStringList monthsOf(const QList<BalanceSheetPtr>& sheets) {
        // Keeps the order of the list it is given: the loader's sheets run oldest first, the
        // presenter's newest first. The month is read from the sheet's time in the local zone.
        QStringList out;
        for (const BalanceSheetPtr& s : sheets) {
            const QDate day = QDateTime::fromSecsSinceEpoch(s->timeInSec).date();
            out << QStringLiteral("%1_%2:%3").arg(day.year()).arg(day.month()).arg(s->getTotalBalance());
        }
        return out;
    }
    static QList<BalanceSheetPtr> load(DateFilter first, DateFilter last) {
        // Runs the event loop until the coroutine has finished, so the tests can read the result
        // in the next statement.
        return QCoro::waitFor(AssetTrendDataLoader::load(first, last));
    }
    static DateFilter month(int y, int m) { return DateFilter::create(y, m); }
    // The previous links are the sheets before, and the first one's is the
    // month before the range.
    static void expectChain(const QList<BalanceSheetPtr>& sheets, qint64 linkTime) {
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            // A failed assertion leaves only this helper, and the calling test goes on. It also
            // guards the dereference of the first sheet's link below.
            ASSERT_TRUE(sheets[i]->previous) << i;
            if (i > 0) {
                // Compares the pointers: the link has to be the very sheet in the list, not
                // another one with equal values.
                EXPECT_EQ(sheets[i]->previous, sheets[i - 1]) << i;
            }
        }
        if (!sheets.isEmpty()) {
            EXPECT_EQ(sheets.first()->previous->timeInSec, linkTime);
        }
    }
    // A bank account of 100 from November 2023 and a debt of -40 from
    // January 2024 (both counted), and an uncounted account.
    void storeTwoAssets() {
        // Older and larger than the counted assets, so counting it by mistake would show at once:
        // November 2023 would read 5100 instead of 100, and the all-time range would start in
        // January 2023.
        Asset uncounted = created(bank(3), at(2023, 1, 1), 5000);
        uncounted.incount = 0;
        storeAssets({created(bank(1), at(2023, 11, 5), 100), created(debt(2), at(2024, 1, 2), -40), uncounted});
    }
};

TEST_F(AssetTrendTest, LoaderBuildsFinishedMonthsOfCountedAssets) {
    storeTwoAssets();
    struct Case {
        const char* name;
        DateFilter first, last;
        QStringList months;
        QString link;  // the link sheet's month end
    };
    // The net is 100 until December and 100 - 40 = 60 from January. The clock stands in March
    // 2024, so February is the last finished month, even where the range runs to December. October
    // 2023 precedes both assets and gets no sheet, yet the link stays at the month before the
    // range, September, and not at the month before the first sheet returned.
    const Case cases[] = {
        {"this year in March: January and February", month(2024, 1), month(2024, 12), {"2024_1:60", "2024_2:60"}, "2023-12-31"},
        {"past months only", month(2023, 10), month(2023, 12), {"2023_11:100", "2023_12:100"}, "2023-09-30"},
        {"a range starting this month", month(2024, 3), month(2024, 3), {}, ""},
        {"a range in the future", month(2024, 5), month(2024, 8), {}, ""},
        {"all time, from the month of time 0", month(1970, 1), month(2024, 3),
         {"2023_11:100", "2023_12:100", "2024_1:60", "2024_2:60"}, "1969-12-31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<BalanceSheetPtr> sheets = load(c.first, c.last);
        EXPECT_EQ(monthsOf(sheets), c.months);
        // An empty result has no first sheet to link, and its case has no date to parse.
        if (sheets.isEmpty()) continue;
        // A sheet's time is 00:00 local of the month's last day, not the end of that day. For all
        // time this is 31 December 1969 in Berlin, the negative time -90000.
        expectChain(sheets, QDate::fromString(c.link, Qt::ISODate).startOfDay().toSecsSinceEpoch());
        // The sheet of January holds the bank account and the debt.
        for (const BalanceSheetPtr& s : sheets)
            for (const auto& item : s->items)
                if (item.snap) {
                    // Header rows carry no snapshot, hence the check before the id is read.
                    EXPECT_NE(item.snap->assetId, 3) << "uncounted asset";
                }
    }
    // The link sheet of January holds December's values, though not returned.
    const QList<BalanceSheetPtr> year = load(month(2024, 1), month(2024, 2));
    ASSERT_EQ(year.size(), 2);
    // Only the bank account's 100, as the debt starts in January.
    EXPECT_EQ(year[0]->previous->getTotalBalance(), 100);
    EXPECT_EQ(year[1]->liabilityCount, 1);
    // 40 owed against 100 held.
    EXPECT_EQ(year[1]->getDebtRatio(), 0.4);
}

TEST_F(AssetTrendTest, MonthsWithoutValuesGetNoSheet) {
    // A loan finished in November 2023 is the only asset.
    storeAssets({finished(created(loan(1), at(2023, 10, 1), 300), at(2023, 11, 10))});
    // The loan still counts in the month it was finished, because the month is filed as a whole.
    // December to February lie in the range but have no values, so they are left out instead of
    // being returned as empty sheets.
    const QList<BalanceSheetPtr> sheets = load(month(2023, 10), month(2024, 2));
    EXPECT_EQ(monthsOf(sheets), (QStringList{"2023_10:300", "2023_11:300"}));
    // The link sheet of September exists though empty.
    ASSERT_FALSE(sheets.isEmpty());
    ASSERT_TRUE(sheets[0]->previous);
    // A link that is not null can still be without rows; isSet() tells the two apart.
    EXPECT_FALSE(sheets[0]->previous->isSet());
}

TEST_F(AssetTrendTest, ThePageRangeAndItsCurrentSheet) {
    storeTwoAssets();
    // Logged-in refreshes are not wanted here.
    functions::recordExpire(AssetTrendPresenterImpl::_refreshKey());
    // Nothing is filed in this sheet, so it shows up as "2024_3:0" and is easy to tell from the
    // loaded months.
    const auto current = std::make_shared<BalanceSheet>(AssetSnapshot::getDataTimeInSec(2024, 3));
    // Only a marker: the test looks at its address, not at its contents.
    const auto before = std::make_shared<BalanceSheet>(0);
    struct Case {
        const char* name;
        DateFilter filter;
        QStringList months;  // newest first
        bool withCurrent;
    };
    // The given sheet comes first whenever the range includes March 2024, the month of the clock.
    // The custom range from 3 December to 20 January is widened to whole months, so both months
    // appear in full.
    const Case cases[] = {
        {"the current year", DateFilter::newYearFilter(2024), {"2024_3:0", "2024_2:60", "2024_1:60"}, true},
        {"last year", DateFilter::newYearFilter(2023), {"2023_12:100", "2023_11:100"}, false},
        {"a custom range of earlier months",
         DateFilter().setTimeRangeFilter(QDateTime(QDate(2023, 12, 3), QTime(0, 0)), QDateTime(QDate(2024, 1, 20), QTime(0, 0))),
         {"2024_1:60", "2023_12:100"}, false},
        {"this month", DateFilter::create(2024, 3), {"2024_3:0"}, true},
        {"all time", DateFilter(), {"2024_3:0", "2024_2:60", "2024_1:60", "2023_12:100", "2023_11:100"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The presenter relinks the shared current sheet as soon as there is an older one. Without
        // this reset, "this month" would find the February sheet left by the first case instead of
        // the marker it expects.
        current->previous = before;
        AssetTrendViewRecorder view;
        AssetTrendPresenterImpl presenter(&view, current);
        EXPECT_TRUE(presenter.dateFilter().isThisYear());
        presenter.setDateFilter(c.filter);
        QCoro::waitFor(presenter.refreshFromDB(true));
        EXPECT_EQ(monthsOf(presenter.sheets()), c.months);
        // Compares addresses, so a sheet rebuilt for March would not pass for the one handed in.
        // The empty check comes first because first() needs an element.
        EXPECT_EQ(!presenter.sheets().isEmpty() && presenter.sheets().first() == current, c.withCurrent);
        if (c.withCurrent && presenter.sheets().size() > 1) {
            EXPECT_EQ(current->previous, presenter.sheets()[1]);
        }
        if (c.withCurrent && presenter.sheets().size() == 1) {
            // With no older sheet loaded, the link the caller had set must survive.
            EXPECT_EQ(current->previous, before);
        }
        // The full sequence is compared, so an extra or missing call fails as well. The sheets are
        // announced before loading ends, and a second "stop" follows it.
        EXPECT_EQ(view.calls, (QStringList{"loading", "spin", "stop", "sheets", "loaded", "stop"}));
        EXPECT_FALSE(presenter.isLoading());
    }
    EXPECT_EQ(requestsOf("assetline/list"), 0);
    // The date range of all time starts in the month of time 0.
    AssetTrendPresenterImpl presenter;
    presenter.setDateFilter(DateFilter());
    const auto [first, last] = presenter.ensureDateRange();
    EXPECT_EQ(first, DateFilter::create(1970, 1));
    // The page's range includes the running month; the loader is the one that cuts it off, as its
    // own test shows.
    EXPECT_EQ(last, DateFilter::create(2024, 3));
}

TEST_F(AssetTrendTest, AFinishedDebtOrLoanWithoutFinishDateIsNoticed) {
    struct Case {
        const char* name;
        Asset asset;
        bool flagged;
    };
    // A finish time of 0 counts as missing, just like nullopt. An open loan has no finish date
    // either but is not flagged, as it is not finished.
    const Case cases[] = {
        {"finished loan without finish date", finished(created(loan(1), at(2023, 10, 1), 300), std::nullopt), true},
        {"finished loan with finish time 0", finished(created(loan(1), at(2023, 10, 1), 300), 0), true},
        {"finished loan with its date", finished(created(loan(1), at(2023, 10, 1), 300), at(2024, 2, 1)), false},
        {"open loan", created(loan(1), at(2023, 10, 1), 300), false},
    };
    functions::recordExpire(AssetTrendPresenterImpl::_refreshKey());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssetDao().deleteAll();
        storeAssets({c.asset});
        // Every case needs a new presenter, because the flag outlives a reload and would leak from
        // the first case into the later ones.
        AssetTrendPresenterImpl presenter;
        QCoro::waitFor(presenter.refreshFromDB(true));
        EXPECT_EQ(presenter.hasDebtLoanWithoutFinishDate(), c.flagged);
        // Once set, it stays set.
        AssetDao().deleteAll();
        QCoro::waitFor(presenter.refreshFromDB(false));
        // The table is empty by now, so a flag computed anew would be false. The unflagged cases
        // check that the reload does not raise it either.
        EXPECT_EQ(presenter.hasDebtLoanWithoutFinishDate(), c.flagged);
    }
}

// The amounts tell where a sheet came from: 5 is the stale local row, 900 the server's row, and
// 100 would be the account's own initial money.
class AssetTrendRefreshTest : public AssetTrendTest {
protected:
    // The bank account on the server with a stored February of 900, and a
    // stale local row of the user and one of another user.
    void prepare() {
        const Asset account = created(bank(1), at(2023, 11, 5), 100);
        storeAssets({account});
        ASSERT_TRUE(QCoro::waitFor(AssetAPI().submit(kRecordsUser, account, std::nullopt, std::nullopt)).isSuccess());
        const APIResult saved = QCoro::waitFor(AssetLineAPI().submit(kRecordsUser, {*monthEnd(account, 2024, 2, 900)}));
        ASSERT_TRUE(saved.isSuccess());
        ASSERT_EQ(saved.dataAs<QList<AssetSnapshot>>()->size(), 1);
        AssetSnapshotPtr stale = monthEnd(account, 2024, 1, 5);
        AssetSnapshotPtr theirs = monthEnd(account, 2023, 12, 5);
        // The row keeps asset id 1 and differs in its user and data id, so a refresh that cleared
        // rows by asset instead of by user would be caught.
        theirs->userId = QStringLiteral("someone");
        theirs->dataId = QStringLiteral("other");
        storeSnaps({stale, theirs});
    }
    static QStringList storedIds() {
        QStringList ids;
        // Lists the rows of all users, sorted so that the comparison does not depend on the
        // table's order.
        for (const auto& row : AssetSnapshotDao().listAll()) ids << row->userId + QLatin1Char(':') + row->dataId;
        ids.sort();
        return ids;
    }
};

TEST_F(AssetTrendRefreshTest, TheServerIsAskedWhenTheRecordHasRunOut) {
    struct Case {
        const char* name;
        QDateTime now;
        std::optional<qint64> fetchedAgoMs;
        int fetches;
    };
    const QDateTime march(QDate(2024, 3, 15), QTime(12, 0));
    // The lifetime includes its last millisecond: at 7200000 ms the record still holds, one more
    // and the server is asked. In the evening peak six hours apply in place of two, so a record
    // three hours old is still good there.
    const Case cases[] = {
        {"never fetched", march, std::nullopt, 1},
        {"an hour ago", march, 3600000, 0},
        {"exactly two hours ago", march, 7200000, 0},
        {"over two hours ago", march, 7200001, 1},
        {"three hours ago in the evening peak", QDateTime(QDate(2023, 12, 11), QTime(23, 0)), 3 * 3600000, 0},
        {"over six hours ago in the evening peak", QDateTime(QDate(2023, 12, 11), QTime(23, 0)), 21600001, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test body, so server, tables, record and helper state are all
        // cleared; otherwise requests and rows of the previous case would be counted again.
        ASSERT_TRUE(_server->reset());
        AssetSnapshotDao().deleteAll();
        AssetDao().deleteAll();
        KV::removeUser(AssetTrendPresenterImpl::_refreshKey());
        app_helper::resetForTests();
        // The record takes its time from the clock, so the clock is first set back by the wanted
        // age and then forward again. For 7200001 ms before noon the stamp reads 09:59:59.999.
        // Without an age the clock does not move and no record is written.
        setNow(c.now.toMSecsSinceEpoch() - c.fetchedAgoMs.value_or(0));
        if (c.fetchedAgoMs) functions::recordExpire(AssetTrendPresenterImpl::_refreshKey());
        setNow(c.now.toMSecsSinceEpoch());
        prepare();
        AssetTrendPresenterImpl presenter;
        QCoro::waitFor(presenter.refreshFromDB(true));
        // The submissions made by prepare() go to other paths and are not in this count.
        EXPECT_EQ(requestsOf("assetline/list"), c.fetches);
        if (c.fetches) {
            // The user's rows are the server's; the other user's row stays.
            const QString feb = QString::number(1) + QStringLiteral("20240229");
            EXPECT_EQ(storedIds(), (QStringList{QStringLiteral("someone:other"), kRecordsUser + QLatin1Char(':') + feb}));
            // A lifetime of one second is far shorter than the real one, so only a record renewed
            // by this very fetch passes; the old stamp would be hours past it.
            EXPECT_FALSE(functions::isExpired(AssetTrendPresenterImpl::_refreshKey(), 1000));
        } else {
            EXPECT_EQ(storedIds().size(), 2);
            // Without a fetch the stale January row must still be there, under asset id 1 and the
            // month's last day.
            EXPECT_TRUE(storedIds().contains(kRecordsUser + QStringLiteral(":120240131")));
        }
    }
}

TEST_F(AssetTrendRefreshTest, TheRefreshReloadsWithTheServersMonths) {
    prepare();
    // Keeps the first load off the server, so that it shows what the local table alone gives.
    functions::recordExpire(AssetTrendPresenterImpl::_refreshKey());
    AssetTrendViewRecorder view;
    AssetTrendPresenterImpl presenter(&view);
    presenter.setDateFilter(DateFilter::create(2024, 2));
    QCoro::waitFor(presenter.refreshFromDB(true));
    ASSERT_EQ(presenter.sheets().size(), 1);
    EXPECT_EQ(presenter.sheets()[0]->getTotalBalance(), 5);  // the stale January carried on
    // The refresh button asks at once, though the record is fresh.
    view.calls.clear();
    QCoro::waitFor(presenter.refreshFromAPI());
    EXPECT_EQ(requestsOf("assetline/list"), 1);
    ASSERT_EQ(presenter.sheets().size(), 1);
    // The server's own February row has replaced the value carried over from January.
    EXPECT_EQ(presenter.sheets()[0]->getTotalBalance(), 900);
    // No "loading" or "loaded" here: this refresh reports through the spinner alone, unlike the
    // first load.
    EXPECT_EQ(view.calls, (QStringList{"spin", "stop", "sheets", "stop"}));
}

TEST_F(AssetTrendRefreshTest, ARefusedRefreshChangesNothing) {
    prepare();
    failPath("assetline/list");
    AssetTrendPresenterImpl presenter;
    presenter.setDateFilter(DateFilter::create(2024, 1));
    QCoro::waitFor(presenter.refreshFromDB(true));
    // No record was written in this test, so refreshFromDB(true) asks by itself, once.
    EXPECT_EQ(requestsOf("assetline/list"), 1);
    EXPECT_EQ(storedIds().size(), 2);
    // A failed request must not renew the record, or the next load would wait out a whole lifetime
    // before trying again.
    EXPECT_TRUE(functions::isExpired(AssetTrendPresenterImpl::_refreshKey(), AssetTrendPresenterImpl::kRefreshLifetimeMs));
    ASSERT_EQ(presenter.sheets().size(), 1);
    // The sheet is still built from the local row after the failure.
    EXPECT_EQ(presenter.sheets()[0]->getTotalBalance(), 5);
}

TEST_F(AssetTrendRefreshTest, AReplyWithoutItsListKeepsTheStoredSnapshots) {
    prepare();
    // One reply whose data is an empty object, without the list of snapshots.
    ASSERT_TRUE(_server->script({{"path", "assetline/list"}, {"times", 1}, {"ec", 200}, {"data", Json::object()}}));
    AssetTrendPresenterImpl presenter;
    presenter.setDateFilter(DateFilter::create(2024, 1));
    QCoro::waitFor(presenter.refreshFromAPI());
    EXPECT_EQ(requestsOf("assetline/list"), 1);
    // A missing list must not be read as an empty one: replacing the user's rows with nothing
    // would delete the January snapshot.
    EXPECT_EQ(storedIds().size(), 2);
    EXPECT_TRUE(storedIds().contains(kRecordsUser + QStringLiteral(":120240131")));
    EXPECT_TRUE(functions::isExpired(AssetTrendPresenterImpl::_refreshKey(), AssetTrendPresenterImpl::kRefreshLifetimeMs));
}

TEST_F(AssetTrendTest, TheRefreshEventReloadsFromTheTableWhileStarted) {
    storeTwoAssets();
    AssetTrendViewRecorder view;
    AssetTrendPresenterImpl presenter(&view);
    // Starts listening for the event; dispose() below ends it.
    presenter.initState();
    eventBus().sendEvent(QString(EventNames::assetTrendRefresh), QVariant::fromValue(qint64(1)));
    // The reload runs asynchronously, so the test waits for the call that ends it before looking
    // at the sheets.
    EXPECT_TRUE(waitUntil([&] { return view.calls.contains(QStringLiteral("loaded")); }));
    // January and February only: this presenter was given no current sheet, so March is absent.
    EXPECT_EQ(presenter.sheets().size(), 2);
    // No record exists here, so a load that checked it would have asked the server. The event
    // reads the table alone.
    EXPECT_EQ(requestsOf("assetline/list"), 0);
    presenter.dispose();
    view.calls.clear();
    eventBus().sendEvent(QString(EventNames::assetTrendRefresh), QVariant::fromValue(qint64(1)));
    // Gives a queued event or reload the chance to run; without it the list would be empty even if
    // the presenter were still listening.
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.calls.isEmpty());
}

}  // namespace
}  // namespace recordstest
