// What the asset record pages hold without a window: the asset line page's
// months and corrections (saved to and reset on zelto-server), the set-up
// and where the trend's start leads, the trend chart's points and labels,
// the tips card, the month card's texts and the detail page's reload.
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "asset/records/asset_line_page_presenter_impl.h"
#include "asset/records/asset_record_init_presenter_impl.h"
#include "asset/records/asset_records_test_support.h"
#include "asset/records/asset_trend_chart_data.h"
#include "asset/records/asset_trend_tips.h"
#include "asset/records/balance_sheet_card_texts.h"
#include "asset/records/balance_sheet_detail_presenter_impl.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/confirmed_work.h"
#include "core/kv/kv.h"
#include "core/network/api/asset_api.h"
#include "core/network/api/asset_line_api.h"
#include "support/qt_printers.h"

namespace recordstest {
namespace {

// "2024/03=1000*" per month ("*" a stored or edited month, "~" the
// real-time row), shown values.
QStringList linesOf(const QList<AssetSnapshotPtr>& months) {
    // Display values differ from raw ones for debts and loans: a loan at -300 is listed as 300.
    QStringList out;
    for (const AssetSnapshotPtr& m : months)
        out << AssetTrendChartData::monthText(m->time) + QLatin1Char('=') + QString::number(m->getDisplayValue()) +
                   (m->isRealtimeValue ? QStringLiteral("~") : !m->isAutoValue ? QStringLiteral("*") : QString());
    return out;
}

// Drives the asset line page's presenter under a fixed clock. load() fills months(), startAdjust()
// opens editing, editMonth() changes rows in memory, and save(), reset() or cancel() ends
// adjusting mode.
class AssetLinePageTest : public AssetRecordsTest {
protected:
    // Noon local time keeps the date clear of both midnights. The clock is set in milliseconds,
    // while snapshot times are in seconds.
    void setNowAt(int y, int m, int d) { setNow(QDateTime(QDate(y, m, d), QTime(12, 0)).toMSecsSinceEpoch()); }
    static void load(AssetLinePagePresenterImpl& p) { QCoro::waitFor(p.load()); }
    // Finds a row by its month end, the first of the next month minus one day: 2024 and 2 give 29
    // February. The real-time row is skipped, and a month that is not listed gives null. The
    // result is the presenter's own row, so later edits show through it.
    static AssetSnapshotPtr monthOf(const AssetLinePagePresenterImpl& p, int y, int m) {
        for (const AssetSnapshotPtr& s : p.months())
            if (!s->isRealtimeValue && QDateTime::fromSecsSinceEpoch(s->time).date() == QDate(y, m, 1).addMonths(1).addDays(-1))
                return s;
        return nullptr;
    }
    // A bank account created in January 2024 (balance 7 now) with an income
    // of 20 in April and a spending of 5 in May; in July 2024.
    Asset springAccount(bool onServer) {
        // In mid-July, June is the last computed month and July the real-time row. The bills give
        // 0 up to March, 20 in April and 15 in May and June, while July shows the account's
        // balance of 7, which does not follow from them.
        setNowAt(2024, 7, 15);
        Asset a = created(bank(1, 7), at(2024, 1, 10));
        storeAssets({a});
        storeBills({flow(11, a, 20, at(2024, 4, 3)), flow(12, a, -5, at(2024, 5, 9))});
        if (onServer) {
            // The tests that save or reset pass true, so that the server knows the account as
            // well. An ASSERT cannot be used here, because it needs a function that returns void.
            EXPECT_TRUE(QCoro::waitFor(AssetAPI().submit(kRecordsUser, a, std::nullopt, std::nullopt)).isSuccess());
        }
        return a;
    }
    // Counts "asset_trend.refresh" and keeps the last asset id.
    void listen() {
        // The lambda captures this, so TearDown has to take it off the bus before the fixture is
        // destroyed.
        _listener = EventBus::makeListener([this](const QVariant& v) {
            ++_events;
            _eventAsset = v.toLongLong();
        });
        eventBus().addListener(QString(EventNames::assetTrendRefresh), _listener);
    }
    void TearDown() override {
        // The listener is null in tests that did not call listen().
        if (_listener) eventBus().removeListener(QString(EventNames::assetTrendRefresh), _listener);
        AssetRecordsTest::TearDown();
    }
    EventBus::Listener _listener;
    int _events = 0;
    qint64 _eventAsset = 0;
};

// The list holds the finished months of the year window and then, if the window reaches the
// current year, a real-time row for the current month.
TEST_F(AssetLinePageTest, TheMonthsOfTheWindow) {
    struct Case {
        const char* name;
        QDate today;
        Asset asset;
        // Without a value the case uses the window the presenter starts with.
        std::optional<std::pair<int, int>> window;
        QStringList months;
    };
    const Asset account = created(bank(1, 250), at(2023, 11, 5), 100);
    // The account's past months come from its initial balance of 100 and the real-time row from
    // its present balance of 250, so the two sources cannot be confused. A finish in an earlier
    // month drops the real-time row, a finish in the current month does not.
    const Case cases[] = {
        {"in January the months end with December and January is real-time", QDate(2024, 1, 15), account, std::nullopt,
         {"2023/11=100", "2023/12=100", "2024/01=250~"}},
        {"in March, February is the last computed month", QDate(2024, 3, 15), account, std::nullopt,
         {"2023/11=100", "2023/12=100", "2024/01=100", "2024/02=100", "2024/03=250~"}},
        {"a window of past years has no real-time row", QDate(2024, 3, 15), account, std::pair{2019, 2023},
         {"2023/11=100", "2023/12=100"}},
        {"a loan finished in December ends there", QDate(2024, 3, 15),
         finished(created(loan(2, -300), at(2023, 11, 5), -300), at(2023, 12, 20)), std::nullopt,
         {"2023/11=300", "2023/12=300"}},
        {"a loan finished this month keeps its real-time row", QDate(2024, 3, 15),
         finished(created(loan(2, -300), at(2023, 11, 5), -300), at(2024, 3, 2)), std::nullopt,
         {"2023/11=300", "2023/12=300", "2024/01=300", "2024/02=300", "2024/03=300~"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setNowAt(c.today.year(), c.today.month(), c.today.day());
        AssetLinePagePresenterImpl p(c.asset);
        // The default window is set before any load: the current year and the four before it, 2020
        // to 2024 here.
        EXPECT_EQ(p.yearWindow(), (std::pair{c.today.year() - 4, c.today.year()}));
        // setYearWindow() loads the months itself, so this branch needs no load() for loaded() to
        // become true.
        if (c.window) QCoro::waitFor(p.setYearWindow(c.window->first, c.window->second));
        else load(p);
        EXPECT_TRUE(p.loaded());
        EXPECT_EQ(linesOf(p.months()), c.months);
    }
}

// An edit walks forward from the changed month, adding each later month's diff: March at 1000
// gives April 1000 + 20 = 1020 and May 1020 - 5 = 1015. A stored April keeps its 400, so May stays
// at 395. The real-time row is left alone in both cases.
TEST_F(AssetLinePageTest, AnEditCarriesOverTheComputedMonthsAfterIt) {
    const Asset a = springAccount(false);
    struct Case {
        const char* name;
        bool storedApril;
        QStringList months;
    };
    const Case cases[] = {
        {"March to 1,000 moves April and May", false,
         {"2024/01=0", "2024/02=0", "2024/03=1000*", "2024/04=1020", "2024/05=1015", "2024/06=1015", "2024/07=7~"}},
        {"a stored April stops the walk", true,
         {"2024/01=0", "2024/02=0", "2024/03=1000*", "2024/04=400*", "2024/05=395", "2024/06=395", "2024/07=7~"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so each starts from an empty table of stored months.
        AssetSnapshotDao().deleteAll();
        if (c.storedApril) storeSnaps({monthEnd(a, 2024, 4, 400)});
        AssetLinePagePresenterImpl p(a);
        load(p);
        // Outside adjusting mode nothing is edited.
        EXPECT_FALSE(p.editMonth(monthOf(p, 2024, 3), 1000));
        p.startAdjust();
        // The real-time row is never edited; the same value changes nothing.
        EXPECT_FALSE(p.editMonth(p.months().last(), 1000));
        EXPECT_FALSE(p.editMonth(monthOf(p, 2024, 3), 0));
        // The refused edits must not mark the page as changed.
        EXPECT_FALSE(p.changed());
        EXPECT_TRUE(p.editMonth(monthOf(p, 2024, 3), 1000));
        EXPECT_TRUE(p.changed());
        EXPECT_EQ(linesOf(p.months()), c.months);
        // Only the edited month is sent.
        ASSERT_EQ(p.pendingSubmit().size(), 1);
        EXPECT_EQ(p.pendingSubmit()[0].dataId, monthOf(p, 2024, 3)->dataId);
        EXPECT_EQ(p.pendingSubmit()[0].value, 1000);
    }
}

// Follows one edit through the request, the local table, the screen and the event, then through a
// cancel and a fresh load.
TEST_F(AssetLinePageTest, SaveSendsTheEditedMonthsAndKeepsTheirValues) {
    const Asset a = springAccount(true);
    listen();
    AssetLinePagePresenterImpl p(a);
    load(p);
    p.startAdjust();
    ASSERT_TRUE(p.editMonth(monthOf(p, 2024, 3), 1000));
    EXPECT_TRUE(QCoro::waitFor(p.save()));
    // The request bodies are needed here, not just their number, so the server's log is filtered
    // by path.
    const QList<nlohmann::ordered_json> sent = [] {
        QList<nlohmann::ordered_json> out;
        for (const auto& r : _server->requests())
            if (r.value("path", std::string()).ends_with("assetline/submit")) out.append(r);
        return out;
    }();
    ASSERT_EQ(sent.size(), 1);
    // The form field v holds the months as JSON text and needs a parse of its own. The default
    // makes a missing field an empty list, which then fails the size check.
    const auto list = nlohmann::ordered_json::parse(sent[0]["form"].value("v", std::string("[]")));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["dataid"], monthOf(p, 2024, 3)->dataId.toStdString());
    EXPECT_EQ(list[0]["value"], 1000);
    // Stored here, the page left adjusting mode showing the same values.
    const auto stored = AssetSnapshotDao().loadByAsset(kRecordsUser, a, zelto::clock::nowSeconds());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0]->value, 1000);
    EXPECT_FALSE(p.adjusting());
    EXPECT_FALSE(p.changed());
    // The list starts in January, so mid(2, 3) picks March, April and May.
    EXPECT_EQ(linesOf(p.months()).mid(2, 3), (QStringList{"2024/03=1000*", "2024/04=1020", "2024/05=1015"}));
    EXPECT_EQ(_events, 1);
    EXPECT_EQ(_eventAsset, a.assetId);
    // Adjusting again and cancelling keeps the saved values.
    p.startAdjust();
    // Cancelling has to return to the state at this second startAdjust(). Going back to the one
    // before the first edit would show March as 0 although 1000 is stored.
    p.cancel();
    EXPECT_EQ(linesOf(p.months()).mid(2, 3), (QStringList{"2024/03=1000*", "2024/04=1020", "2024/05=1015"}));
    // A new load computes the same from the table.
    load(p);
    // These values now come from the conversion, which rebases on the stored March, and have to
    // agree with what the edit's walk produced.
    EXPECT_EQ(linesOf(p.months()).mid(2, 3), (QStringList{"2024/03=1000*", "2024/04=1020", "2024/05=1015"}));
}

// A refusal by the server ends adjusting mode without touching the local table and without an
// event.
TEST_F(AssetLinePageTest, ARefusedSaveOrResetLeavesAdjustingMode) {
    const Asset a = springAccount(true);
    listen();
    failPath("assetline/submit");
    failPath("assetline/reset");
    AssetLinePagePresenterImpl p(a);
    load(p);
    p.startAdjust();
    ASSERT_TRUE(p.editMonth(monthOf(p, 2024, 3), 1000));
    // Taken after the edit, so the comparison below shows that the refused save did not roll the
    // screen back.
    const QStringList shown = linesOf(p.months());
    EXPECT_FALSE(QCoro::waitFor(p.save()));
    EXPECT_EQ(requestsOf("assetline/submit"), 1);
    // Out of adjusting mode, the edited value still on screen, nothing stored.
    EXPECT_FALSE(p.adjusting());
    EXPECT_FALSE(p.changed());
    EXPECT_FALSE(p.saving());
    EXPECT_EQ(p.lastError(), QStringLiteral("busy"));
    EXPECT_EQ(linesOf(p.months()), shown);
    EXPECT_TRUE(AssetSnapshotDao().listAll().isEmpty());
    EXPECT_EQ(_events, 0);

    // A refused reset leaves adjusting mode too, the months as they were.
    p.startAdjust();
    // March still reads 1000 after the refused save, so 900 is a real change. It also gives the
    // reset a month to send, since a reset with nothing stored or edited makes no request.
    ASSERT_TRUE(p.editMonth(monthOf(p, 2024, 3), 900));
    EXPECT_FALSE(QCoro::waitFor(p.reset()));
    EXPECT_EQ(requestsOf("assetline/reset"), 1);
    EXPECT_FALSE(p.adjusting());
    EXPECT_FALSE(p.changed());
    EXPECT_FALSE(p.resetting());
    EXPECT_TRUE(AssetSnapshotDao().listAll().isEmpty());
    EXPECT_EQ(_events, 0);
}

// Editing marks a computed and a stored month alike, so cancelling has to restore each row's
// earlier mark along with its value.
TEST_F(AssetLinePageTest, CancelGivesEachMonthItsOwnMarking) {
    const Asset a = springAccount(false);
    storeSnaps({monthEnd(a, 2024, 4, 400)});
    AssetLinePagePresenterImpl p(a);
    load(p);
    p.startAdjust();
    ASSERT_TRUE(p.editMonth(monthOf(p, 2024, 3), 1000));
    // This moves May from 395 to 445, so the cancel also has to bring back a month that was not
    // edited itself.
    ASSERT_TRUE(p.editMonth(monthOf(p, 2024, 4), 450));
    p.cancel();
    EXPECT_FALSE(p.adjusting());
    EXPECT_FALSE(p.changed());
    // The stored April stays stored (and in the reset), March is computed.
    EXPECT_EQ(linesOf(p.months()).mid(2, 3), (QStringList{"2024/03=0", "2024/04=400*", "2024/05=395"}));
    // Only stored or edited months belong in a reset. March is computed again and has left the
    // list.
    EXPECT_EQ(p.pendingResetIds(), (QStringList{monthOf(p, 2024, 4)->dataId}));
}

// A reset drops stored months and unsaved edits together, here and on the server, and the line
// goes back to what the bills give.
TEST_F(AssetLinePageTest, ResetRemovesTheStoredMonths) {
    const Asset a = springAccount(true);
    listen();
    {
        // Nothing stored or edited: nothing is sent.
        AssetLinePagePresenterImpl p(a);
        load(p);
        p.startAdjust();
        EXPECT_FALSE(QCoro::waitFor(p.reset()));
        EXPECT_EQ(requestsOf("assetline/reset"), 0);
    }
    // The stored April is put on the server and in the local table, so that its removal can be
    // checked in both places.
    ASSERT_TRUE(QCoro::waitFor(AssetLineAPI().submit(kRecordsUser, {*monthEnd(a, 2024, 4, 400)})).isSuccess());
    storeSnaps({monthEnd(a, 2024, 4, 400)});
    AssetLinePagePresenterImpl p(a);
    load(p);
    p.startAdjust();
    // This edit was never saved, and the reset has to undo it too: February is expected at 0
    // again.
    ASSERT_TRUE(p.editMonth(monthOf(p, 2024, 2), 50));
    EXPECT_TRUE(QCoro::waitFor(p.reset()));
    EXPECT_EQ(requestsOf("assetline/reset"), 1);
    EXPECT_TRUE(AssetSnapshotDao().listAll().isEmpty());
    EXPECT_FALSE(p.adjusting());
    EXPECT_EQ(linesOf(p.months()).mid(1, 4), (QStringList{"2024/02=0", "2024/03=0", "2024/04=20", "2024/05=15"}));
    EXPECT_EQ(_events, 1);
    // The server is asked directly, because an empty local table would not prove that its copy is
    // gone.
    const APIResult server = QCoro::waitFor(AssetLineAPI().list(kRecordsUser));
    ASSERT_TRUE(server.dataAs<QList<AssetSnapshot>>());
    EXPECT_TRUE(server.dataAs<QList<AssetSnapshot>>()->isEmpty());
}

// A save or reset confirmed as the page closes: the months stored here
// follow the server, so the page reopens on what the server holds, and the
// trend pages are told.
TEST_F(AssetLinePageTest, ASaveOrResetOutlivesThePage) {
    const Asset a = springAccount(true);
    listen();
    // The helper owns the page so that it can destroy it in mid-request. The action is a member
    // pointer, so save() and reset() share the same steps.
    const auto closeMidRequest = [](const char* path, std::unique_ptr<AssetLinePagePresenterImpl> page,
                                        QCoro::Task<bool> (AssetLinePagePresenterImpl::*action)()) {
        // The reply has to be held back before the action starts, or the request could finish
        // while the page still exists.
        holdOpen(path);
        // A QCoro task starts running at the call, so the request is already under way when this
        // returns.
        QCoro::Task<bool> task = ((*page).*action)();
        EXPECT_FALSE(task.isReady()) << "the request should still be open";
        // From here on the suspended coroutine has no presenter left and must finish without using
        // its members.
        page.reset();
        EXPECT_TRUE(QCoro::waitFor(std::move(task)));
        // Confirmed work is counted while it runs, and the count has to be back at 0 once the task
        // has ended.
        EXPECT_EQ(ConfirmedWork::running(), 0);
    };
    auto page = std::make_unique<AssetLinePagePresenterImpl>(a);
    load(*page);
    page->startAdjust();
    ASSERT_TRUE(page->editMonth(monthOf(*page, 2024, 3), 100));
    closeMidRequest("assetline/submit", std::move(page), &AssetLinePagePresenterImpl::save);
    EXPECT_EQ(_events, 1);
    EXPECT_EQ(_eventAsset, a.assetId);
    AssetLinePagePresenterImpl reopened(a);
    load(reopened);
    EXPECT_EQ(linesOf(reopened.months()).mid(2, 3), (QStringList{"2024/03=100*", "2024/04=120", "2024/05=115"}));

    // The March stored by the first half is what this reset removes, so no edit is needed for a
    // request to go out.
    page = std::make_unique<AssetLinePagePresenterImpl>(a);
    load(*page);
    page->startAdjust();
    closeMidRequest("assetline/reset", std::move(page), &AssetLinePagePresenterImpl::reset);
    // One event from the save and one from the reset, since the counter runs on through both
    // halves.
    EXPECT_EQ(_events, 2);
    EXPECT_TRUE(AssetSnapshotDao().listAll().isEmpty());
    AssetLinePagePresenterImpl again(a);
    load(again);
    EXPECT_EQ(linesOf(again.months()).mid(2, 3), (QStringList{"2024/03=0", "2024/04=20", "2024/05=15"}));
}

// The tap is remembered outside the presenter: a second one, created after the first is gone,
// starts without the hint.
TEST_F(AssetLinePageTest, TheTapHintGoesAwayForGood) {
    const Asset a = springAccount(false);
    {
        AssetLinePagePresenterImpl p(a);
        EXPECT_TRUE(p.tapHint());
        p.onDiffTapped();
        EXPECT_FALSE(p.tapHint());
    }
    AssetLinePagePresenterImpl again(a);
    EXPECT_FALSE(again.tapHint());
}

// --- set-up -----------------------------------------------------------------

class AssetRecordInitTest : public AssetRecordsTest {};

// The switch is decided first: while it is off, a set-up mark changes nothing. With it on, the
// mark chooses between set-up and trend.
TEST_F(AssetRecordInitTest, WhereTheTrendsStartLeads) {
    using Target = AssetRecordInitPresenterImpl::StartTarget;
    struct Case {
        const char* name;
        bool switchOn;
        // The time of the set-up, where 0 stands for not set up.
        qint64 mark;
        Target target;
    };
    const Case cases[] = {
        {"switch off", false, 0, Target::Nothing},
        {"switch off though set up", false, 1700000000, Target::Nothing},
        {"switch on, not set up", true, 0, Target::Setup},
        {"switch on and set up", true, 1700000000, Target::Trend},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserApiConfigs::updateUserSwitch(QStringLiteral("assetrecord"), c.switchOn ? 1 : 0);
        KV::saveUserInt(QStringLiteral("asset_record_init_time"), c.mark);
        EXPECT_EQ(AssetRecordInitPresenterImpl::startTarget(), c.target);
    }
}

TEST_F(AssetRecordInitTest, TheSetUpRunsTheContinuationOnceAfterASuccess) {
    struct Case {
        const char* name;
        // A scripted reply is used up after one request, so a second try gets the server's own
        // answer. Without a script the first try gets it.
        std::optional<nlohmann::ordered_json> script;
        bool succeeds;
    };
    // A 200 reply alone is no success: a mark of 0 would still read as not set up, so it counts as
    // a failure.
    const Case cases[] = {
        {"the server's mark", std::nullopt, true},
        {"a mark of 0 in a 200 reply", nlohmann::ordered_json{{"path", "assetline/init"}, {"ec", 200}, {"data", {{"v", 0}}}, {"times", 1}}, false},
        {"a refusal", nlohmann::ordered_json{{"path", "assetline/init"}, {"ec", 500}, {"em", "busy"}, {"times", 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The request counts at the end of the loop are per case, so the server starts afresh. The
        // mark and the switch are cleared next because each case ends up set up.
        ASSERT_TRUE(_server->reset());
        KV::saveUserInt(QStringLiteral("asset_record_init_time"), 0);
        UserApiConfigs::updateUserSwitch(QStringLiteral("assetrecord"), 0);
        if (c.script) {
            ASSERT_TRUE(_server->script(*c.script));
        }
        int runs = 0;
        int changes = 0;
        AssetRecordInitPresenterImpl p([&runs] { ++runs; }, [&changes] { ++changes; });
        EXPECT_EQ(QCoro::waitFor(p.checkInit()), c.succeeds);
        EXPECT_EQ(runs, c.succeeds ? 1 : 0);
        EXPECT_EQ(AssetRecordInitPresenterImpl::isSetUp(), c.succeeds);
        EXPECT_EQ(UserApiConfigs::isAssetRecordOpened(), c.succeeds);
        // One attempt notifies twice, whether it succeeds or fails. The check stands before the
        // retry, which would notify again.
        EXPECT_EQ(changes, 2);
        if (!c.succeeds) {
            EXPECT_EQ(p.state(), AssetRecordInitPresenterImpl::State::Failed);
            EXPECT_FALSE(p.reason().isEmpty());
            // Trying again reaches the server's own answer.
            EXPECT_TRUE(QCoro::waitFor(p.checkInit()));
            EXPECT_EQ(runs, 1);
        }
        // Nothing runs twice.
        EXPECT_FALSE(QCoro::waitFor(p.checkInit()));
        EXPECT_EQ(runs, 1);
        // The call after a success returns false without a request, so there is one request for a
        // first success and two for a failure with its retry.
        EXPECT_EQ(requestsOf("assetline/init"), c.succeeds ? 1 : 2);
    }
}

// The introduction closed while the server sets the records up: the mark and
// the switch are kept, so the next start leads to the trend; the page's
// continuation does not run.
TEST_F(AssetRecordInitTest, ASetUpOutlivesThePage) {
    KV::saveUserInt(QStringLiteral("asset_record_init_time"), 0);
    UserApiConfigs::updateUserSwitch(QStringLiteral("assetrecord"), 0);
    int runs = 0;
    auto page = std::make_unique<AssetRecordInitPresenterImpl>([&runs] { ++runs; });
    holdOpen("assetline/init");
    QCoro::Task<bool> task = page->checkInit();
    // If the task had already finished, closing the page would come too late to show anything, so
    // the test stops here.
    ASSERT_FALSE(task.isReady()) << "the request should still be open";
    page.reset();
    EXPECT_TRUE(QCoro::waitFor(std::move(task)));
    EXPECT_EQ(ConfirmedWork::running(), 0);
    // The continuation belongs to the closed page and is dropped, while the mark and the switch,
    // checked next, are still written.
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(AssetRecordInitPresenterImpl::isSetUp());
    EXPECT_EQ(AssetRecordInitPresenterImpl::startTarget(), AssetRecordInitPresenterImpl::StartTarget::Trend);
}

// --- chart, tips and texts ----------------------------------------------------

TEST(AssetTrendChartDataTest, SeriesLabelsAndDots) {
    // The liability is kept as a negative number, so net assets are a plain sum: 1000 + (-300) =
    // 700.
    BalanceSheet sheet(0);
    sheet.totalAsset = 1000;
    sheet.totalLiability = -300;
    EXPECT_EQ(AssetTrendChartData::valueOf(sheet, AssetTrendChartData::kSeriesNet), 700);
    EXPECT_EQ(AssetTrendChartData::valueOf(sheet, AssetTrendChartData::kSeriesAssets), 1000);
    EXPECT_EQ(AssetTrendChartData::valueOf(sheet, AssetTrendChartData::kSeriesDebt), -300);
    struct Case {
        int count;
        QList<int> labeled;
    };
    // The first and last months are labelled in each row, and a single month is both. Counts of 4
    // and 8 get one more label at indexes 1 and 3, while 7 months get none in between.
    const Case cases[] = {{1, {0}}, {3, {0, 2}}, {4, {0, 1, 3}}, {7, {0, 6}}, {8, {0, 3, 7}}};
    for (const Case& c : cases) {
        QList<int> labeled;
        for (int i = 0; i < c.count; ++i)
            if (AssetTrendChartData::isLabeled(i, c.count)) labeled << i;
        EXPECT_EQ(labeled, c.labeled) << c.count << " months";
    }
    // The counts sit on both sides of each step: the dot shrinks from 5 to 4 at 30 months and from
    // 4 to 3 at 50.
    const std::pair<int, int> dots[] = {{1, 5}, {29, 5}, {30, 4}, {49, 4}, {50, 3}, {61, 3}};
    for (const auto& [count, size] : dots) EXPECT_EQ(AssetTrendChartData::assetLinePointSize(count), size) << count;
    struct AxisCase {
        QList<double> values;
        double minY, maxY, interval;
    };
    // The bounds are multiples of the interval and take in 0: a highest value of 4900 goes up to
    // 6000 in steps of 2000, and -650 goes down to -800 in steps of 200. With no values the axis
    // still gets a range of 0 to 1, so it does not collapse.
    const AxisCase axes[] = {
        {{3000, 3850, 4900}, 0, 6000, 2000},
        {{-350, -650}, -800, 0, 200},
        {{-300, 700}, -500, 750, 250},
        {{}, 0, 1, 0.25},
    };
    for (const AxisCase& c : axes) {
        const AssetTrendChartData::Axis axis = AssetTrendChartData::axisOf(c.values);
        EXPECT_DOUBLE_EQ(axis.minY, c.minY) << c.values.size();
        EXPECT_DOUBLE_EQ(axis.maxY, c.maxY) << c.values.size();
        EXPECT_DOUBLE_EQ(axis.interval, c.interval) << c.values.size();
    }
    // Points run oldest first from a list that is newest first.
    auto older = std::make_shared<BalanceSheet>(100);
    older->totalAsset = 5;
    auto newer = std::make_shared<BalanceSheet>(200);
    newer->totalAsset = 9;
    const auto points = AssetTrendChartData::points({newer, older}, AssetTrendChartData::kSeriesAssets);
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points[0].timeInSec, 100);
    EXPECT_EQ(points[1].value, 9);
}

class AssetTrendTipsTest : public AssetRecordsTest {};

// Passing false gives no tip even before it is acknowledged. Acknowledging is remembered, so it
// has to come after the checks that expect a tip.
TEST_F(AssetTrendTipsTest, TheTipShowsUntilAcknowledged) {
    EXPECT_EQ(AssetTrendTips::tipKind(false), std::nullopt);
    EXPECT_EQ(AssetTrendTips::tipKind(true), 3);
    AssetTrendTips::acknowledge();
    EXPECT_EQ(AssetTrendTips::tipKind(true), std::nullopt);
}

class BalanceSheetCardTextsTest : public AssetRecordsTest {};

// The percentage is relative to the previous net assets: 100 of 1,000 is 10.0%, 100 of 900 is
// 11.1%. The text has no sign, and badgeUp() tells the direction.
TEST_F(BalanceSheetCardTextsTest, TheBadgeAndTheChangeLine) {
    const S& s = S::current();
    struct Case {
        const char* name;
        std::optional<double> previousNet;
        double net;
        std::optional<QString> badge;
        bool up;
        QString caption;
        int billType;
        double change;
    };
    // With previous net assets of 0 there is nothing to divide by, so the badge is missing
    // although the change is 900. Without a previous sheet the change is 0 as well, and both rows
    // take the wording of an increase.
    const Case cases[] = {
        {"1,000 to 900", 1000, 900, QStringLiteral("10.0%"), false, s.balance_sheet_reduce_by(), 0, 100},
        {"900 to 1,000", 900, 1000, QStringLiteral("11.1%"), true, s.balance_sheet_add_by(), 1, 100},
        {"no previous sheet", std::nullopt, 900, std::nullopt, false, s.balance_sheet_add_by(), 1, 0},
        {"previous net assets 0", 0, 900, std::nullopt, false, s.balance_sheet_add_by(), 1, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BalanceSheet sheet(0);
        sheet.totalAsset = c.net;
        if (c.previousNet) {
            sheet.previous = std::make_shared<BalanceSheet>(0);
            sheet.previous->totalAsset = *c.previousNet;
        }
        EXPECT_EQ(BalanceSheetCardTexts::badge(sheet), c.badge);
        // Where there is no badge, the direction in the table is a filler and is not checked.
        if (c.badge) {
            EXPECT_EQ(BalanceSheetCardTexts::badgeUp(sheet), c.up);
        }
        EXPECT_EQ(BalanceSheetCardTexts::changeCaption(sheet), c.caption);
        EXPECT_EQ(BalanceSheetCardTexts::changeBillType(sheet), c.billType);
        // Both sides go through amount(), so this checks the number and not its format. A fall is
        // given as a positive 100.
        EXPECT_EQ(BalanceSheetCardTexts::changeAmount(sheet), BalanceSheetCardTexts::amount(c.change));
    }
}

// Debts are held as negative values but count as positive in the ratio: 355 against 1000 is
// 35.50%. Without assets there is nothing to divide by, so an empty sheet gives 0 and debts alone
// give 100 per cent.
TEST_F(BalanceSheetCardTextsTest, TheDebtRatioInPerCent) {
    BalanceSheet empty(0);
    empty.reGroup();
    EXPECT_EQ(BalanceSheetCardTexts::debtRatioText(empty), QStringLiteral("0.00%"));
    BalanceSheet debtOnly(0);
    ASSERT_TRUE(debtOnly.addOrUpdate(snapOf(debt(1), -1000)));
    // reGroup() has to follow the last snapshot added and come before the ratio is read.
    debtOnly.reGroup();
    EXPECT_EQ(BalanceSheetCardTexts::debtRatioText(debtOnly), QStringLiteral("100.00%"));
    EXPECT_EQ(DebtRatio::getLevel(debtOnly.getDebtRatio()), DebtRatio::levelDanger());
    BalanceSheet mixed(0);
    ASSERT_TRUE(mixed.addOrUpdate(snapOf(bank(1), 1000)));
    ASSERT_TRUE(mixed.addOrUpdate(snapOf(debt(2), -355)));
    mixed.reGroup();
    EXPECT_EQ(BalanceSheetCardTexts::debtRatioText(mixed), QStringLiteral("35.50%"));
}

// --- detail page ----------------------------------------------------------------

class BalanceSheetDetailTest : public AssetRecordsTest {};

TEST_F(BalanceSheetDetailTest, TheRefreshEventReloadsTheMonthWithASpinnerInItsRow) {
    // Both accounts exist before January 2024 and have no bills, so a January read from the
    // database totals 100 + 40 = 140.
    storeAssets({created(bank(1), at(2023, 11, 5), 100), created(bank(2), at(2023, 11, 5), 40)});
    struct Case {
        const char* name;
        int month;
        bool replaced;
    };
    const Case cases[] = {{"a past month is read again", 1, true}, {"the current month keeps its sheet", 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty sheet is enough, because the test compares pointers to see whether the
        // presenter replaced it.
        auto shown = std::make_shared<BalanceSheet>(AssetSnapshot::getDataTimeInSec(2024, c.month));
        QList<std::optional<qint64>> spinners;
        // The callback needs the presenter that is being constructed with it, so it goes through
        // this pointer. It stays null until construction is over, and a notification before then
        // would dereference null.
        BalanceSheetDetailPresenterImpl* presenter = nullptr;
        BalanceSheetDetailPresenterImpl p(DateFilter::create(2024, c.month), shown, [&] {
            spinners << presenter->loadingAssetId();
        });
        presenter = &p;
        // initState() has to come before the event is sent, and it is paired with dispose() at the
        // end of each pass.
        p.initState();
        eventBus().sendEvent(QString(EventNames::assetTrendRefresh), QVariant::fromValue(qint64(2)));
        // The reload runs asynchronously, so the test waits for two notifications: the spinner in
        // the row of asset 2, then no spinner. Both come even when the sheet is kept.
        EXPECT_TRUE(waitUntil([&] { return spinners.size() == 2; }));
        EXPECT_EQ(spinners, (QList<std::optional<qint64>>{2, std::nullopt}));
        EXPECT_EQ(p.sheet() != shown, c.replaced);
        if (c.replaced) {
            EXPECT_EQ(p.sheet()->getTotalBalance(), 140);
        }
        p.dispose();
    }
}

}  // namespace
}  // namespace recordstest
