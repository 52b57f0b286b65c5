// The home page's rules that need no window: the home period of a book, the
// header rows and bill events of the home list, the navigation entries, the
// numbered loads, the start tasks' marks and offers, and the client
// configuration refresh against zelto-server.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "bean/book.h"
#include "bean/billlist/home_page_data_list.h"
#include "configkit/configkit_data.h"
#include "core/config/api_configs.h"
#include "home/home_data_provider.h"
#include "home/home_page_data_loader.h"
#include "home/home_page_initer.h"
#include "home/home_switch_providers.h"
#include "home/home_time_provider.h"
#include "home/left_side_entries.h"
#include "home/main_bill_list_rules.h"
#include "home/range_bill_list_presenter_impl.h"
#include "core/kv/expire_records.h"
#include "core/platform/delays.h"
#include "core/snyc/sync_test_support.h"
#include "utils/package_utils.h"

namespace {

using namespace main_bill_list;
using synctest::SyncFixture;

// Pins the home page's rules to exact inputs and results, with bills built by shanghaiSecs and
// homeRuleBill. The plain TESTs call the rule functions directly with all their arguments, while
// the HomePageRulesTest cases go through a login, the stored settings and, for the client
// configuration, a scripted server. Time is under the tests' control: the fixture's _nowMs is the
// clock, and FakeDelays decides when a slow load finishes. Providers, the loader hook and the
// installed delays are shared by the whole process, so each test that changes them has to put them
// back, through the fixture or by hand.
qint64 shanghaiSecs(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone("Asia/Shanghai")).toSecsSinceEpoch();
}

// The owner is fixed to "u1", the name the fixture's tests log in with. The defaults give a spend
// of 10 in book -1, so a case names only what it is about.
Bill homeRuleBill(qint64 id, qint64 time, qint64 book = -1, int type = Bill::kTypeSpend, double money = 10) {
    Bill b;
    b.id = id;
    b.userid = QStringLiteral("u1");
    b.bookId = book;
    b.type = type;
    b.money = money;
    b.time = time;
    return b;
}

// Adds the home providers and the loader hook to what the base fixture resets. Both outlive a
// test, so a value left by one would show up in the next.
class HomePageRulesTest : public SyncFixture {
protected:
    void SetUp() override {
        SyncFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the set-up would go on over a half-built fixture.
        if (HasFatalFailure()) return;
        resetHomeProvidersForTests();
    }
    void TearDown() override {
        // The loader hook and the providers are cleared before the base fixture takes down what it
        // set up, the reverse of the order in SetUp.
        HomePageDataLoader::setLoaderForTests({});
        resetHomeProvidersForTests();
        SyncFixture::TearDown();
    }
    // The logged-in user's current book kept with this range setting.
    void useRange(const std::optional<QString>& range) {
        // Works on a copy of the current book and hands it back through updateCurrentBook. The
        // dereference needs a current book, so login has to come before this call.
        Book book = *BookManager::instance().currentBook();
        if (range) {
            BookConfig config;
            config.setRangeValue(range);
            book.config = config;
        } else {
            // Without a range the book carries no config at all, which is how the std::nullopt
            // case below reaches checkMonth.
            book.config.reset();
        }
        ASSERT_TRUE(BookManager::instance().updateCurrentBook(book));
    }
    // The fixture's clock counts milliseconds while the cases are written in seconds.
    void setNow(qint64 secs) { _nowMs = secs * 1000; }
};

