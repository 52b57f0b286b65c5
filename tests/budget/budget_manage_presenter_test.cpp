// The budgets page's presenter on a real SQLite file and the real
// zelto-server: the opening period, local-first loads by the refresh mark,
// the edit rules, saving the whole set, member rights, and the page texts.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include "bean/bill.h"
#include "bean/book.h"
#include "bean/category.h"
#include "bean/user.h"
#include "account/account_manager.h"
#include "book/book_manager.h"
#include "budget/budget_display.h"
#include "budget/budget_manage_presenter_impl.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/functions/confirmed_work.h"
#include "core/functions/toast_sink.h"
#include "home/home_budget_loader.h"
#include "home/home_budget_refresh_provider.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "core/network/api/book_api.h"
#include "core/network/api/budget_api.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/user_budget_dao.h"
#include "database/user_log_dao.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/server_host_test.h"
#include "support/test_home.h"
#include "utils/app_helper.h"
#include "utils/clock.h"

namespace {

// The login, the budgets, the bills and the submits to the server share this id, so rows written
// by one helper are found by the code under test.
const QString kBmUser = QStringLiteral("u1");
// Lies in the month of the fixture's clock, so it is also the period a page falls back to when it
// is given none it can use.
const DateFilter kJune = DateFilter::create(2024, 6);

// Milliseconds of a wall-clock hour in the process's local zone, so the result depends on the
// fixture's time zone. Noon as default keeps the moment well away from midnight, where a zone
// shift could move it to another day or month.
qint64 bmLocalMs(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)).toMSecsSinceEpoch(); }

// Collects toast texts in the order shown, so a test can check both that a refusal was announced
// and what it said. The other parts of a request are dropped.
class BmToasts : public ToastSink {
public:
    void show(const ToastRequest& r) override { texts.append(r.text); }
    QStringList texts;
};

// Records what the presenter told the page.
class BmView : public BudgetManageView {
public:
    // One onGetData call. The number of budgets is -1 when no set came with the call, which keeps
    // that apart from a set that is there but holds 0 budgets.
    struct Data {
        bool hadSet;
        bool finishRefresh;
        bool notifyHome;
        int budgets;
    };
    void onGetData(const std::optional<BudgetSetV2>& set, bool finishRefresh, bool notifyHome) override {
        data.push_back({set.has_value(), finishRefresh, notifyHome, set ? int(set->budgets.size()) : -1});
    }
    // An entry without a value stands for a failed save. An empty list is a success that left no
    // budgets, so tests check the optional before they look at its size.
    void onSaveFinished(const std::optional<QList<UserBudget>>& list) override { saves.push_back(list); }
    std::vector<Data> data;
    std::vector<std::optional<QList<UserBudget>>> saves;
};

// The level follows from the parent: Lunch, made with parent 10, gets level 2, while the default
// parent -1 gives a top-level category of level 1.
Category bmCategory(qint64 id, const QString& name, qint64 parent = -1) {
    Category c(name, 0);
    c.id = id;
    c.userid = kBmUser;
    c.bookId = -1;
    c.parentId = parent;
    c.level = parent > 0 ? 2 : 1;
    return c;
}

// Flag 1 with no category makes the total, flag 2 with a category id makes a category budget. Type
// and typeinfo both come from the filter, so a budget meant for another month needs that month
// passed here as well as to the call that stores it.
UserBudget bmBudget(int flag, double limit, std::optional<qint64> cateid, const DateFilter& filter = kJune) {
    UserBudget b(-1, flag, limit, UserBudget::buildTypeByFilter(filter), UserBudget::buildTypeInfo(filter), kBmUser);
    b.cateid = cateid;
    return b;
}

// The time is in seconds, unlike bmLocalMs, so callers divide by 1000. User, book and type are
// fixed to those of the page under test, which leaves category and time to decide whether a bill
// counts for a budget.
Bill bmSpend(qint64 id, double money, qint64 cateid, qint64 timeSec) {
    Bill b;
    b.id = id;
    b.userid = kBmUser;
    b.type = Bill::kTypeSpend;
    b.money = money;
    b.cateid = cateid;
    b.time = timeSec;
    b.bookId = -1;
    b.status = Bill::kStatusSynced;
    return b;
}

// The limits of a set as "total;cate=limit;...", in set order.
QString bmShape(const BudgetSetV2& set) {
    // Order is part of the result, so comparing shapes also checks where a budget stands in the
    // set. A total of 1000 with Taxi at 200 gives "T=1000.00;20=200.00". The fixed two decimals
    // make a cent of difference visible.
    QStringList parts;
    for (const UserBudget& b : set.budgets) {
        const QString limit = QString::number(b.money, 'f', 2);
        parts.append(b.isTotal() ? QStringLiteral("T=") + limit : QString::number(b.cateid.value_or(0)) + QLatin1Char('=') + limit);
    }
    return parts.join(QLatin1Char(';'));
}

