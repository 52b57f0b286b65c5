// The home budget loading: the refresh key and interval, the period
// fallback, the card figures, the module switch, the numbered loads and the
// refresh from zelto-server with a fake clock.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <qcoro/qcorotask.h>

#include "bean/bill.h"
#include "bean/book.h"
#include "bean/book_config.h"
#include "bean/category.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/functions/toast_sink.h"
#include "home/budget_helper.h"
#include "home/home_budget_data_provider.h"
#include "home/home_budget_figures.h"
#include "home/home_budget_loader.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "core/network/api/budget_api.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/user_budget_dao.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/server_host_test.h"
#include "support/test_home.h"
#include "utils/app_helper.h"
#include "utils/clock.h"
#include "utils/session_test_support.h"

namespace {

// The session, the category, the bills and the budgets all use this one id, so that what the
// helpers save belongs to the user who is logged in.
const QString kHbUser = QStringLiteral("u1");

// The time is built without a zone, so it is read in the local one, which the fixture sets to
// Shanghai: noon on 21 June 2024 is 04:00 UTC. The result is in milliseconds; bills and the figure
// functions take seconds, so their callers divide by 1000.
qint64 hbLocalMs(int y, int m, int d, int h = 12, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min)).toMSecsSinceEpoch();
}

// Keeps the text of each toast in the order shown, so a test can check both what was said and that
// nothing more was said.
class HbToasts : public ToastSink {
public:
    void show(const ToastRequest& r) override { texts.append(r.text); }
    QStringList texts;
};

// The period is written into the budget twice, as a type and as type information, both derived
// from the same filter so that they cannot disagree.
UserBudget hbBudget(qint64 id, int flag, double limit, std::optional<qint64> cateid, const DateFilter& filter) {
    // An id of 0 or below: a new budget, for the server to number.
    UserBudget b(-1, flag, limit, UserBudget::buildTypeByFilter(filter), UserBudget::buildTypeInfo(filter), kHbUser,
                 id > 0 ? std::optional<qint64>(id) : std::nullopt);
    // Stays empty for a total budget; a category budget carries the id of its category.
    b.cateid = cateid;
    // Budgets with different ids also get different creation times, without each test having to
    // give one.
    if (id > 0) b.createtimeInSec = id;
    return b;
}

// Builds a spending bill in the current book -1. The time is in seconds, so a value from hbLocalMs
// has to be divided by 1000 first.
Bill hbSpend(qint64 id, double money, qint64 cateid, qint64 timeSec) {
    Bill b;
    b.id = id;
    b.userid = kHbUser;
    b.type = Bill::kTypeSpend;
    b.money = money;
    b.cateid = cateid;
    b.time = timeSec;
    b.bookId = -1;
    // Marked as synced, so the bill does not stand for a local change still to be uploaded.
    b.status = Bill::kStatusSynced;
    return b;
}