// With "m5" a period runs from the 5th to the 4th and is named after the month it starts in. So 4
// March 23:59:59 still belongs to February, one second later is March, and 2 January 2026 falls
// back over the year's end to December 2025. "y" gives a filter with a year only, "all" the
// default filter, and both "q" and a book without config the calendar month.
TEST_F(HomePageRulesTest, CheckMonthFollowsTheBookRange) {
    login(QStringLiteral("u1"));
    struct Case {
        std::optional<QString> range;
        qint64 now;
        DateFilter expected;
    };
    const Case cases[] = {
        {QStringLiteral("m5"), shanghaiSecs(2026, 3, 4, 23, 59, 59), DateFilter::create(2026, 2)},
        {QStringLiteral("m5"), shanghaiSecs(2026, 3, 5, 0, 0, 0), DateFilter::create(2026, 3)},
        {QStringLiteral("m5"), shanghaiSecs(2026, 1, 2), DateFilter::create(2025, 12)},
        {QStringLiteral("y"), shanghaiSecs(2026, 7, 9), DateFilter::create(2026)},
        {QStringLiteral("all"), shanghaiSecs(2026, 7, 9), DateFilter()},
        {QStringLiteral("q"), shanghaiSecs(2026, 7, 9), DateFilter::create(2026, 7)},
        {std::nullopt, shanghaiSecs(2026, 7, 1, 0, 0, 0), DateFilter::create(2026, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range.value_or(QStringLiteral("none")).toStdString() + " at " +
                     QDateTime::fromSecsSinceEpoch(c.now).toString(Qt::ISODate).toStdString());
        useRange(c.range);
        setNow(c.now);
        EXPECT_EQ(checkMonth(), c.expected);
    }
    // Setting the period always tells its listeners, even to the same value.
    int heard = 0;
    // The listener keeps a reference to the local counter, so it must be removed before the
    // counter goes out of scope.
    const int id = homeTimeProvider().addListener([&heard] { ++heard; });
    resetMonth(homeTimeProvider());
    resetMonth(homeTimeProvider());
    homeTimeProvider().removeListener(id);
    EXPECT_EQ(heard, 2);
}

// Logged out with no bills, the welcome row stands alone, even with 50 to reimburse. Otherwise the
// rows come in a fixed order, and the list comparison checks that order too. For a logged-in user,
// kEmpty takes the place of kWeekly when there are no bills. The kBaoXiao row comes last and needs
// only an amount above zero, as the 0.01 case shows.
TEST(HomeListRules, HeaderRowsByLoginAndContent) {
    struct Case {
        bool loggedIn;
        bool empty;
        double reimbursable;
        QList<int> expected;
    };
    const Case cases[] = {
        {false, true, 0, {kWelcome}},
        {false, true, 50, {kWelcome}},
        {false, false, 0, {kMonthHeader, kLoginHint, kBudget, kWeekly}},
        {true, true, 0, {kMonthHeader, kBanner, kSyncEntry, kBudget, kEmpty}},
        {true, false, 0, {kMonthHeader, kBanner, kSyncEntry, kBudget, kWeekly}},
        {true, false, 100, {kMonthHeader, kBanner, kSyncEntry, kBudget, kWeekly, kBaoXiao}},
        {false, false, 0.01, {kMonthHeader, kLoginHint, kBudget, kWeekly, kBaoXiao}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loggedIn << c.empty << c.reimbursable);
        EXPECT_EQ(headKinds(c.loggedIn, c.empty, c.reimbursable), c.expected);
    }
}

// Each case checks two things that must agree: the BillChange returned, and the bills left in the
// list. An edit is judged by the bill's new time and book, so it can act as an add, a removal or
// nothing at all.
TEST(HomeListRules, BillEventsKeepTheListToItsPeriodAndBook) {
    // The period's limits are taken in local time and must agree with shanghaiSecs. In a zone one
    // hour further east, the bill at 23:59:59 on 31 March would already belong to April.
    ScopedTimeZone tz("Asia/Shanghai");
    const qint64 march = shanghaiSecs(2026, 3, 10);
    const qint64 april = shanghaiSecs(2026, 4, 2);
    // No config stands for plain calendar months, so with it the bill of 2 April lies outside
    // March.
    const BookConfig* none = nullptr;
    // Under "m5" March runs from 5 March to 4 April, so the bill of 3 April is appended to the
    // March list.
    BookConfig fifth;
    fifth.setRangeValue(QStringLiteral("m5"));
    struct Case {
        const char* name;
        std::function<BillChange(HomePageDataList&)> change;
        BillChange expected;
        QList<qint64> ids;  // the listed bills afterwards, newest first
    };
    const Case cases[] = {
        {"add in period and book", [&](auto& l) { return applyAdd(l, homeRuleBill(3, march + 60), -1, none); },
         BillChange::Appended, {3, 1, 2}},
        {"add of another book", [&](auto& l) { return applyAdd(l, homeRuleBill(3, march, 7), -1, none); },
         BillChange::Nothing, {1, 2}},
        {"add outside the period", [&](auto& l) { return applyAdd(l, homeRuleBill(3, april), -1, none); },
         BillChange::Nothing, {1, 2}},
        {"add on the last second", [&](auto& l) { return applyAdd(l, homeRuleBill(3, shanghaiSecs(2026, 3, 31, 23, 59, 59)), -1, none); },
         BillChange::Appended, {3, 1, 2}},
        {"add in the book month", [&](auto& l) { return applyAdd(l, homeRuleBill(3, shanghaiSecs(2026, 4, 3)), -1, &fifth); },
         BillChange::Appended, {3, 1, 2}},
        {"edit in place", [&](auto& l) { return applyEdit(l, homeRuleBill(2, march - 30, -1, 0, 99), -1, none); },
         BillChange::Updated, {1, 2}},
        {"edit out of the period", [&](auto& l) { return applyEdit(l, homeRuleBill(2, april), -1, none); },
         BillChange::Removed, {1}},
        {"edit into another book", [&](auto& l) { return applyEdit(l, homeRuleBill(1, march, 9), -1, none); },
         BillChange::Removed, {2}},
        {"edit of an unlisted bill into the period",
         [&](auto& l) { return applyEdit(l, homeRuleBill(4, march + 3600), -1, none); }, BillChange::Appended, {4, 1, 2}},
        {"edit of an unlisted bill elsewhere", [&](auto& l) { return applyEdit(l, homeRuleBill(4, april), -1, none); },
         BillChange::Nothing, {1, 2}},
        {"delete listed", [&](auto& l) { return applyDelete(l, homeRuleBill(1, march), none); }, BillChange::Removed, {2}},
        {"delete unlisted", [&](auto& l) { return applyDelete(l, homeRuleBill(8, march), none); }, BillChange::Nothing, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh list for every case keeps one change from affecting the next. It starts with
        // bill 1 at noon and bill 2 a minute earlier, which reads {1, 2} newest first. The edit in
        // place moves bill 2 to 30 seconds before bill 1, so the order stays.
        HomePageDataList list(DateFilter::create(2026, 3));
        list.refresh(QList<Bill>{homeRuleBill(1, march), homeRuleBill(2, march - 60)}, DateFilter::create(2026, 3));
        EXPECT_EQ(c.change(list), c.expected);
        QList<qint64> ids;
        // The list mixes day group rows with bill rows, so the groups are skipped before an id is
        // read.
        for (qsizetype i = 0; i < list.size(); ++i)
            if (!list.item(i).isGroup()) ids.append(list.item(i).bill->id);
        EXPECT_EQ(ids, c.ids);
    }
}

// The entry time is the given time plus two seconds, held at the last second of the same day:
// 18:30:10 gives 18:30:12, but 23:59:58 gives 23:59:59 instead of midnight on the next day.
TEST(HomeListRules, DayGroupEntryTimeStaysOnItsDay) {
    ScopedTimeZone tz("Asia/Shanghai");
    EXPECT_EQ(dayGroupEntryTime(shanghaiSecs(2026, 3, 5, 18, 30, 10)), shanghaiSecs(2026, 3, 5, 18, 30, 12));
    EXPECT_EQ(dayGroupEntryTime(shanghaiSecs(2026, 3, 5, 23, 59, 58)), shanghaiSecs(2026, 3, 5, 23, 59, 59));
    EXPECT_EQ(dayGroupEntryTime(shanghaiSecs(2026, 3, 5, 23, 59, 59)), shanghaiSecs(2026, 3, 5, 23, 59, 59));
}

TEST(HomeNavigationEntries, ColumnAndDrawerByLoginAndSwitches) {
    // The expected titles below are English text, so the language is loaded before any entry is
    // built.
    S::load(AppLocale(QStringLiteral("en")));
    auto titles = [](const QList<left_side::Entry>& entries) {
        QStringList out;
        for (const auto& e : entries) out << e.title;
        return out.join(QLatin1Char(','));
    };
    struct Case {
        bool loggedIn, assetOn, baoxiaoOn, tablet;
        const char* column;
    };
    // Assets follows its switch with or without a login, and Search appears only on a tablet.
    // Cards, Recurring and Savings need a login, and so does Reimb.: the first row has its switch
    // on but nobody logged in, and the entry stays away.
    const Case columns[] = {
        {false, true, true, false, "Home,Assets,Budgets,Settings"},
        {false, true, false, true, "Home,Assets,Budgets,Search,Settings"},
        {false, false, false, false, "Home,Budgets,Settings"},
        {true, true, false, false, "Home,Assets,Budgets,Cards,Recurring,Savings,Settings"},
        {true, true, true, false, "Home,Assets,Budgets,Reimb.,Cards,Recurring,Savings,Settings"},
        {true, false, true, true, "Home,Budgets,Reimb.,Search,Cards,Recurring,Savings,Settings"},
    };
    for (const Case& c : columns) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(titles(left_side::pcEntries(c.loggedIn, c.assetOn, c.baoxiaoOn, c.tablet)), QString::fromLatin1(c.column));
    }
    // The drawer follows the same rule for reimbursements: the switch alone, without a login, adds
    // nothing. Search and Cards are there in all three cases, unlike in the column.
    EXPECT_EQ(titles(left_side::mobileEntries(false, true)), QStringLiteral("Budgets,Search,Cards,Feedback,Settings"));
    EXPECT_EQ(titles(left_side::mobileEntries(true, false)),
              QStringLiteral("Budgets,Search,Cards,Installment Recurring,Savings,Feedback,Settings"));
    EXPECT_EQ(titles(left_side::mobileEntries(true, true)),
              QStringLiteral("Budgets,Reimbursements,Search,Cards,Installment Recurring,Savings,Feedback,Settings"));
    for (const auto& e : left_side::pcEntries(true, true, true, true)) EXPECT_TRUE(e.icon.startsWith("assets/nav/")) << e.key.toStdString();
    // The selected key tells its listeners only on a change.
    leftSideIndexProvider().resetForTests();
    int heard = 0;
    const int id = leftSideIndexProvider().addListener([&heard] { ++heard; });
    // The reset leaves "bills" selected, so this first call changes nothing and only the move to
    // "assets" is counted.
    leftSideIndexProvider().set(QStringLiteral("bills"));
    leftSideIndexProvider().set(QStringLiteral("assets"));
    leftSideIndexProvider().removeListener(id);
    EXPECT_EQ(heard, 1);
    leftSideIndexProvider().resetForTests();
}

// A view that records what reached it.
class RecordingRangeView : public RangeBillListView {
public:
    // Keeps just the filters in order of arrival. That shows which load got through and also how
    // many did.
    void onGetData(std::shared_ptr<HomePageDataList> data) override { got.append(data->dateFilter); }
    QList<DateFilter> got;
};

// Loads that finish after the given fake milliseconds, in any order.
QCoro::Task<std::shared_ptr<HomePageDataList>> slowHomeLoad(DateFilter filter, int ms) {
    // The wait goes through Delays, so a load finishes only when the test advances the fake time.
    // The parameters are taken by value because they are still needed after the coroutine has been
    // suspended.
    co_await Delays::sleep(ms);
    co_return std::make_shared<HomePageDataList>(filter);
}

// Both loads are under way before any time passes, and February is always asked for first. With 50
// and 10 ms the outdated February finishes last and must not replace March. With 10 and 50 ms it
// finishes first, yet is already outdated and must not be shown even briefly.
TEST(HomeLoads, OnlyTheNewestOverlappingLoadReachesTheView) {
    FakeDelays delays;
    // The installed pointer refers to a local object, so it has to be taken out again before this
    // test returns.
    Delays::install(&delays);
    const DateFilter february = DateFilter::create(2026, 2);
    const DateFilter march = DateFilter::create(2026, 3);
    struct Case {
        int firstMs, secondMs;
    };
    for (const Case c : {Case{50, 10}, Case{10, 50}}) {
        SCOPED_TRACE(testing::Message() << c.firstMs << " then " << c.secondMs);
        RecordingRangeView view;
        RangeBillListPresenterImpl presenter(&view, [c](DateFilter f) {
            return slowHomeLoad(f, f == DateFilter::create(2026, 2) ? c.firstMs : c.secondMs);
        });
        QCoro::Task<> first = presenter.loadData(february);
        QCoro::Task<> second = presenter.loadData(march);
        // 60 ms is past the longer of the two waits, so both loads have finished before the view
        // is looked at.
        delays.advance(60);
        EXPECT_EQ(view.got, QList<DateFilter>{march});
    }
    // The desktop loader publishes only its newest load too.
    homeDataProvider().resetForTests();
    HomePageDataLoader::setLoaderForTests([](DateFilter f) { return slowHomeLoad(f, f == DateFilter::create(2026, 2) ? 50 : 10); });
    // Each call uses its own temporary loader, which is gone while its load still waits. What
    // marks the newest load must therefore live outside the loader object.
    QCoro::Task<> first = HomePageDataLoader().loadData(homeDataProvider(), february);
    QCoro::Task<> second = HomePageDataLoader().loadData(homeDataProvider(), march);
    delays.advance(60);
    EXPECT_EQ(homeDataProvider().value().dateFilter, march);
    // A view that went away hears nothing.
    {
        RecordingRangeView view;
        auto presenter = std::make_unique<RangeBillListPresenterImpl>(&view, [](DateFilter f) { return slowHomeLoad(f, 20); });
        // The load needs 20 ms, and the presenter is destroyed before any time has passed. When
        // the coroutine resumes it must notice this and leave the view alone.
        QCoro::Task<> late = presenter->loadData(march);
        presenter.reset();
        delays.advance(30);
        EXPECT_TRUE(view.got.isEmpty());
    }
    // This test has no fixture to clean up after it, so the hook, the provider and the delays are
    // put back here.
    HomePageDataLoader::setLoaderForTests({});
    homeDataProvider().resetForTests();
    Delays::install(nullptr);
}

// Of the four saved bills only the first passes every condition. Bill 2 falls on the first second
// of April, bill 3 is in another book and bill 4 is marked deleted. Each would add 10 to the
// spending, so a total of 10 already shows that none slipped in.
TEST_F(HomePageRulesTest, TheHomeListLoadsOnlyTheCurrentBooksPeriod) {
    login(QStringLiteral("u1"));
    const qint64 bookId = BookManager::instance().getCurrentBookId();
    const qint64 march = shanghaiSecs(2026, 3, 10);
    BillDao::List bills;
    bills.append(std::make_shared<Bill>(homeRuleBill(1, march, bookId)));
    bills.append(std::make_shared<Bill>(homeRuleBill(2, shanghaiSecs(2026, 4, 1, 0, 0, 0), bookId)));
    bills.append(std::make_shared<Bill>(homeRuleBill(3, march, bookId + 1000)));
    Bill deleted = homeRuleBill(4, march, bookId);
    deleted.status = Bill::kStatusDeleted;
    bills.append(std::make_shared<Bill>(deleted));
    BillDao().saveAll(bills);
    const auto data = loadHomePageData(DateFilter::create(2026, 3));
    ASSERT_EQ(data->list().totalStat.totalSpend(), 10);
    QList<qint64> ids;
    for (qsizetype i = 0; i < data->size(); ++i)
        if (!data->item(i).isGroup()) ids.append(data->item(i).bill->id);
    EXPECT_EQ(ids, QList<qint64>{1});
}

// takeChangeLogTurn both answers and marks: the first call returns true and stores a flag under a
// key ending in the build number, and the second finds that flag.
TEST_F(HomePageRulesTest, ChangeLogOncePerBuildAndConfigKitOffers) {
    const QString key = home_page_initer::kShowUpgradeLogPrefix + QString::fromLatin1(PackageUtils::kBuildNumber);
    EXPECT_TRUE(home_page_initer::takeChangeLogTurn());
    EXPECT_TRUE(KV::getSysBool(key, false));
    EXPECT_FALSE(home_page_initer::takeChangeLogTurn());
    // A new build shows its own log again.
    KV::removeSys(key);
    EXPECT_TRUE(home_page_initer::takeChangeLogTurn());

    using home_page_initer::ConfigKitOffer;
    ConfigKitData both;
    both.notice = ConfigKitNotice();
    both.version = UpgradeVersionInfo();
    both.version->versionCode = 1400;
    ConfigKitData upgrade;
    upgrade.version = UpgradeVersionInfo();
    upgrade.version->versionCode = 1400;
    ConfigKitData declined = upgrade;
    declined.version->versionCode = 1399;
    // The ignore key changes with the version code, so having declined 1399 does not keep 1400
    // from being offered.
    KV::saveSysInt(declined.version->ignoreKey(), 1);
    struct Case {
        const char* name;
        const ConfigKitData* data;
        // Whether the change log has just been shown. It holds back an upgrade offer, but not a
        // notice, and a notice also goes before an upgrade when both are there.
        bool justShown;
        ConfigKitOffer expected;
    };
    const Case cases[] = {
        {"nothing fetched", nullptr, false, ConfigKitOffer::Nothing},
        {"notice and upgrade", &both, false, ConfigKitOffer::Notice},
        {"notice after the change log", &both, true, ConfigKitOffer::Notice},
        {"upgrade", &upgrade, false, ConfigKitOffer::Upgrade},
        {"upgrade after the change log", &upgrade, true, ConfigKitOffer::Nothing},
        {"declined version", &declined, false, ConfigKitOffer::IgnoredUpgrade},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(home_page_initer::chooseConfigKitOffer(c.data, c.justShown), c.expected);
    }
}

// The very first request sends version -1 and the first-install flag. Its reply stores version 1
// and the refresh time, and these decide what the later calls send and whether they send at all.
TEST_F(HomePageRulesTest, ClientInitAtMostEveryFourHoursPerUserAndFirstInstallOnce) {
    login(QStringLiteral("u1"));
    auto runInit = [] { QCoro::waitFor(home_page_initer::refresh_client_configs(true)); };
    runInit();
    auto inits = requestsOf("client/init");
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0]["form"]["uid"], "u1");
    EXPECT_EQ(inits[0]["form"]["v"], "-1");
    EXPECT_EQ(inits[0]["form"]["newinstall"], "1");
    EXPECT_EQ(KV::getSysInt(home_page_initer::kClientConfigVersion), 1);
    EXPECT_TRUE(KV::getSysBool(home_page_initer::kAppHasInstalled, false));
    EXPECT_FALSE(functions::isExpired(home_page_initer::kTimeRefreshClientConfigs, home_page_initer::kClientConfigLifetimeMs));
    struct Step {
        const char* name;
        qint64 advanceMs;
        const char* user;
        // Counts all requests since the start of the test, not those of one step.
        size_t expectedInits;
    };
    // Time adds up over the steps. 14,400,000 ms is exactly four hours and still counts as fresh,
    // so nothing is sent. The second user is asked for at once without any time passing. One more
    // millisecond then puts the first user's refresh over the limit.
    const Step steps[] = {
        {"same user within four hours", 14'400'000, "u1", 1},
        {"another user", 0, "u2", 2},
        {"the first user after four hours and a second", 1, "u1", 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        _nowMs += s.advanceMs;
        // A change of user passes through a logout, and a step for the same user keeps its
        // session.
        if (AccountManager::instance().getLoginUserId() != QLatin1String(s.user)) {
            AccountManager::instance().onLogout();
            login(QString::fromLatin1(s.user));
        }
        runInit();
        inits = requestsOf("client/init");
        ASSERT_EQ(inits.size(), s.expectedInits);
    }
    // Later starts send the stored version and no first-install flag.
    EXPECT_EQ(inits.back()["form"]["v"], "1");
    EXPECT_FALSE(inits.back()["form"].contains("newinstall"));
}