// A temporary home with the database, a logged-in user, book -1, the
// clock at noon on 21 June 2024 in Shanghai, the categories Food (10) with
// Lunch (11) and Taxi (20), and the server behind ZELTO_API_HOST.
class BudgetManagePresenterTest : public ServerHostTest {
public:
    // Runs the base first because the host variable needs the server's address. The singletons are
    // reset before use, since they outlive a single test and would otherwise carry the login, book
    // or settings of the one before.
    void SetUp() override {
        ServerHostTest::SetUp();
        // A fatal assertion returns only from the function it stands in, so a failed base SetUp
        // comes back here as usual. Without this check the next lines would use a server that did
        // not start.
        if (HasFatalFailure()) return;
        zelto::intl::resetForTests();
        S::load(AppLocale(QStringLiteral("en")));
        qputenv("ZELTO_API_HOST", _server->baseUrl().toUtf8());
        DBProvider::db().close();
        AccountManager::resetForTests();
        User user;
        user.id = kBmUser;
        // Logs in before the categories are saved and before any presenter is built. If it fails,
        // the rest of SetUp is skipped and the test body does not run.
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("token")));
        UserApiConfigs::resetForTests();
        BookManager::resetForTests();
        ToastSink::install(&_toasts);
        // Has to precede the first presenter: without a usable period it opens on the current
        // month, which this makes June 2024.
        setNow(bmLocalMs(2024, 6, 21));
        // Lunch hangs under Food, which the edit rules rely on: a sub-category is counted within
        // its parent's limit. Taxi stands alone.
        CategoryDao::List cates{std::make_shared<Category>(bmCategory(10, QStringLiteral("Food"))),
                                std::make_shared<Category>(bmCategory(11, QStringLiteral("Lunch"), 10)),
                                std::make_shared<Category>(bmCategory(20, QStringLiteral("Taxi")))};
        CategoryDao().saveAll(cates);
    }
    // Undoes SetUp while the fixture still exists. The toast sink is a member of the fixture, so
    // the global pointer to it must be cleared before the members are destroyed.
    void TearDown() override {
        ToastSink::install(nullptr);
        // The installed clock captures this fixture, so it must go before the object does, or a
        // later time lookup would read a dead _now.
        zelto::clock::setForTests({});
        app_helper::resetForTests();
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        DBProvider::db().close();
        AccountManager::resetForTests();
        qunsetenv("ZELTO_API_HOST");
        ServerHostTest::TearDown();
    }

    // The installed function reads _now at each call rather than a copy of it, and time stands
    // still until the next setNow. Real delays, such as drain, do not move it.
    void setNow(qint64 ms) {
        _now = ms;
        zelto::clock::setForTests([this] { return _now; });
        app_helper::resetForTests();
    }
    // Writes under June and book -1 whatever period the budgets themselves carry, so it suits June
    // budgets only.
    static void saveLocal(const QList<UserBudget>& budgets) {
        UserBudgetDao().saveBudgetList(-1, kJune, budgets);
    }
    static void saveBills(const QList<Bill>& bills) {
        BillDao::List list;
        for (const Bill& b : bills) list.append(std::make_shared<Bill>(b));
        BillDao().saveAll(list);
    }
    // Goes through the real submit call, so the server applies its own checks to the seed. The
    // assertion ends only this helper; callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    // Such a submit also lands in the request log that calls and lastForm read.
    void saveRemote(const QList<UserBudget>& budgets, const DateFilter& filter = kJune) {
        const APIResult r = QCoro::waitFor(BudgetAPI().submit(kBmUser, -1, filter, std::nullopt, budgets));
        ASSERT_TRUE(r.isSuccess()) << r.em.value_or(QString()).toStdString();
    }
    // Counts in the server's request log by exact path. A request without a path is read as an
    // empty string and matches nothing asked for here.
    int calls(const char* path) {
        int n = 0;
        for (const auto& r : _server->requests())
            if (r.value("path", std::string()) == path) ++n;
        return n;
    }
    // Each match overwrites the one before, so the newest request wins. With no match the result
    // is JSON null, and reading a field with value() then throws, which fails the test instead of
    // passing on defaults.
    nlohmann::ordered_json lastForm(const char* path) {
        nlohmann::ordered_json form;
        for (const auto& r : _server->requests())
            if (r.value("path", std::string()) == path) form = r["form"];
        return form;
    }
    // The key is built from both period and book, so a fresh June says nothing about another month
    // or another book. It keeps a first load on the local set.
    void markFresh(const DateFilter& filter = kJune) {
        functions::recordExpire(HomeBudgetLoader::homeBudgetRefreshKey(filter, Book(-1, kBmUser)));
    }
    // A presenter whose first load (local, server by the mark) is done.
    std::unique_ptr<BudgetManagePresenterImpl> opened(const std::optional<DateFilter>& period = kJune) {
        // The presenter reports to the fixture's view, so calls from several opened pages add up
        // in the same lists unless a test clears them.
        auto p = std::make_unique<BudgetManagePresenterImpl>(&_view, period);
        // Waiting for doRefresh covers the local load. A server load it started may still be
        // running when it returns, which is why drain follows.
        QCoro::waitFor(p->doRefresh());
        drain();
        return p;
    }
    // Lets a server load that was started but not awaited finish.
    static void drain() { QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(300))); }

    // Set up with the fixture's members, so it is in force before SetUp runs and before any call
    // of bmLocalMs in a test. The month a bill falls into depends on it.
    ScopedTimeZone _zone{"Asia/Shanghai"};
    BmToasts _toasts;
    BmView _view;
    // The fake time in milliseconds, read by the installed clock.
    qint64 _now = 0;
};