// A temporary home with the database, the preference store, a logged-in
// user, the current book -1, the clock at noon on 21 June 2024 in Shanghai
// and the server behind ZELTO_API_HOST.
class HomeBudgetLoaderTest : public ServerHostTest {
protected:
    // The order matters: the base class has to start the server before its address can go into the
    // environment, and the user and the clock have to be in place before the providers are reset
    // and the category is saved.
    void SetUp() override {
        ServerHostTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lines below would go on to use a server that may not have started.
        if (HasFatalFailure()) return;
        zelto::intl::resetForTests();
        S::load(AppLocale(QStringLiteral("en")));
        qputenv("ZELTO_API_HOST", _server->baseUrl().toUtf8());
        // Drops the connection a former test may have left open. The DAO calls below rely on the
        // database opening again when it is next used.
        DBProvider::db().close();
        _session.userId = kHbUser;
        // The id is read from the session at each call, so a test logs the user out just by
        // clearing _session.userId. The lambda holds this fixture and must be replaced before the
        // fixture goes away.
        KV::setLoginUserIdSource([this] { return _session.userId; });
        UserApiConfigs::resetForTests();
        BookManager::resetForTests();
        ToastSink::install(&_toasts);
        setNow(hbLocalMs(2024, 6, 21, 12));
        homeBudgetDataProvider().resetForTests();
        homeBudgetEnableProvider().resetForTests();
        Category food(QStringLiteral("Food"), 0);
        // Category 10 is the one the category budget and the spending bill of the refresh test
        // refer to.
        food.id = 10;
        food.userid = kHbUser;
        food.bookId = -1;
        CategoryDao::List cates{std::make_shared<Category>(food)};
        CategoryDao().saveAll(cates);
    }
    // The toast sink, the clock and the user id source all point into this fixture, so they are
    // taken out here, before its members are destroyed. The environment variable goes too, or
    // later tests in the process would be sent to a server that has stopped.
    void TearDown() override {
        homeBudgetDataProvider().resetForTests();
        homeBudgetEnableProvider().resetForTests();
        ToastSink::install(nullptr);
        zelto::clock::setForTests({});
        app_helper::resetForTests();
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        DBProvider::db().close();
        KV::setLoginUserIdSource({});
        qunsetenv("ZELTO_API_HOST");
        ServerHostTest::TearDown();
    }

    // The clock reads _now at each call. Going through this helper, instead of assigning _now
    // alone, also resets app_helper after the time has moved.
    void setNow(qint64 ms) {
        _now = ms;
        zelto::clock::setForTests([this] { return _now; });
        app_helper::resetForTests();
    }
    // The DAO takes shared pointers, so each budget is copied first and the caller's list stays as
    // it was.
    static void saveLocal(const QList<UserBudget>& budgets) {
        UserBudgetDao::List list;
        for (const UserBudget& b : budgets) list.append(std::make_shared<UserBudget>(b));
        UserBudgetDao().saveAll(list);
    }
    static void saveBills(const QList<Bill>& bills) {
        BillDao::List list;
        for (const Bill& b : bills) list.append(std::make_shared<Bill>(b));
        BillDao().saveAll(list);
    }
    // Stores budgets on the server for the period.
    void saveRemote(const DateFilter& filter, const QList<UserBudget>& budgets) {
        // Runs the event loop until the coroutine is done, so the budgets are on the server when
        // the helper returns.
        const APIResult r = QCoro::waitFor(BudgetAPI().submit(kHbUser, -1, filter, std::nullopt, budgets));
        // A failure here returns from this helper only. The caller has to wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(r.isSuccess());
    }
    // Counts over the server's whole request log, so a test compares the number before and after a
    // load, or resets the server first and expects an absolute count.
    int budgetListCalls() {
        int n = 0;
        // An entry without a path reads as an empty string and is passed over.
        for (const auto& r : _server->requests())
            if (r.value("path", std::string()) == "budget/list") ++n;
        return n;
    }
    // Runs one complete load, the local part and any refresh from the server, and returns what the
    // provider holds afterwards. The result is null when the load left nothing published, as with
    // the module switched off.
    std::shared_ptr<const BudgetSetV2> loadHome(const DateFilter& period) {
        QCoro::waitFor(HomeBudgetLoader::loadInto(homeBudgetDataProvider(), homeBudgetEnableProvider(), period));
        return homeBudgetDataProvider().value();
    }

    // Members are built before SetUp runs, so the zone already holds when SetUp works out the
    // first clock time.
    ScopedTimeZone _zone{"Asia/Shanghai"};
    FakeLoginSession _session;
    HbToasts _toasts;
    qint64 _now = 0;
};