TEST_F(HomePageRulesTest, AFailedClientInitIsAskedAgainButNotAsAFirstInstall) {
    login(QStringLiteral("u1"));
    ASSERT_TRUE(_server->script({{"path", "client/init"}, {"ec", 500}, {"em", "down"}}));
    QCoro::waitFor(home_page_initer::refresh_client_configs(false));
    // The installed mark is set even though the request failed, which is why the second request
    // goes out without the first-install flag.
    EXPECT_TRUE(KV::getSysBool(home_page_initer::kAppHasInstalled, false));
    EXPECT_FALSE(KV::getSysInt(home_page_initer::kClientConfigVersion));
    // A failed reply leaves the refresh time expired, so the next call asks again without waiting
    // four hours.
    EXPECT_TRUE(functions::isExpired(home_page_initer::kTimeRefreshClientConfigs, home_page_initer::kClientConfigLifetimeMs));
    QCoro::waitFor(home_page_initer::refresh_client_configs(false));
    const auto inits = requestsOf("client/init");
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_FALSE(inits[1]["form"].contains("newinstall"));
}

TEST_F(HomePageRulesTest, AReplyThatArrivesAfterALogoutIsDropped) {
    login(QStringLiteral("u1"));
    // The 300 ms delay keeps the reply on its way while the logout happens, and the script is
    // spent after one request.
    ASSERT_TRUE(_server->script({{"path", "client/init"},
                                 {"delay_ms", 300},
                                 {"times", 1},
                                 {"ec", 200},
                                 {"data", {{"configs", {{"version", 7}, {"zt_test_key", "x"}}},
                                           {"userinfo", {{"id", "u1"}, {"name", "Changed"}}},
                                           {"userconfigs", {{"tagon", 1}}}}}}));
    // The task is started but not yet waited for, so the logout falls between the request and its
    // reply.
    QCoro::Task<> task = home_page_initer::refresh_client_configs(true);
    AccountManager::instance().onLogout();
    QCoro::waitFor(std::move(task));
    // Shows that the request really went out, so the missing version and user below come from
    // dropping the reply.
    EXPECT_EQ(requestsOf("client/init").size(), 1u);
    EXPECT_FALSE(KV::getSysInt(home_page_initer::kClientConfigVersion));
    EXPECT_FALSE(AccountManager::instance().user());
    // The same reply for a user who stayed is applied.
    login(QStringLiteral("u1"));
    // The first script is used up, so the reply is set again, now without a delay. The fixture's
    // clock has not moved, so this also shows that a dropped reply does not count as a refresh.
    ASSERT_TRUE(_server->script({{"path", "client/init"},
                                 {"times", 1},
                                 {"ec", 200},
                                 {"data", {{"configs", {{"version", 7}}},
                                           {"userinfo", {{"id", "u1"}, {"name", "Changed"}}},
                                           {"userconfigs", {{"tagon", 1}}}}}}));
    QCoro::waitFor(home_page_initer::refresh_client_configs(true));
    EXPECT_EQ(KV::getSysInt(home_page_initer::kClientConfigVersion), 7);
    EXPECT_EQ(AccountManager::instance().user()->name, QStringLiteral("Changed"));
    EXPECT_TRUE(UserApiConfigs::isTagEnabled());
}

}  // namespace