// A single month or a whole year is kept as given. No period, all time and a range of days each
// fall back to the current month, June 2024 by the fake clock.
TEST_F(BudgetManagePresenterTest, OpeningPeriodIsAMonthOrAYear) {
    DateFilter days;
    // This filter takes seconds, hence the division.
    days.setSingleDayFilter(bmLocalMs(2024, 3, 5) / 1000);
    struct Case {
        const char* name;
        std::optional<DateFilter> given;
        DateFilter period;
        // The kind of period a new budget is stamped with: 1 for a month, whose info reads
        // "2024,6", and 2 for a year, whose info is the year alone.
        int type;
        QString info;
    };
    const std::vector<Case> cases = {
        {"none", std::nullopt, kJune, 1, QStringLiteral("2024,6")},
        {"a month", DateFilter::create(2023, 2), DateFilter::create(2023, 2), 1, QStringLiteral("2023,2")},
        {"a year", DateFilter::newYearFilter(2023), DateFilter::newYearFilter(2023), 2, QStringLiteral("2023")},
        {"all time", DateFilter(), kJune, 1, QStringLiteral("2024,6")},
        {"a day range", days, kJune, 1, QStringLiteral("2024,6")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built without a view and without a load, so this also shows that editing works on an
        // empty set with no page attached.
        BudgetManagePresenterImpl p(nullptr, c.given);
        EXPECT_TRUE(p.period() == c.period) << p.period().getValue().toStdString();
        // Entering a limit where no total exists creates one. That new budget is the means to see
        // which type and info the presenter derives from its period.
        ASSERT_EQ(p.inputFullLimit(QStringLiteral("800")), BudgetManagePresenterImpl::Edit::Changed);
        const UserBudget* full = p.set().getFullBudget();
        ASSERT_TRUE(full);
        EXPECT_EQ(full->type, c.type);
        EXPECT_EQ(full->typeinfo, c.info);
    }
}

// The local set holds 100 and the server 500 with Taxi at 200, so the shape alone tells where the
// shown set came from. The refresh mark decides whether the first load goes on to the server; a
// second refresh goes there whatever the mark says.
TEST_F(BudgetManagePresenterTest, LocalSetFirstThenTheServersOnceTheMarkRanOut) {
    saveLocal({bmBudget(1, 100, std::nullopt)});
    ASSERT_NO_FATAL_FAILURE(saveRemote({bmBudget(1, 500, std::nullopt), bmBudget(2, 200, 20)}));
    struct Case {
        const char* name;
        bool fresh;
        int serverCalls;
        QString shape;
    };
    const std::vector<Case> cases = {
        {"mark fresh: the local set only", true, 0, QStringLiteral("T=100.00")},
        {"mark ran out: the server's set follows", false, 1, QStringLiteral("T=500.00;20=200.00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the request log from zero, so that the counts below belong to this case alone.
        ASSERT_TRUE(_server->reset());
        ASSERT_NO_FATAL_FAILURE(saveRemote({bmBudget(1, 500, std::nullopt), bmBudget(2, 200, 20)}));
        // Written anew for each case, so that a set loaded from the server in the case before
        // cannot pass for the local one.
        saveLocal({bmBudget(1, 100, std::nullopt)});
        // Cleared before it may be set, because the refresh that ends the case before could have
        // left a fresh mark, and the second case needs a stale one.
        KV::removeUser(HomeBudgetLoader::homeBudgetRefreshKey(kJune, Book(-1, kBmUser)));
        if (c.fresh) markFresh();
        _view.data.clear();
        // The provider's value is global and keeps growing, so the test compares against a reading
        // taken just before the page opens.
        const qint64 home = homeBudgetRefreshProvider().value();
        auto p = opened();
        EXPECT_EQ(calls("budget/list"), c.serverCalls);
        // The view hears once per load: once for the local set, and a second time when the
        // server's set follows. The first call leaves the refresh unfinished in both cases.
        ASSERT_EQ(_view.data.size(), size_t(1 + c.serverCalls));
        EXPECT_FALSE(_view.data[0].finishRefresh);
        EXPECT_FALSE(_view.data[0].notifyHome);
        if (c.serverCalls) {
            EXPECT_TRUE(_view.data[1].finishRefresh);
            EXPECT_TRUE(_view.data[1].notifyHome);
            EXPECT_EQ(homeBudgetRefreshProvider().value(), home + 1);
        }
        EXPECT_EQ(bmShape(p->set()), c.shape);
        EXPECT_TRUE(p->loaded());
        // Set once the first load is done. From then on a refresh counts as asked for by the user,
        // so even with a fresh mark the count goes from 0 to 1 below.
        EXPECT_TRUE(p->userRefresh());
        // The next refresh asks the server directly.
        QCoro::waitFor(p->doRefresh());
        EXPECT_EQ(calls("budget/list"), c.serverCalls + 1);
        EXPECT_EQ(bmShape(p->set()), QStringLiteral("T=500.00;20=200.00"));
    }
}

// Each case applies a single edit to a newly opened page and checks its result, the set, the toast
// and the editing state. Edits live in the presenter's memory, so reopening brings back the same
// starting set.
TEST_F(BudgetManagePresenterTest, EditRules) {
    using Edit = BudgetManagePresenterImpl::Edit;
    const QString mustBeAbove0 = S::current().budget_error_limit_must_0();
    const QString totalTooSmall = S::current().budget_error_full_must_over_category();
    const Category food = bmCategory(10, QStringLiteral("Food"));
    const Category lunch = bmCategory(11, QStringLiteral("Lunch"), 10);
    const Category taxi = bmCategory(20, QStringLiteral("Taxi"));
    struct Case {
        const char* name;
        // Receives the presenter of its case, since that is opened only inside the loop. The limit
        // goes in as text, the way a user types it.
        std::function<Edit(BudgetManagePresenterImpl&)> edit;
        Edit result;
        // The expected set after the edit. For Refused and AskOverTotal it is the starting set,
        // because neither may change anything.
        QString shape;
        // Empty where no toast is due. A refusal explains itself here, while AskOverTotal stays
        // silent and leaves the question to the page.
        QString toast;
    };
    // Returns a copy, so the edit does not hold a reference into the list it is about to change.
    // The total has no category id and so compares unequal to any id.
    auto existing = [](BudgetManagePresenterImpl& p, qint64 cate) {
        for (const UserBudget& b : p.set().budgets)
            if (b.cateid == cate) return std::optional<UserBudget>(b);
        return std::optional<UserBudget>();
    };
    // The category sum here is 500, not 600: Food's 300 already contains Lunch's 100, and Taxi
    // adds 200. So a total of 500 passes and 499.99 does not, and raising Food to 900 gives 1100,
    // which is above 1000. Once Food is deleted, Lunch counts for itself and the sum is 200 + 100
    // = 300.
    const QString start = QStringLiteral("T=1000.00;10=300.00;11=100.00;20=200.00");
    const std::vector<Case> cases = {
        {"a new budget of 0 is refused", [&](auto& p) { return p.inputCategoryLimit(std::nullopt, taxi, 0, "0"); },
         Edit::Refused, start, mustBeAbove0},
        {"an empty new budget is refused", [&](auto& p) { return p.inputCategoryLimit(std::nullopt, taxi, 0, ""); },
         Edit::Refused, start, mustBeAbove0},
        {"0 for an existing budget deletes it",
         [&](auto& p) { return p.inputCategoryLimit(existing(p, 20), taxi, 200, "0"); }, Edit::Changed,
         QStringLiteral("T=1000.00;10=300.00;11=100.00"), QString()},
        {"a chosen category with a budget changes its limit",
         [&](auto& p) { return p.inputCategoryLimit(std::nullopt, taxi, 0, "250"); }, Edit::Changed,
         QStringLiteral("T=1000.00;10=300.00;11=100.00;20=250.00"), QString()},
        {"a sub-category above its parent raises the parent",
         [&](auto& p) { return p.inputCategoryLimit(existing(p, 11), lunch, 100, "350.5"); }, Edit::Changed,
         QStringLiteral("T=1000.00;10=350.50;11=350.50;20=200.00"), QString()},
        {"a category sum above the total asks first",
         [&](auto& p) { return p.inputCategoryLimit(existing(p, 10), food, 300, "900"); }, Edit::AskOverTotal, start,
         QString()},
        {"deleting a parent keeps its sub-category, which then counts itself",
         [&](auto& p) { return p.deleteBudget(*existing(p, 10)); }, Edit::Changed,
         QStringLiteral("T=1000.00;20=200.00;11=100.00"), QString()},
        {"a total equal to the category sum is taken",
         [&](auto& p) { return p.inputFullLimit("500"); }, Edit::Changed,
         QStringLiteral("T=500.00;10=300.00;11=100.00;20=200.00"), QString()},
        {"a total one cent below the category sum is refused",
         [&](auto& p) { return p.inputFullLimit("499.99"); }, Edit::Refused, start, totalTooSmall},
    };
    saveLocal({bmBudget(1, 1000, std::nullopt), bmBudget(2, 300, 10), bmBudget(2, 100, 11), bmBudget(2, 200, 20)});
    // Keeps the server out of it: the page then opens on the four budgets just saved, in every
    // case.
    markFresh();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _toasts.texts.clear();
        auto p = opened();
        ASSERT_EQ(bmShape(p->set()), start);
        EXPECT_EQ(c.edit(*p), c.result);
        EXPECT_EQ(bmShape(p->set()), c.shape);
        // Only a change that was carried out puts the page into editing; a refusal or an open
        // question leaves it as it was.
        EXPECT_EQ(p->editing(), c.result == Edit::Changed);
        // With no toast shown, value(0) gives an empty string, which equals the empty expectation,
        // so one line covers both kinds of case.
        EXPECT_EQ(_toasts.texts.value(0), c.toast);
        // Only Save stores anything.
        EXPECT_EQ(UserBudgetDao().listByDateFilter(kBmUser, Book(-1, kBmUser), kJune).size(), 4);
    }
}

// Going above the total takes two steps the first time: the input answers AskOverTotal, and
// finalAddCategory carries the add out once the user agrees. Later inputs on the same page raise
// the total without asking.
TEST_F(BudgetManagePresenterTest, OverTotalTipIsAskedOncePerPage) {
    using Edit = BudgetManagePresenterImpl::Edit;
    // Leaves 100 free under the total, so a further 200 for Taxi makes 500 against 400 and
    // triggers the question.
    saveLocal({bmBudget(1, 400, std::nullopt), bmBudget(2, 300, 10)});
    // Two Taxi bills in June, 40 and 2, and one of 9 in May. The May bill is there to show that
    // the spent amount is limited to the budget's period: 42 from 2 bills, not 51 from 3.
    saveBills({bmSpend(1, 40, 20, bmLocalMs(2024, 6, 3) / 1000), bmSpend(2, 2, 20, bmLocalMs(2024, 6, 4) / 1000),
               bmSpend(3, 9, 20, bmLocalMs(2024, 5, 4) / 1000)});
    markFresh();
    auto p = opened();
    const Category taxi = bmCategory(20, QStringLiteral("Taxi"));
    ASSERT_EQ(p->inputCategoryLimit(std::nullopt, taxi, 0, "200"), Edit::AskOverTotal);
    EXPECT_FALSE(p->editing());
    // Adds the budget and lifts the total to the new category sum, 300 + 200 = 500, so that the
    // total is again no smaller than its categories.
    ASSERT_EQ(p->finalAddCategory(taxi, 200), Edit::Changed);
    EXPECT_EQ(bmShape(p->set()), QStringLiteral("T=500.00;10=300.00;20=200.00"));
    // The new budget carries what June's bills of the category spent.
    EXPECT_DOUBLE_EQ(p->set().budgets[2].used, 42);
    EXPECT_EQ(p->set().budgets[2].count, 2);
    EXPECT_EQ(budget_display::categoryLine(p->set().budgets[2]), QStringLiteral("Total:200.00 | 2 Transactions"));
    // The second time the add goes through at once.
    EXPECT_EQ(p->inputCategoryLimit(p->set().budgets[2], taxi, 200, "400"), Edit::Changed);
    // 300 + 400 = 700 is above the total of 500, yet it was taken without a question and the total
    // rose with it.
    EXPECT_EQ(bmShape(p->set()), QStringLiteral("T=700.00;10=300.00;20=400.00"));
}

// Follows a save from the edits through the request's fields to the reply, then shows that a
// budget left out of the next save is gone on the server too. Sending the whole set is what makes
// that work: a deletion is simply absence from the list.
TEST_F(BudgetManagePresenterTest, SaveSendsTheWholeSetAndADeletedBudgetStaysDeleted) {
    // Nothing is stored locally and the mark is fresh, so the page opens on an empty set and the
    // three budgets below are all new.
    markFresh();
    auto p = opened();
    const Category food = bmCategory(10, QStringLiteral("Food"));
    const Category taxi = bmCategory(20, QStringLiteral("Taxi"));
    ASSERT_EQ(p->inputFullLimit("1000"), BudgetManagePresenterImpl::Edit::Changed);
    ASSERT_EQ(p->inputCategoryLimit(std::nullopt, food, 0, "300"), BudgetManagePresenterImpl::Edit::Changed);
    // The categories add up to 500, well below the total of 1000, so neither add raises the
    // question about the total.
    ASSERT_EQ(p->inputCategoryLimit(std::nullopt, taxi, 0, "200"), BudgetManagePresenterImpl::Edit::Changed);
    const qint64 home = homeBudgetRefreshProvider().value();
    ASSERT_TRUE(QCoro::waitFor(p->saveBudget()));
    EXPECT_FALSE(p->editing());
    EXPECT_FALSE(p->saving());
    EXPECT_EQ(homeBudgetRefreshProvider().value(), home + 1);
    ASSERT_EQ(_view.saves.size(), 1u);
    ASSERT_TRUE(_view.saves[0]);
    EXPECT_EQ(_view.saves[0]->size(), 3);

    const nlohmann::ordered_json form = lastForm("budget/submitv2");
    EXPECT_EQ(form.value("uid", std::string()), "u1");
    EXPECT_EQ(form.value("bookid", std::string()), "-1");
    EXPECT_EQ(form.value("flts", std::string()), R"({"month":"2024,6"})");
    EXPECT_FALSE(form.contains("range"));
    // The list travels as JSON text inside a form field and needs a parse of its own. The default
    // "null" lets a missing field fail at the array check below instead of as a parse error.
    const auto changes = nlohmann::ordered_json::parse(form.value("changelist", std::string("null")));
    ASSERT_TRUE(changes.is_array());
    ASSERT_EQ(changes.size(), 3u);
    // The ordered JSON type keeps the keys as they were sent, so this checks their order as well
    // as their names.
    std::vector<std::string> keys;
    for (auto it = changes[0].begin(); it != changes[0].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"budgetid", "userid", "bookid", "type", "typeinfo", "flag", "cateid",
                                              "money", "createtime"}));
    // A budget the server has not stored yet has no id to send. The total leads the list and the
    // categories follow in the order they were added.
    EXPECT_TRUE(changes[0]["budgetid"].is_null());
    EXPECT_EQ(changes[0]["flag"], 1);
    EXPECT_EQ(changes[1]["cateid"], 10);
    EXPECT_EQ(changes[2]["money"], 200.0);
    // Set from the server's reply, with categories and ids.
    EXPECT_EQ(bmShape(p->set()), QStringLiteral("T=1000.00;10=300.00;20=200.00"));
    // The ids were null in the request, so finding them here shows that the presenter took over
    // the reply rather than keeping its own copies.
    for (const UserBudget& b : p->set().budgets) EXPECT_TRUE(b.budgetId.has_value());
    EXPECT_EQ(budget_display::categoryName(p->set().budgets[1]), QStringLiteral("Food"));

    // Delete one and save: after a reload from the server it stays deleted.
    ASSERT_EQ(p->deleteBudget(p->set().budgets[2]), BudgetManagePresenterImpl::Edit::Changed);
    ASSERT_TRUE(QCoro::waitFor(p->saveBudget()));
    // Empties the local set, and the next line drops the mark. The page opened after that can get
    // its budgets only from the server, so the shape shows what the server kept.
    UserBudgetDao().saveBudgetList(-1, kJune, {});
    KV::removeUser(HomeBudgetLoader::homeBudgetRefreshKey(kJune, Book(-1, kBmUser)));
    auto again = opened();
    EXPECT_EQ(bmShape(again->set()), QStringLiteral("T=1000.00;10=300.00"));
}