// The key is the prefix, the book id, the book's range value, an underscore and the period's
// value. Two periods of a book, or one period under two range settings, therefore have separate
// marks.
TEST_F(HomeBudgetLoaderTest, RefreshKeyNamesBookRangeAndPeriod) {
    struct Case {
        const char* name;
        std::optional<QString> range;
        DateFilter filter;
        QString key;
    };
    DateFilter days;
    // The expected key of this row is put together from getValue(), so the test fixes where the
    // value stands in the key and not how a day range is written.
    days.setTimeRangeFilter(QDateTime::fromSecsSinceEpoch(100), QDateTime::fromSecsSinceEpoch(200));
    const Case cases[] = {
        {"custom month start", QStringLiteral("m5"), DateFilter::create(2024, 6), QStringLiteral("budget_refresh_10086m5_2024,6")},
        {"no configuration", std::nullopt, DateFilter::create(2024, 6), QStringLiteral("budget_refresh_10086_2024,6")},
        {"kept by year", QStringLiteral("y"), DateFilter::newYearFilter(2024), QStringLiteral("budget_refresh_10086y_2024")},
        {"all time", QStringLiteral("all"), DateFilter(), QStringLiteral("budget_refresh_10086all_-1")},
        {"a day range", std::nullopt, days, QStringLiteral("budget_refresh_10086_") + days.getValue()},
    };
    for (const Case& c : cases) {
        Book book(10086, kHbUser);
        // Without a range the book gets no configuration at all, and the range part of the key is
        // simply missing: 10086 is followed directly by the underscore.
        if (c.range) {
            book.config = BookConfig();
            book.config->setRangeValue(c.range);
        }
        EXPECT_EQ(HomeBudgetLoader::homeBudgetRefreshKey(c.filter, book), c.key) << c.name;
    }
}

// The date and the hour both count: 10 December is a peak at 21:00 but not at 19:00, and 21:00 on
// a day in June is not one either.
TEST_F(HomeBudgetLoaderTest, RefreshIntervalIsLongerInPeakPeriods) {
    struct Case {
        qint64 nowMs;
        int interval;
    } const cases[] = {
        {hbLocalMs(2024, 6, 21, 21), HomeBudgetLoader::kQuietRefreshMs},
        {hbLocalMs(2024, 12, 10, 21), HomeBudgetLoader::kPeakRefreshMs},
        {hbLocalMs(2024, 12, 10, 19), HomeBudgetLoader::kQuietRefreshMs},
    };
    for (const Case& c : cases) {
        setNow(c.nowMs);
        EXPECT_EQ(HomeBudgetLoader::getBudgetAutoRefreshInterval(), c.interval) << c.nowMs;
    }
}

// The fallback runs from all time to this year and then this month, and between this year and this
// month in both directions. Other periods, such as last month, have none. The set that comes back
// carries the period it was found for, which may differ from the one asked for.
TEST_F(HomeBudgetLoaderTest, PeriodFallbackTable) {
    const DateFilter thisMonth = DateFilter::create(2024, 6);
    const DateFilter thisYear = DateFilter::newYearFilter(2024);
    const DateFilter lastMonth = DateFilter::create(2024, 5);
    struct Case {
        const char* name;
        DateFilter asked;
        QList<DateFilter> stored;  // periods with a total budget
        DateFilter expected;
        bool hasBudgets;
    };
    // When nothing is found the results differ: all time ends on this month, the last one tried,
    // while this year stays this year. A caller must therefore look at hasSet() and not at the
    // filter to know whether there are budgets.
    const Case cases[] = {
        {"all time falls to this month", DateFilter(), {thisMonth}, thisMonth, true},
        {"all time prefers this year", DateFilter(), {thisYear, thisMonth}, thisYear, true},
        {"all time with nothing keeps the last tried", DateFilter(), {}, thisMonth, false},
        {"this year falls to this month", thisYear, {thisMonth}, thisMonth, true},
        {"this year with nothing keeps the year", thisYear, {}, thisYear, false},
        {"this month falls to this year", thisMonth, {thisYear}, thisYear, true},
        {"own budgets win", thisMonth, {thisMonth, thisYear}, thisMonth, true},
        {"last month has no fallback", lastMonth, {thisMonth, thisYear}, lastMonth, false},
    };
    for (const Case& c : cases) {
        // The database is closed before its file is removed, so the next save opens a new one and
        // no budgets of the row before can satisfy a fallback.
        DBProvider::db().close();
        QFile::remove(_home.file(QStringLiteral("zeltoapp.db")));
        int id = 1;
        for (const DateFilter& f : c.stored) saveLocal({hbBudget(id++, UserBudget::kFlagTotal, 100, std::nullopt, f)});
        // The second argument allows the fallback. The same stored budgets are loaded again below
        // without it, and there the asked period has to come back even if it has no budgets.
        const BudgetSetV2 set = QCoro::waitFor(HomeBudgetLoader().loadFromDB(c.asked, true));
        EXPECT_EQ(set.filter.getValue(), c.expected.getValue()) << c.name;
        EXPECT_EQ(set.filter.getKey(), c.expected.getKey()) << c.name;
        EXPECT_EQ(set.hasSet(), c.hasBudgets) << c.name;
        const BudgetSetV2 noFallback = QCoro::waitFor(HomeBudgetLoader().loadFromDB(c.asked, false));
        EXPECT_EQ(noFallback.filter.getValue(), c.asked.getValue()) << c.name;
    }
}