// An empty set is a valid thing to save: it reaches the view as a success with an empty list,
// clears the local rows and leaves one entry in the user log.
TEST_F(BudgetManagePresenterTest, ClearingEveryBudgetLogsItAndEndsEditing) {
    ASSERT_NO_FATAL_FAILURE(saveRemote({bmBudget(1, 500, std::nullopt), bmBudget(2, 200, 20)}));
    auto p = opened();
    ASSERT_EQ(bmShape(p->set()), QStringLiteral("T=500.00;20=200.00"));
    ASSERT_EQ(p->deleteBudget(p->set().budgets[1]), BudgetManagePresenterImpl::Edit::Changed);
    // A limit of 0 removes the total. Taxi was deleted just before, so the category sum is 0 by
    // now and the total does not fall below it.
    ASSERT_EQ(p->inputFullLimit("0"), BudgetManagePresenterImpl::Edit::Changed);
    const qint64 home = homeBudgetRefreshProvider().value();
    ASSERT_TRUE(QCoro::waitFor(p->saveBudget()));
    ASSERT_EQ(_view.saves.size(), 1u);
    // Checks for a value first, since an absent list would mean that the save failed, while an
    // empty one is the expected result.
    ASSERT_TRUE(_view.saves[0]);
    EXPECT_TRUE(_view.saves[0]->isEmpty());
    EXPECT_FALSE(p->editing());
    EXPECT_EQ(homeBudgetRefreshProvider().value(), home + 1);
    EXPECT_FALSE(p->set().hasSet());
    EXPECT_TRUE(UserBudgetDao().listByDateFilter(kBmUser, Book(-1, kBmUser), kJune).isEmpty());
    const UserLogDao::List logs = UserLogDao().listAll();
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0]->tag, QStringLiteral("ClearBudget"));
    EXPECT_EQ(budget_display::fullSummary(p->set()), S::current().budget_not_set());
}

// A budget saved as its page closes is stored, and the home budget card is
// told all the same.
TEST_F(BudgetManagePresenterTest, ASaveOutlivesThePage) {
    markFresh();
    auto p = opened();
    ASSERT_EQ(p->inputFullLimit("800"), BudgetManagePresenterImpl::Edit::Changed);
    const qint64 home = homeBudgetRefreshProvider().value();
    // Holds back the reply to one submit by 300 ms, long enough to destroy the page while its
    // request is still open.
    ASSERT_TRUE(_server->script({{"path", "budget/submitv2"}, {"delay_ms", 300}, {"times", 1}}));
    // A QCoro task starts running when it is called, so the request is under way before anything
    // waits for it.
    QCoro::Task<bool> task = p->saveBudget();
    ASSERT_FALSE(task.isReady()) << "the request should still be open";
    // Destroys the presenter while its coroutine is suspended. Whatever runs after the reply must
    // therefore not depend on the presenter still being there.
    p.reset();
    EXPECT_TRUE(QCoro::waitFor(std::move(task)));
    // The count of confirmed work is back to 0, so the save that ran on without its page also
    // signed off.
    EXPECT_EQ(ConfirmedWork::running(), 0);
    EXPECT_EQ(homeBudgetRefreshProvider().value(), home + 1);
    EXPECT_TRUE(_view.saves.empty()) << "the closed page is not told";
    auto reopened = opened();
    EXPECT_EQ(bmShape(reopened->set()), QStringLiteral("T=800.00"));
}