TEST_F(HomeBudgetLoaderTest, PhoneCardFiguresTable) {
    // The book month of June 2024 ends on the 30th at 23:59:59.
    struct Case {
        const char* name;
        std::optional<double> limit;  // none: no budgets
        double used;
        DateFilter filter;
        QString title, left, right;
        double ratio;
        bool overflow;
    };
    // The bar shows the share left until the limit is passed, then the share used: 600 of 1000
    // gives 0.6, while 1250 spent of 1000 gives 1.25 and an overflow. A limit of 0 cannot be
    // divided by, so its bar stays at 0 without overflow although the text says exceeded. For the
    // year, 193 whole days remain after 21 June, and 10000 / 194 is 51.55.
    const Case cases[] = {
        {"left with the daily average", 1000, 400, DateFilter::create(2024, 6), QStringLiteral("Monthly Budget"),
         QStringLiteral("Left:600.00 | Avg. Daily Left:60.00"), QStringLiteral("Total:1000.00"), 0.6, false},
        {"exceeded", 1000, 1250, DateFilter::create(2024, 6), QStringLiteral("Monthly Budget"),
         QStringLiteral("Exceeded:250.00"), QStringLiteral("Total:1000.00"), 1.25, true},
        {"limit 0 with spending", 0, 10, DateFilter::create(2024, 6), QStringLiteral("Monthly Budget"),
         QStringLiteral("Exceeded:10.00"), QStringLiteral("Total:0.00"), 0, false},
        {"a past month has no average", 1000, 400, DateFilter::create(2024, 5), QStringLiteral("Monthly Budget"),
         QStringLiteral("Left:600.00"), QStringLiteral("Total:1000.00"), 0.6, false},
        {"a year", 12000, 2000, DateFilter::newYearFilter(2024), QStringLiteral("Annual Budget"),
         QStringLiteral("Left:10000.00 | Avg. Daily Left:51.55"), QStringLiteral("Total:12000.00"), 10000.0 / 12000, false},
        {"not set", std::nullopt, 0, DateFilter(), QStringLiteral("Budgets"), QStringLiteral("Not Set"),
         QStringLiteral("Not Set"), 0, false},
    };
    for (const Case& c : cases) {
        BudgetSetV2 set(c.filter);
        if (c.limit) {
            UserBudget total = hbBudget(1, UserBudget::kFlagTotal, *c.limit, std::nullopt, c.filter);
            // As the table gives it: what the period and its budgeted
            // categories spent.
            total.used = c.used;
            total.totalCateUsed = c.used;
            // The list is assigned directly, so the used sums stay exactly as the table gives
            // them.
            set.budgets = {total};
        }
        // No book configuration is passed, so the months are calendar months. The time is in
        // seconds.
        const MobileBudgetFigures f = mobileBudgetFigures(set, nullptr, hbLocalMs(2024, 6, 21, 12) / 1000);
        EXPECT_EQ(f.title, c.title) << c.name;
        EXPECT_EQ(f.leftText, c.left) << c.name;
        EXPECT_EQ(f.rightText, c.right) << c.name;
        EXPECT_NEAR(f.bar.fraction, c.ratio, 1e-9) << c.name;
        EXPECT_EQ(f.bar.overflow(), c.overflow) << c.name;
    }
}