// Covers a failure reported by the server and a lack of rights in the book. In both the view gets
// a save without a list, the edit stays on the page so that it can be saved again, and the local
// table stays empty.
TEST_F(BudgetManagePresenterTest, FailedOrRefusedSavesStoreNothingAndKeepEditing) {
    struct Case {
        const char* name;
        // Runs after the page has loaded, so the trouble it sets up meets the save and not the
        // opening.
        std::function<void(BudgetManagePresenterTest&)> arrange;
    };
    const std::vector<Case> cases = {
        {"the server is busy",
         [](BudgetManagePresenterTest& t) {
             ASSERT_TRUE(t._server->script({{"path", "budget/submitv2"}, {"ec", 500}, {"em", "busy"}, {"times", 1}}));
         }},
        {"a shared book of which the user is no member",
         [](BudgetManagePresenterTest&) {
             // The book is created in the name of u2, so u1, who is logged in, is not among its
             // members.
             const APIResult made = QCoro::waitFor(BookAPI().submit(QStringLiteral("u2"), {{"name", "Trip"}, {"cover", "c"}}));
             ASSERT_TRUE(made.isSuccess());
             const Book* book = made.dataAs<Book>();
             ASSERT_TRUE(book);
             ASSERT_TRUE(BookManager::instance().switchBook(Book(book->bookId, QStringLiteral("u2")), false));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(_server->reset());
        // A case may switch the current book, so each one starts again from the manager's initial
        // state.
        BookManager::resetForTests();
        _view.saves.clear();
        _toasts.texts.clear();
        markFresh();
        auto p = opened();
        ASSERT_NO_FATAL_FAILURE(c.arrange(*this));
        ASSERT_EQ(p->inputFullLimit("700"), BudgetManagePresenterImpl::Edit::Changed);
        EXPECT_FALSE(QCoro::waitFor(p->saveBudget()));
        ASSERT_EQ(_view.saves.size(), 1u);
        EXPECT_FALSE(_view.saves[0]);
        EXPECT_TRUE(p->editing());
        EXPECT_FALSE(p->saving());
        EXPECT_EQ(bmShape(p->set()), QStringLiteral("T=700.00"));
        EXPECT_FALSE(_toasts.texts.isEmpty()) << "the refusal is shown";
        // Lists the whole table rather than June of book -1, so a row written under another book
        // or period would be noticed as well.
        EXPECT_TRUE(UserBudgetDao().listAll().isEmpty());
    }
}

// The user's edit wins over a reply that comes in late: the set stays at 900, and the view is told
// that the refresh ended but gets no set.
TEST_F(BudgetManagePresenterTest, AServerLoadArrivingWhileEditingIsSetAside) {
    ASSERT_NO_FATAL_FAILURE(saveRemote({bmBudget(1, 500, std::nullopt)}));
    // Delays one list reply by 400 ms, so the edit below is made before the server's 500 arrives.
    ASSERT_TRUE(_server->script({{"path", "budget/list"}, {"delay_ms", 400}, {"times", 1}}));
    BudgetManagePresenterImpl p(&_view, kJune);
    // Returns after the local part, with the server's reply still to come. That gap is the moment
    // this test is about.
    QCoro::waitFor(p.doRefresh());
    ASSERT_EQ(p.inputFullLimit("900"), BudgetManagePresenterImpl::Edit::Changed);
    // 800 ms leaves time for the 400 ms delay and the handling of the reply, so the checks below
    // see the state after it arrived.
    QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(800)));
    EXPECT_EQ(calls("budget/list"), 1);
    EXPECT_TRUE(p.editing());
    EXPECT_EQ(bmShape(p.set()), QStringLiteral("T=900.00"));
    ASSERT_FALSE(_view.data.empty());
    EXPECT_TRUE(_view.data.back().finishRefresh);
    EXPECT_FALSE(_view.data.back().hadSet);
    // The mark stays stale: the next page asks the server again.
    EXPECT_TRUE(BudgetManagePresenterImpl::needRefreshFromAPI(kJune, Book(-1, kBmUser)));
}

// Without a login a page still finishes loading, so it does not wait forever, but each edit and
// the save are turned down before a request is made.
TEST_F(BudgetManagePresenterTest, LoggedOutNothingIsEditableAndNoServerIsCalled) {
    AccountManager::resetForTests();
    auto p = opened();
    EXPECT_TRUE(p->loaded());
    EXPECT_FALSE(p->checkEditable());
    EXPECT_EQ(p->inputFullLimit("100"), BudgetManagePresenterImpl::Edit::Refused);
    EXPECT_EQ(p->finalAddCategory(bmCategory(20, QStringLiteral("Taxi")), 100), BudgetManagePresenterImpl::Edit::Refused);
    EXPECT_FALSE(QCoro::waitFor(p->saveBudget()));
    // A second refresh would go straight to the server for a logged-in user, so it is the stricter
    // check that no request is made.
    QCoro::waitFor(p->doRefresh());
    EXPECT_EQ(calls("budget/list") + calls("budget/submitv2"), 0);
}

// Submits through the API class directly, past the presenter, whose own edit rules would not let
// such lists come about. Each one must be answered with code 400.
TEST_F(BudgetManagePresenterTest, ServerChecksTheChangeList) {
    const DateFilter may = DateFilter::create(2024, 5);
    struct Case {
        const char* name;
        QList<UserBudget> list;
    };
    // Starts as a valid total and then gets a flag that is neither 1 for a total nor 2 for a
    // category, so the flag is the one thing wrong with it.
    UserBudget noFlag = bmBudget(1, 100, std::nullopt);
    noFlag.flag = 3;
    const std::vector<Case> cases = {
        {"a budget of another period", {bmBudget(1, 100, std::nullopt, may)}},
        {"two totals", {bmBudget(1, 100, std::nullopt), bmBudget(1, 200, std::nullopt)}},
        {"two budgets of one category", {bmBudget(2, 100, 20), bmBudget(2, 200, 20)}},
        {"a category budget without category", {bmBudget(2, 100, std::nullopt)}},
        {"an unknown flag", {noFlag}},
    };
    // A known set to compare with: if a refused list were stored even in part, the single total of
    // 500 checked at the end would have changed.
    ASSERT_NO_FATAL_FAILURE(saveRemote({bmBudget(1, 500, std::nullopt)}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const APIResult r = QCoro::waitFor(BudgetAPI().submit(kBmUser, -1, kJune, std::nullopt, c.list));
        EXPECT_EQ(r.ec, 400) << r.em.value_or(QString()).toStdString();
    }
    const APIResult list = QCoro::waitFor(BudgetAPI().list(kBmUser, -1, kJune, std::nullopt));
    ASSERT_TRUE(list.isSuccess());
    ASSERT_EQ(list.dataAs<QList<UserBudget>>()->size(), 1);
    EXPECT_DOUBLE_EQ(list.dataAs<QList<UserBudget>>()->at(0).money, 500);
}

// The server fills a month that has no budgets from the nearest earlier month that has some, and
// stamps them with the month asked for. Saving June gives it budgets of its own, which July then
// follows, while May keeps its 500.
TEST_F(BudgetManagePresenterTest, AMonthWithoutBudgetsOfItsOwnShowsThoseOfTheLatestEarlierMonth) {
    const DateFilter may = DateFilter::create(2024, 5);
    const DateFilter july = DateFilter::create(2024, 7);
    ASSERT_NO_FATAL_FAILURE(saveRemote({bmBudget(1, 500, std::nullopt, may), bmBudget(2, 200, 20, may)}, may));
    // Asks the server itself rather than a page, and adds each budget's typeinfo to show which
    // month it is stamped with. A failed call gives "failed", so it cannot be mistaken for the
    // empty text of a month without budgets.
    const auto shapeOn = [](const DateFilter& month) {
        const APIResult r = QCoro::waitFor(BudgetAPI().list(kBmUser, -1, month, std::nullopt));
        const auto* list = r.dataAs<QList<UserBudget>>();
        if (!r.isSuccess() || !list) return QStringLiteral("failed");
        QStringList parts;
        for (const UserBudget& b : *list)
            parts.append((b.isTotal() ? QStringLiteral("T") : QString::number(b.cateid.value_or(0))) + QLatin1Char('=') +
                         QString::number(b.money, 'f', 2) + QLatin1Char('@') + b.typeinfo.value_or(QString()));
        return parts.join(QLatin1Char(';'));
    };
    // June was never set: the page shows May's budgets, as June's.
    auto p = opened(kJune);
    EXPECT_EQ(bmShape(p->set()), QStringLiteral("T=500.00;20=200.00"));
    // The budgets come from May but carry June's info, so an edit followed by a save stores them
    // as June's.
    EXPECT_EQ(p->set().budgets.first().typeinfo.value_or(QString()), QStringLiteral("2024,6"));
    // An earlier month than any set stays "Not Set".
    EXPECT_EQ(shapeOn(DateFilter::create(2024, 4)), QString());

    // A change in June is June's alone.
    ASSERT_EQ(p->inputFullLimit(QStringLiteral("800")), BudgetManagePresenterImpl::Edit::Changed);
    // Only the total was edited, yet Taxi's 200 becomes June's own as well, because a save sends
    // the whole set.
    ASSERT_TRUE(QCoro::waitFor(p->saveBudget()));
    EXPECT_EQ(shapeOn(kJune), QStringLiteral("T=800.00@2024,6;20=200.00@2024,6"));
    EXPECT_EQ(shapeOn(may), QStringLiteral("T=500.00@2024,5;20=200.00@2024,5"));
    // July follows June now; May's stored budgets are untouched locally.
    EXPECT_EQ(shapeOn(july), QStringLiteral("T=800.00@2024,7;20=200.00@2024,7"));
    // Asking twice does not store the copy: June's save still leads.
    EXPECT_EQ(shapeOn(july), QStringLiteral("T=800.00@2024,7;20=200.00@2024,7"));
}

// Within the limit, the ring shows the share that is left: 25 of 100 gives 75 / 100 = 0.75. Above
// the limit it is full and the amount is the excess, 150 - 100 = 50. Spending exactly the limit
// does not count as exceeded.
TEST_F(BudgetManagePresenterTest, RingsAndTexts) {
    struct Case {
        double used;
        double limit;
        double ratio;
        bool exceeded;
        // Whole amounts come without decimals and others with two, but zero reads "0.00". The case
        // of 0 of 0 shows that a missing limit gives ratio 0 rather than a division by zero.
        QString amount;
    };
    const std::vector<Case> cases = {
        {150, 100, 1, true, QStringLiteral("50")},
        {25, 100, 0.75, false, QStringLiteral("75")},
        {100, 100, 0, false, QStringLiteral("0.00")},
        {0, 0, 0, false, QStringLiteral("0.00")},
        {10.5, 100, 0.895, false, QStringLiteral("89.50")},
        {300, 100, 1, true, QStringLiteral("200")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.used << " of " << c.limit);
        const budget_display::Ring r = budget_display::ring(c.used, c.limit);
        // Compared with a tolerance, since a value such as 0.895 has no exact binary form.
        EXPECT_NEAR(r.ratio, c.ratio, 1e-9);
        EXPECT_EQ(r.exceeded, c.exceeded);
        EXPECT_EQ(r.label, c.exceeded ? S::current().budget_money_overflow() : S::current().common_money_left());
        EXPECT_EQ(r.amount, c.amount);
    }
    BudgetSetV2 empty(kJune);
    EXPECT_EQ(budget_display::fullSummary(empty), QStringLiteral("Not Set"));
    EXPECT_EQ(budget_display::categorySummary(empty), S::current().budget_category_empty_tips());
    BudgetSetV2 set(kJune);
    UserBudget full = bmBudget(1, 1000, std::nullopt);
    full.used = 250;
    set.refresh({full});
    EXPECT_EQ(budget_display::fullSummary(set), QStringLiteral("Total:1000.00 | Expenses:250.00"));
    // Changes the budget inside the set, because the set holds its own copy of full. With nothing
    // spent, the part about expenses is left out.
    set.budgets[0].used = 0;
    EXPECT_EQ(budget_display::fullSummary(set), QStringLiteral("Total:1000.00"));
    UserBudget row = bmBudget(2, 300, 20);
    EXPECT_EQ(budget_display::categoryLine(row), QStringLiteral("Total:300.00"));
    // The row has a category id but no category attached, so there is no name to show and a dash
    // takes its place.
    EXPECT_EQ(budget_display::categoryName(row), QStringLiteral("-"));
}

}  // namespace