// The arguments are the limit, the amount left, the period, the book's configuration and the time
// in seconds. The amount left is divided by the whole days to the end of the period plus one, so
// the divisor is at least 1 inside the period. Before or after the period there is no average.
TEST_F(HomeBudgetLoaderTest, DailyAverageUsesWholeDaysToThePeriodsEnd) {
    const DateFilter june = DateFilter::create(2024, 6);
    struct Case {
        qint64 nowMs;
        std::optional<double> average;
    } const cases[] = {
        {hbLocalMs(2024, 6, 21, 0, 1), 60},   // 9 whole days left + today
        {hbLocalMs(2024, 6, 30, 23, 59), 600}, // last day: divided by 1
        {hbLocalMs(2024, 7, 1, 0, 0), std::nullopt},
        {hbLocalMs(2024, 5, 31, 23, 0), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(budgetDailyAverage(1000, 600, june, nullptr, c.nowMs / 1000), c.average) << c.nowMs;
    // A limit of 0 and, in the next check, nothing left also give no average, rather than an
    // average of 0.
    EXPECT_EQ(budgetDailyAverage(0, 600, june, nullptr, hbLocalMs(2024, 6, 21) / 1000), std::nullopt);
    EXPECT_EQ(budgetDailyAverage(1000, 0, june, nullptr, hbLocalMs(2024, 6, 21) / 1000), std::nullopt);
    // A book whose months start on the 5th: June's period runs to 4 July.
    BookConfig fifth;
    fifth.setRangeValue(QStringLiteral("m5"));
    // From noon on 21 June to the end of 4 July there are 13 whole days, and with today 14, so 140
    // left gives 10 a day. By calendar month the divisor would be 10.
    EXPECT_EQ(budgetDailyAverage(1000, 140, june, &fifth, hbLocalMs(2024, 6, 21) / 1000), 140.0 / 14);
}

// With 600 left and 10 days to go the allowance is 60 a day. Spending 15 today leaves 45, a bar of
// 0.75; spending 80 leaves 0 and not -20. A period that has ended has no allowance and an empty
// bar for today, but its total figures are still filled in.
TEST_F(HomeBudgetLoaderTest, DesktopFiguresTable) {
    const DateFilter june = DateFilter::create(2024, 6);
    struct Case {
        const char* name;
        DateFilter filter;
        double todaySpend;
        std::optional<double> allowance;
        double todayLeft, todayFraction;
    } const cases[] = {
        {"today's spending above the allowance", june, 80, 60, 0, 0},
        {"part of the allowance spent", june, 15, 60, 45, 0.75},
        {"a period that ended", DateFilter::create(2024, 5), 15, std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        BudgetSetV2 set(c.filter);
        UserBudget total = hbBudget(1, UserBudget::kFlagTotal, 1000, std::nullopt, c.filter);
        total.used = 400;
        set.refresh({total});
        const auto f = pcBudgetFigures(set, nullptr, hbLocalMs(2024, 6, 21) / 1000, c.todaySpend);
        // The figures are optional and are read through the pointer below, so a missing result has
        // to end the test here.
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(f->allowance, c.allowance) << c.name;
        EXPECT_DOUBLE_EQ(f->todayLeft, c.todayLeft) << c.name;
        EXPECT_DOUBLE_EQ(f->todayBar.fraction, c.todayFraction) << c.name;
        EXPECT_DOUBLE_EQ(f->left, 600) << c.name;
        EXPECT_DOUBLE_EQ(f->totalBar.fraction, 0.6) << c.name;
    }
    // A set without budgets gives no figures at all, rather than figures of 0.
    EXPECT_FALSE(pcBudgetFigures(BudgetSetV2(june), nullptr, 0, 0));
}

TEST_F(HomeBudgetLoaderTest, HideSwitchIsPerBookAndEmptiesTheEntry) {
    EXPECT_TRUE(budget_helper::enableBudgetEntry(-1));
    saveLocal({hbBudget(1, UserBudget::kFlagTotal, 100, std::nullopt, DateFilter::create(2024, 6))});
    // Marks the period as just refreshed, so the loads in this test use the local budgets and do
    // not ask the server.
    functions::recordExpire(HomeBudgetLoader::homeBudgetRefreshKey(DateFilter::create(2024, 6), Book(-1, kHbUser)));
    ASSERT_TRUE(loadHome(DateFilter::create(2024, 6)));

    // The helper stores the choice for the current book and shows the toast. The provider keeps
    // its own value, so it is set separately in the next line.
    budget_helper::switchBudgetEntry(false);
    homeBudgetEnableProvider().set(false);
    EXPECT_EQ(_toasts.texts, QStringList{QStringLiteral("You can turn this module on again on the Settings page")});
    EXPECT_FALSE(budget_helper::enableBudgetEntry(-1));
    // The choice belongs to book -1, so another book keeps its entry.
    EXPECT_TRUE(budget_helper::enableBudgetEntry(7));
    // A load while the module is off also takes away the set published before.
    EXPECT_FALSE(loadHome(DateFilter::create(2024, 6)));

    budget_helper::switchBudgetEntry(true);
    homeBudgetEnableProvider().reload();
    EXPECT_TRUE(homeBudgetEnableProvider().value());
    // Still the one toast from switching off: switching on again shows none.
    EXPECT_EQ(_toasts.texts.size(), 1);
    _session.userId.clear();
    // The module is on again for this book, so the logout alone makes the difference.
    EXPECT_FALSE(budget_helper::enableBudgetEntry(-1));
}

// Each load takes a number when it begins and hands it back with its result, and only the highest
// number given out may publish. Here the second load ends first and is shown; the first ends later
// and is refused, so an old period cannot replace the newer one.
TEST_F(HomeBudgetLoaderTest, OnlyTheNewestLoadPublishes) {
    HomeBudgetDataProvider& data = homeBudgetDataProvider();
    const int first = data.beginLoad();
    const int second = data.beginLoad();
    EXPECT_TRUE(data.setFromLoad(second, std::make_shared<const BudgetSetV2>(DateFilter::create(2024, 6))));
    EXPECT_FALSE(data.setFromLoad(first, std::make_shared<const BudgetSetV2>(DateFilter::create(2024, 5))));
    EXPECT_EQ(data.value()->filter.getValue(), QStringLiteral("2024,6"));
    // Dropped once nobody watches; a load still running no longer publishes.
    const int running = data.beginLoad();
    data.dropWhenUnwatched();
    EXPECT_FALSE(data.value());
    EXPECT_FALSE(data.setFromLoad(running, std::make_shared<const BudgetSetV2>(DateFilter::create(2024, 6))));
}

TEST_F(HomeBudgetLoaderTest, ServerIsAskedOnlyWhenTheMarkRanOut) {
    const DateFilter june = DateFilter::create(2024, 6);
    // The local total is 100 and the server's is 500, so the amount read later tells which set was
    // published.
    saveLocal({hbBudget(1, UserBudget::kFlagTotal, 100, std::nullopt, june)});
    saveBills({hbSpend(1, 30, 10, hbLocalMs(2024, 6, 3) / 1000)});
    ASSERT_NO_FATAL_FAILURE(saveRemote(june, {hbBudget(0, UserBudget::kFlagTotal, 500, std::nullopt, june),
                                              hbBudget(0, UserBudget::kFlagCategory, 200, 10, june)}));
    // Taken after the budgets were stored, so that only requests made by the loads are counted.
    const int before = budgetListCalls();

    // No mark yet: the local set first, then the server's.
    setNow(hbLocalMs(2024, 6, 21, 10));
    auto set = loadHome(june);
    ASSERT_TRUE(set);
    EXPECT_EQ(budgetListCalls(), before + 1);
    ASSERT_TRUE(set->getFullBudget());
    EXPECT_DOUBLE_EQ(set->getFullBudget()->money, 500);
    // Fatal, because the next line reads the second budget by its index.
    ASSERT_EQ(set->budgets.size(), 2);
    // The 30 comes from the local bill of 3 June in category 10: the limits are the server's, the
    // used sums are worked out from this device's bills.
    EXPECT_DOUBLE_EQ(set->budgets.at(1).used, 30);
    const QString key = HomeBudgetLoader::homeBudgetRefreshKey(june, Book(-1, kHbUser));
    // A successful refresh leaves the mark, here at 10:00 by the fake clock.
    EXPECT_FALSE(functions::isExpired(key, HomeBudgetLoader::kQuietRefreshMs));

    // Counted from the mark at 10:00, 13:59 is 3 hours 59 minutes later and asks nothing, 14:01 is
    // 4 hours 1 minute later and asks once. The steps must stay in this order, since the second
    // one sets a new mark.
    struct Step {
        int hour, minute;
        int calls;
    } const steps[] = {{13, 59, 0}, {14, 1, 1}};
    for (const Step& s : steps) {
        const int calls = budgetListCalls();
        setNow(hbLocalMs(2024, 6, 21, s.hour, s.minute));
        ASSERT_TRUE(loadHome(june));
        EXPECT_EQ(budgetListCalls() - calls, s.calls) << s.hour << ":" << s.minute;
    }
}

TEST_F(HomeBudgetLoaderTest, ServerFailureKeepsTheLocalSetAndLeavesNoMark) {
    const DateFilter june = DateFilter::create(2024, 6);
    saveLocal({hbBudget(1, UserBudget::kFlagTotal, 100, std::nullopt, june)});
    const QString key = HomeBudgetLoader::homeBudgetRefreshKey(june, Book(-1, kHbUser));
    // Three ways to fail: a reply with an error code, a body that breaks off inside its JSON, and
    // an HTTP error status.
    const nlohmann::ordered_json failures[] = {
        {{"path", "budget/list"}, {"ec", 500}, {"em", "boom"}},
        {{"path", "budget/list"}, {"raw_body", "{\"ec\":200,"}},
        {{"path", "budget/list"}, {"http_status", 502}},
    };
    for (const auto& failure : failures) {
        // Each round starts from a reset server, so no failure scripted before is left over.
        ASSERT_TRUE(_server->reset());
        ASSERT_TRUE(_server->script(failure));
        auto set = loadHome(june);
        ASSERT_TRUE(set) << failure.dump();
        ASSERT_TRUE(set->getFullBudget()) << failure.dump();
        EXPECT_DOUBLE_EQ(set->getFullBudget()->money, 100) << failure.dump();
        // A key without a mark counts as expired, so the next load asks the server again instead
        // of waiting for the interval to pass.
        EXPECT_TRUE(functions::isExpired(key, HomeBudgetLoader::kQuietRefreshMs)) << failure.dump();
    }
    // The server's own refusal shows no message (transport failures show
    // the request frame's network notices).
    EXPECT_FALSE(_toasts.texts.contains(QStringLiteral("boom")));
    // Logged out: the local table only.
    ASSERT_TRUE(_server->reset());
    _session.userId.clear();
    // The switch reads as off for a logged-out user, so it is forced on. Otherwise the load could
    // end at the switch, and the missing request would prove nothing about the login check.
    homeBudgetEnableProvider().set(true);
    loadHome(june);
    // The server was reset just above, so this count is absolute.
    EXPECT_EQ(budgetListCalls(), 0);
}

}  // namespace
