// The home page in a window: its layout by width and the account-upgrade
// notice, the navigation column and drawer, the tab bar, the main bill
// list's header rows, bill, sync, book and account events and automatic
// sync, and pictures of the home at the desktop, tablet and phone sizes,
// logged out and in, empty and with a month of bills, in both themes and
// in English and simplified Chinese (under ZELTO_SCREENSHOT_DIR when set).
#include <gtest/gtest.h>

#include "ui/asset/preview/asset_list_page.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QChart>
#include <QPaintEvent>
#include <QScreen>

#include "account/account_manager.h"
#include "bean/bill.h"
#include "bean/book.h"
#include "bean/filter/book_filter.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/toast_sink.h"
#include "home/home_budget_data_provider.h"
#include "home/home_budget_refresh_provider.h"
#include "home/home_data_provider.h"
#include "home/home_page_data_loader.h"
#include "home/home_switch_providers.h"
#include "home/home_time_provider.h"
#include "home/main_bill_list_rules.h"
#include "core/kv/kv.h"
#include "core/network/abs_request.h"
#include "core/platform/app_lifecycle.h"
#include "core/server_host_config.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "support/recording_toasts.h"
#include "support/test_home.h"
#include "ui/budget/budget_manage_page.h"
#include "ui/base/navigation.h"
#include "ui/base/placeholder_page.h"
#include "ui/base/shell_fixture.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/bill/submit_bill_page.h"
#include "ui/base/app_pages.h"
#include "ui/home/guide_home_page.h"
#include "ui/home/home_page.h"
#include "ui/home/dashboard/category_stat_item_widget_simple.h"
#include "ui/home/dashboard/summary/dashboard_summary_widget.h"
#include "ui/home/mainbilllist/list/main_bill_list_for_pc.h"
#include "ui/widget/amount_label.h"
#include "ui/home/home_page_for_mobile.h"
#include "ui/home/home_page_for_tablet.h"
#include "ui/home/leftside/mobile_left_side.h"
#include "ui/home/leftside/pc_left_side.h"
#include "ui/home/mainbilllist/main_bill_list_for_mobile.h"
#include "ui/home/mainbilllist/main_bill_list_rows.h"
#include "ui/home/pc/home_page_for_pc.h"
#include "ui/home/pc/main_right_content_delegate.h"
#include "ui/home/tabbar/home_page_tab_bar.h"
#include "ui/home/token_refresh_compat_widget.h"
#include "ui/search/search_page.h"
#include "ui/widget/search_widget_in_list.h"
#include <QLineEdit>
#include "ui/chart/chart_support.h"
#include "ui/chart/bar_chart_view.h"
#include "ui/home/weeklyentry/weekly_entry_widget.h"
#include "utils/clock.h"
#include "core/snyc/sync_test_support.h"
#include <QFile>

namespace {

// A home load that answers at once with the given list (none: it publishes
// nothing).
QCoro::Task<std::shared_ptr<HomePageDataList>> readyHomeLoad(std::shared_ptr<HomePageDataList> list) { co_return list; }

using namespace main_bill_list;

// 2026-03-18 10:00 in Shanghai: outside the network peak periods.
const qint64 kHomeNowMs = QDateTime(QDate(2026, 3, 18), QTime(10, 0), QTimeZone("Asia/Shanghai")).toMSecsSinceEpoch();

qint64 homeDay(int day, int hour = 12, int minute = 0, int second = 0) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second)).toSecsSinceEpoch();
}

class HomePageViewsTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        zelto::clock::setForTests([this] { return nowMs; });
        KV::resetForTests();
        KV::init();
        EventBus::resetForTests();
        DBProvider::db().close();
        AccountManager::resetForTests();
        BookManager::resetForTests();
        DataSyncerV2::resetForTests();
        UserApiConfigs::resetForTests();
        resetHomeProvidersForTests();
        AppLifecycle::install(&lifecycle);
        ToastSink::install(&toasts);
        // Nothing listens there: requests fail at once and are seen here.
        qputenv("ZELTO_API_HOST", "http://127.0.0.1:9/");
        ServerHostConfig::resetForTests();
        AbsRequest::setSendObserver([this](const AbsRequest& request, std::optional<int>) { sent.append(request.getPath()); });
        AccountManager::instance().init();
        BookManager::instance().init();
        // Charts draw their final picture at once.
        chart_support::setAnimationsEnabled(false);
    }
    void TearDown() override {
        chart_support::setAnimationsEnabled(true);
        waitSyncIdle();
        window.reset();
        flush();
        AbsRequest::setSendObserver({});
        qunsetenv("ZELTO_API_HOST");
        ServerHostConfig::resetForTests();
        ToastSink::install(nullptr);
        AppLifecycle::install(nullptr);
        DataSyncerV2::resetForTests();
        resetHomeProvidersForTests();
        BookManager::resetForTests();
        AccountManager::resetForTests();
        UserApiConfigs::resetForTests();
        EventBus::resetForTests();
        zelto::clock::setForTests({});
        ShellFixture::TearDown();
        DBProvider::db().close();
        KV::resetForTests();
    }

    void login(const QString& token = QStringLiteral("tok")) {
        User u;
        u.id = QStringLiteral("u1");
        u.name = QStringLiteral("  Lin Mei ");
        u.time = nowMs / 1000 - 2 * 86400 - 60;
        u.platform = User::kPlatformEmail;
        ASSERT_TRUE(AccountManager::instance().onPreLogin(u, token));
        AccountManager::instance().afterLogin();
        flush();
    }
    // Stores the user's last pull at the current time.
    void pulledNow() {
        KV::saveUserString(QStringLiteral("syncbook_times_v3"), QStringLiteral("{\"-1\":%1}").arg(nowMs / 1000));
        DataSyncerV2::resetForTests();
    }
    // A sync started against the closed port ends at once; wait for it.
    static void waitSyncIdle() {
        for (int i = 0; i < 400 && DataSyncerV2::instance().isSyncing(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QTest::qWait(5);
        }
    }
    // Requests of the bill sync (its pull starts with the tags).
    int syncRequests() const { return sentCount(QStringLiteral("tag/list")) + sentCount(QStringLiteral("syncv2/pull")); }
    Bill bill(qint64 id, int type, double money, qint64 time, const char* remark = nullptr) const {
        Bill b;
        b.id = id;
        b.userid = AccountManager::instance().getLoginUserId();
        b.bookId = BookManager::instance().getCurrentBookId();
        b.type = type;
        b.money = money;
        b.time = time;
        b.status = Bill::kStatusSynced;
        if (remark) b.remark = QString::fromUtf8(remark);
        return b;
    }
    // The user's categories: spending 1 to 6, income 50.
    void storeCategories() const {
        const QString user = AccountManager::instance().getLoginUserId();
        const char* names[] = {"Food", "Transport", "Shopping", "Fun", "Coffee", "Phone"};
        CategoryDao::List spending;
        for (int i = 0; i < 6; ++i) {
            auto c = std::make_shared<Category>(QString::fromUtf8(names[i]), 0);
            c->id = i + 1;
            c->userid = user;
            c->sort = i;
            spending.append(c);
        }
        CategoryDao().saveNewList(user, spending, 0, true);
        auto salary = std::make_shared<Category>(QStringLiteral("Salary"), 1);
        salary->id = 50;
        salary->userid = user;
        CategoryDao().saveNewList(user, {salary}, 1, true);
    }
    // A month of bills of the current book.
    void storeMonth() {
        storeCategories();
        const char* remarks[] = {"Breakfast", "Metro card", "Groceries", "Cinema", "Coffee with Sam", "Phone bill"};
        int id = 100;
        for (int day = 17; day >= 1; day -= 2) {
            for (int k = 0; k < 2; ++k) {
                Bill spent = bill(++id, Bill::kTypeSpend, 12.5 + day * 3 + k, homeDay(day, 9 + k * 5),
                                  remarks[(day + k) % 6]);
                spent.cateid = (day + k) % 6 + 1;
                BillDao().insertOrReplace(spent);
            }
        }
        Bill salary = bill(++id, Bill::kTypeIncome, 8200, homeDay(10, 9), "Salary");
        salary.cateid = 50;
        BillDao().insertOrReplace(salary);
        Bill taxi = bill(++id, Bill::kTypeBaoxiao, 86, homeDay(12, 19), "Taxi to the airport");
        taxi.cateid = 2;
        BillDao().insertOrReplace(taxi);
    }
    HomePage* pushHome() {
        auto* home = new HomePage;
        nav()->push(home);
        flush();
        delays.advance(0);
        flush();
        return home;
    }
    MainBillListForMobile* pushList() {
        auto* list = new MainBillListForMobile;
        nav()->push(list);
        flush();
        delays.advance(0);
        flush();
        return list;
    }
    int sentCount(const QString& path) const { return int(sent.count(path)); }
    QString topPage() const {
        if (auto* entry = qobject_cast<SubmitBillPage*>(nav()->currentPage()))
            return QStringLiteral("SubmitBillPage type=%1").arg(entry->presenter().args().initType);
        auto* page = qobject_cast<PlaceholderPage*>(nav()->currentPage());
        if (page) return page->target();
        return nav()->currentPage() ? nav()->currentPage()->objectName() : QString();
    }
    static QStringList titles(const QList<LeftSideItemWidget*>& items) {
        QStringList out;
        for (auto* item : items) out << item->title() + (item->selected() ? QStringLiteral("*") : QString());
        return out;
    }

    TestHome home;
    qint64 nowMs = kHomeNowMs;
    ScopedTimeZone tz{"Asia/Shanghai"};
    FakeAppLifecycle lifecycle;
    RecordingToastSink toasts;
    QStringList sent;
};

TEST_F(HomePageViewsTest, TheLayoutFollowsTheWidthAndAnEmptyTokenShowsOnlyTheUpgradeNotice) {
    struct Case {
        QSize size;
        HomePage::Layout layout;
    };
    const Case cases[] = {{QSize(420, 800), HomePage::Layout::Phone},
                          {QSize(499, 800), HomePage::Layout::Phone},
                          {QSize(500, 800), HomePage::Layout::Tablet},
                          {QSize(1099, 700), HomePage::Layout::Tablet},
                          {QSize(1100, 700), HomePage::Layout::Desktop}};
    HomePage* home = pushHome();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width());
        window->resize(c.size);
        flush();
        EXPECT_EQ(home->homeLayout(), c.layout);
        EXPECT_EQ(HomePage::layoutForWidth(c.size.width()), c.layout);
    }
    // Tablet widths show the tablet home in portrait, the desktop home in
    // landscape.
    EXPECT_EQ(MainRightSide::kindFor(QSize(800, 1000)), MainRightSide::Kind::Tablet);
    EXPECT_EQ(MainRightSide::kindFor(QSize(800, 700)), MainRightSide::Kind::PC);
    EXPECT_EQ(MainRightSide::kindFor(QSize(1200, 1300)), MainRightSide::Kind::PC);
    EXPECT_EQ(MainRightSide::kindFor(QSize(420, 800)), MainRightSide::Kind::None);

    login(QString());
    ASSERT_TRUE(TokenRefreshCompatWidget::needRefresh());
    for (const Case& c : cases) {
        window->resize(c.size);
        flush();
        EXPECT_EQ(home->homeLayout(), HomePage::Layout::TokenRefresh);
    }
    shot(QStringLiteral("home_token_refresh"));
    auto* notice = qobject_cast<TokenRefreshCompatWidget*>(home->content());
    ASSERT_NE(notice, nullptr);
    QTest::mouseClick(notice->button(), Qt::LeftButton);
    flush();
    EXPECT_FALSE(AccountManager::instance().user());
    EXPECT_EQ(topPage(), QStringLiteral("LoginPage"));
    EXPECT_EQ(home->homeLayout(), HomePage::Layout::Desktop);
}

TEST_F(HomePageViewsTest, TheColumnShowsItsEntriesByLoginAndSwitchesAndSelectsPages) {
    auto* column = new PcLeftSide(false);
    nav()->push(column);
    flush();
    EXPECT_EQ(titles(column->items()), (QStringList{"Home*", "Assets", "Budgets", "Settings"}));
    EXPECT_FALSE(column->header()->hasUser());
    login();
    EXPECT_EQ(titles(column->items()), (QStringList{"Home*", "Assets", "Budgets", "Cards", "Recurring", "Savings", "Settings"}));
    EXPECT_TRUE(column->header()->hasUser());
    auto* name = column->header()->findChild<QLabel*>(QStringLiteral("LeftSideHeaderName"));
    auto* days = column->header()->findChild<QLabel*>(QStringLiteral("LeftSideHeaderDays"));
    ASSERT_TRUE(name && days);
    EXPECT_EQ(name->text(), QStringLiteral("Lin Mei"));
    EXPECT_EQ(days->text(), QStringLiteral("Have used for 2 days"));
    baoxiaoSwitchProvider().set(true);
    flush();
    EXPECT_TRUE(titles(column->items()).contains(QStringLiteral("Reimb.")));
    // A tap selects; the assets entry goes with its switch but the key stays.
    column->items().at(1)->tap();
    flush();
    EXPECT_EQ(leftSideIndexProvider().value(), QStringLiteral("assets"));
    EXPECT_EQ(titles(column->items()).at(1), QStringLiteral("Assets*"));
    assetSwitchProvider().set(false);
    flush();
    EXPECT_FALSE(titles(column->items()).join(',').contains(QStringLiteral("Assets")));
    EXPECT_EQ(leftSideIndexProvider().value(), QStringLiteral("assets"));
    // A book switch brings back the home.
    eventBus().sendEvent(EventNames::bookSwitch);
    EXPECT_EQ(leftSideIndexProvider().value(), QStringLiteral("bills"));
    // Keyboard: Enter on a focused entry selects it.
    LeftSideItemWidget* budgets = column->items().at(1);
    budgets->setFocus();
    QTest::keyClick(budgets, Qt::Key_Return);
    flush();
    EXPECT_EQ(leftSideIndexProvider().value(), QStringLiteral("budgets"));
    shot(QStringLiteral("home_column"));

    // The right side shows the selected key's page, afresh on each change.
    auto* right = new MainRightContentDelegate;
    nav()->push(right);
    flush();
    EXPECT_NE(qobject_cast<BudgetManagePage*>(right->page()), nullptr);
    leftSideIndexProvider().set(QStringLiteral("bills"));
    flush();
    EXPECT_NE(qobject_cast<MainRightSide*>(right->page()), nullptr);

    // The assets page alone is kept between visits.
    leftSideIndexProvider().set(QStringLiteral("assets"));
    flush();
    QPointer<QWidget> assets = right->page();
    ASSERT_NE(qobject_cast<AssetListPage*>(assets.data()), nullptr);
    leftSideIndexProvider().set(QStringLiteral("budgets"));
    flush();
    EXPECT_TRUE(assets);
    EXPECT_FALSE(assets->isVisible());
    leftSideIndexProvider().set(QStringLiteral("assets"));
    flush();
    EXPECT_EQ(right->page(), assets.data());
    EXPECT_TRUE(assets->isVisible());
}

TEST_F(HomePageViewsTest, TheDrawerPushesItsPagesAndItsHeaderOpensTheLogin) {
    window->resize(420, 800);
    flush();
    auto* drawer = new MobileLeftSide;
    nav()->push(drawer);
    flush();
    EXPECT_EQ(drawer->header()->nameText(), QStringLiteral("Not Logged In"));
    EXPECT_EQ(titles(drawer->items()), (QStringList{"Budgets", "Search", "Cards", "Feedback", "Settings"}));
    drawer->header()->tap();
    flush();
    EXPECT_EQ(topPage(), QStringLiteral("LoginPage"));
    popRoute(nav());
    flush();
    homeTimeProvider().set(DateFilter::create(2026, 2));
    drawer->items().at(0)->tap();
    flush();
    auto* budgets = qobject_cast<BudgetManagePage*>(nav()->currentPage());
    ASSERT_NE(budgets, nullptr);
    EXPECT_EQ(budgets->presenter().period().getValue(), QStringLiteral("2026,2"));
    popRoute(nav());
    flush();
    login();
    EXPECT_EQ(drawer->header()->nameText(), QStringLiteral("Lin Mei"));
    EXPECT_EQ(titles(drawer->items()),
              (QStringList{"Budgets", "Search", "Cards", "Installment Recurring", "Savings", "Feedback", "Settings"}));
    drawer->header()->tap();
    flush();
    EXPECT_EQ(topPage(), QStringLiteral("AccountInfoPage"));
}

TEST_F(HomePageViewsTest, TheTabBarReportsItsTabsAndItsAddButtonOpensSpendingOrIncome) {
    QList<int> tapped;
    auto* bar = new HomePageTabBar(0, [&tapped](int i) { tapped.append(i); });
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addStretch();
    v->addWidget(bar);
    bar->setParent(page);
    nav()->push(page);
    flush();
    EXPECT_TRUE(bar->billsTab()->selected());
    EXPECT_FALSE(bar->assetsTab()->selected());
    EXPECT_EQ(bar->billsTab()->label(), QStringLiteral("Bill"));
    EXPECT_EQ(bar->assetsTab()->label(), QStringLiteral("Assets"));
    EXPECT_EQ(bar->addButton()->accessibleName(), QStringLiteral("Add Bill"));
    QTest::mouseClick(bar->assetsTab(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseClick(bar->billsTab(), Qt::LeftButton);
    EXPECT_EQ(tapped, (QList<int>{2, 0}));
    bar->setCurrentIndex(2);
    EXPECT_TRUE(bar->assetsTab()->selected());
    EXPECT_FALSE(bar->billsTab()->selected());
    bar->addButton()->press(false);
    flush();
    EXPECT_EQ(topPage(), QStringLiteral("SubmitBillPage type=0"));
    popRoute(nav());
    flush();
    bar->addButton()->press(true);
    flush();
    EXPECT_EQ(topPage(), QStringLiteral("SubmitBillPage type=1"));
}

TEST_F(HomePageViewsTest, TheListsHeaderRowsFollowTheLoginAndTheFirstBill) {
    MainBillListForMobile* list = pushList();
    ASSERT_TRUE(list->loaded());
    EXPECT_EQ(list->headKinds(), QList<int>{kWelcome});
    EXPECT_EQ(homeBudgetRefreshProvider().value() >= 0, true);
    const qint64 budgetBefore = homeBudgetRefreshProvider().value();
    // The first bill of the current book in the period.
    const Bill first = bill(1, Bill::kTypeSpend, 20, homeDay(18, 9));
    BillDao().insertOrReplace(first);
    eventBus().sendEvent(EventNames::billAdd, QVariant::fromValue(first));
    flush();
    EXPECT_EQ(list->headKinds(), (QList<int>{kMonthHeader, kLoginHint, kBudget, kWeekly}));
    EXPECT_EQ(list->billList()->billModel()->rowCount(), 2);
    EXPECT_EQ(homeBudgetRefreshProvider().value(), budgetBefore + 1);
    // Outside the period or in another book: not listed, the budget reloads.
    Bill april = bill(2, Bill::kTypeSpend, 5, homeDay(18) + 40 * 86400);
    Bill other = bill(3, Bill::kTypeSpend, 5, homeDay(17));
    other.bookId += 1000;
    eventBus().sendEvent(EventNames::billAdd, QVariant::fromValue(april));
    eventBus().sendEvent(EventNames::billAdd, QVariant::fromValue(other));
    EXPECT_EQ(list->billList()->billModel()->rowCount(), 2);
    EXPECT_EQ(homeBudgetRefreshProvider().value(), budgetBefore + 3);
    // A reimbursable bill brings the reimbursement row.
    Bill taxi = bill(4, Bill::kTypeBaoxiao, 100, homeDay(16));
    eventBus().sendEvent(EventNames::billAdd, QVariant::fromValue(taxi));
    EXPECT_TRUE(list->headKinds().contains(kBaoXiao));
    auto* bx = qobject_cast<BaoXiaoEntryWidget*>(list->headWidget(kBaoXiao));
    ASSERT_NE(bx, nullptr);
    EXPECT_EQ(bx->titleText(), QStringLiteral("Reimbs."));
    EXPECT_EQ(bx->valueText(), QStringLiteral("UnReimb:100.00 Total:100.00"));
    // An edit that leaves the period removes the row; a delete of the last
    // bill brings back the welcome panel.
    Bill moved = taxi;
    moved.time = homeDay(18) + 40 * 86400;
    eventBus().sendEvent(EventNames::billEdit, QVariant::fromValue(moved));
    EXPECT_FALSE(list->headKinds().contains(kBaoXiao));
    BillDao().deleteById(first.id);
    eventBus().sendEvent(EventNames::billDelete, QVariant::fromValue(first));
    EXPECT_EQ(list->headKinds(), QList<int>{kWelcome});
    // Logged in with no bills (a guest's bill would become the account's):
    // the empty view, no weekly card.
    login();
    delays.advance(0);
    flush();
    EXPECT_EQ(list->headKinds(), (QList<int>{kMonthHeader, kBanner, kSyncEntry, kBudget, kEmpty}));
    shot(QStringLiteral("home_list_logged_in_empty"));
}

TEST_F(HomePageViewsTest, ADayGroupOpensTheEntryTwoSecondsAfterItsNewestBill) {
    BillDao().insertOrReplace(bill(1, Bill::kTypeSpend, 20, homeDay(5, 18, 30, 10)));
    BillDao().insertOrReplace(bill(2, Bill::kTypeSpend, 20, homeDay(5, 8)));
    MainBillListForMobile* list = pushList();
    BillListView* rows = list->billList();
    ASSERT_TRUE(rows->billModel()->rowAt(0).isGroup());
    rows->tapRow(0);
    flush();
    auto* entry = qobject_cast<SubmitBillPage*>(nav()->currentPage());
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->presenter().args().billTime);
    EXPECT_EQ(entry->presenter().args().billTime->toSecsSinceEpoch(), homeDay(5, 18, 30, 12));
    EXPECT_EQ(entry->presenter().args().initType, Bill::kTypeSpend);
}

TEST_F(HomePageViewsTest, SyncAndRefreshEventsReloadOnlyWhenNeededAndCoalesce) {
    MainBillListForMobile* list = pushList();
    const quint64 loads = list->presenter().loadsStarted();
    struct Case {
        const char* name;
        std::function<void()> send;
        quint64 extraLoads;
    };
    const Case cases[] = {
        {"sync without changes", [] { eventBus().sendEvent(EventNames::billOnSyncSuccess, QVariantList{0}); }, 0},
        {"sync with changes", [] { eventBus().sendEvent(EventNames::billOnSyncSuccess, QVariantList{3}); }, 1},
        {"sync without a count", [] { eventBus().sendEvent(EventNames::billOnSyncSuccess); }, 0},
        {"a display change", [] { eventBus().sendEvent(EventNames::billMainRefreshUi); }, 0},
        {"category events and a local refresh in one turn",
         [] {
             eventBus().sendEvent(EventNames::categoryDelete);
             eventBus().sendEvent(EventNames::categoryUpdate, 0);
             eventBus().sendEvent(EventNames::billMainRefreshLocal);
         },
         1},
        {"a book switch that keeps the month", [] { eventBus().sendEvent(EventNames::bookSwitch); }, 1},
        {"a book range change", [] { eventBus().sendEvent(EventNames::bookRangeChanged); }, 1},
    };
    quint64 expected = loads;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        delays.advance(0);
        flush();
        expected += c.extraLoads;
        EXPECT_EQ(list->presenter().loadsStarted(), expected);
    }
}

TEST_F(HomePageViewsTest, ResumingSyncsOnlyWhenTheLastPullIsOverAnHourOld) {
    login();
    pulledNow();
    MainBillListForMobile* list = pushList();
    EXPECT_EQ(syncRequests(), 0);
    const qint64 pulledAt = nowMs;
    struct Case {
        int minutes;
        bool syncs;
    };
    for (const Case c : {Case{30, false}, Case{61, true}}) {
        SCOPED_TRACE(c.minutes);
        sent.clear();
        nowMs = pulledAt + qint64(c.minutes) * 60000;
        lifecycle.setState(LifecycleState::Inactive);
        lifecycle.setState(LifecycleState::Resumed);
        waitSyncIdle();
        EXPECT_EQ(syncRequests() > 0, c.syncs);
    }
    // A pull-to-refresh syncs even after a recent pull (past the spacing of
    // two syncs).
    pulledNow();
    nowMs += 60000;
    sent.clear();
    QCoro::waitFor(list->refreshDataAndStartSync(true));
    waitSyncIdle();
    EXPECT_GT(syncRequests(), 0);
}

TEST_F(HomePageViewsTest, AnAccountChangeReloadsAndSyncsAndTheFirstPullAlwaysStarts) {
    MainBillListForMobile* list = pushList();
    const quint64 loads = list->presenter().loadsStarted();
    sent.clear();
    login();
    delays.advance(0);
    waitSyncIdle();
    EXPECT_GT(list->presenter().loadsStarted(), loads);
    EXPECT_GT(syncRequests(), 0);
}

TEST_F(HomePageViewsTest, TheDesktopNewBillTipShowsOnceAndTheFormOpensAfterIt) {
    login();
    auto* pc = new HomePageForPC;
    nav()->push(pc);
    flush();
    delays.advance(0);
    flush();
    ASSERT_NE(pc->refreshButton(), nullptr);
    ASSERT_TRUE(pc->newBillButton()->isVisible());
    const int pages = nav()->pageCount();
    pc->onNewBill();
    flush();
    EXPECT_EQ(nav()->pageCount(), pages);
    ASSERT_NE(topRoute(), nullptr);
    EXPECT_EQ(KV::getSysInt(kPcAddNewDateTip), 1);
    popRoute(nav());
    flush();
    pc->onNewBill();
    flush();
    EXPECT_EQ(topPage(), QStringLiteral("SubmitBillPage type=0"));
    popRoute(nav());
    flush();
    // Logged out: no refresh button, the welcome panel, and the new-bill
    // button only with bills listed.
    AccountManager::instance().onLogout();
    delays.advance(0);
    flush();
    EXPECT_EQ(pc->refreshButton(), nullptr);
    EXPECT_NE(qobject_cast<LoginTipsWidget*>(pc->body()), nullptr);
    EXPECT_FALSE(pc->newBillButton()->isVisible());
}

// The body of the desktop home by login and what the period holds: logged
// out, the welcome panel only while the current month holds no bill.
TEST_F(HomePageViewsTest, TheDesktopBodyFollowsTheLoginAndThePeriodsBills) {
    using Kind = HomePageForPC::BodyKind;
    const DateFilter march = DateFilter::create(2026, 3);
    const DateFilter february = DateFilter::create(2026, 2);
    HomePageDataList empty(march);
    HomePageDataList emptyFebruary(february);
    HomePageDataList withBill(march);
    withBill.refresh(QList<Bill>{bill(1, Bill::kTypeSpend, 20, homeDay(18, 9))}, march);
    const struct {
        bool loggedIn;
        const HomePageDataList* data;
        Kind kind;
    } cases[] = {
        {false, &empty, Kind::Welcome},
        {false, &withBill, Kind::BillsWithLoginHint},
        {false, &emptyFebruary, Kind::BillsWithLoginHint},
        {true, &empty, Kind::Bills},
        {true, &withBill, Kind::Bills},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HomePageForPC::bodyKindFor(c.loggedIn, *c.data, march), c.kind)
            << c.loggedIn << " " << c.data->dateFilter.getValue().toStdString();
}

// A user without an account who records bills on a wide window sees them:
// the dashboards and the desktop list under the login hint row, without a
// refresh button; the welcome panel comes back with the month's last bill.
TEST_F(HomePageViewsTest, TheDesktopHomeShowsALoggedOutUsersBills) {
    for (const QSize size : {QSize(1200, 700), QSize(800, 700)}) {
        SCOPED_TRACE(size.width());
        openWindow(size);
        resetHomeProvidersForTests();
        pushHome();
        auto* pc = window->findChild<HomePageForPC*>();
        ASSERT_NE(pc, nullptr);
        EXPECT_EQ(pc->bodyKind(), HomePageForPC::BodyKind::Welcome);
        EXPECT_NE(qobject_cast<LoginTipsWidget*>(pc->body()), nullptr);
        EXPECT_FALSE(pc->newBillButton()->isVisible());

        const Bill first = bill(1, Bill::kTypeSpend, 20, homeDay(18, 9));
        BillDao().insertOrReplace(first);
        eventBus().sendEvent(EventNames::billAdd, QVariant::fromValue(first));
        delays.advance(0);
        flush();
        EXPECT_EQ(pc->bodyKind(), HomePageForPC::BodyKind::BillsWithLoginHint);
        ASSERT_NE(pc->body(), nullptr);
        EXPECT_NE(pc->body()->findChild<LoginTipsRow*>(), nullptr);
        auto* list = qobject_cast<MainBillListForPC*>(pc->billList());
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(list->listView()->billModel()->rowCount(), 2);
        EXPECT_NE(list->dailyCalendar(), nullptr);
        EXPECT_EQ(pc->refreshButton(), nullptr);
        EXPECT_TRUE(pc->newBillButton()->isVisible());
        EXPECT_EQ(syncRequests(), 0);

        BillDao().deleteById(first.id);
        eventBus().sendEvent(EventNames::billDelete, QVariant::fromValue(first));
        delays.advance(0);
        flush();
        EXPECT_EQ(pc->bodyKind(), HomePageForPC::BodyKind::Welcome);
        nav()->pop();
        flush();
    }
}

// Logged out, the desktop home builds its body once its first load has
// answered, so the welcome panel is never made and thrown away for a month
// that holds bills; a load that publishes nothing (it failed) still ends the
// wait with the welcome panel.
TEST_F(HomePageViewsTest, TheLoggedOutDesktopBodyWaitsForTheFirstLoad) {
    using Kind = HomePageForPC::BodyKind;
    const DateFilter month = DateFilter::newMonthFilter();
    auto empty = std::make_shared<HomePageDataList>(month);
    auto withBill = std::make_shared<HomePageDataList>(month);
    withBill->refresh(QList<Bill>{bill(1, Bill::kTypeSpend, 20, homeDay(18, 9))}, month);
    const struct {
        const char* name;
        std::shared_ptr<HomePageDataList> published;
        Kind kind;
    } cases[] = {
        {"bills", withBill, Kind::BillsWithLoginHint},
        {"empty month", empty, Kind::Welcome},
        {"nothing published", nullptr, Kind::Welcome},
    };
    const struct LoaderReset {
        ~LoaderReset() { HomePageDataLoader::setLoaderForTests({}); }
    } loaderReset;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetHomeProvidersForTests();
        const std::shared_ptr<HomePageDataList> published = c.published;
        HomePageDataLoader::setLoaderForTests([published](DateFilter) { return readyHomeLoad(published); });
        auto* pc = new HomePageForPC;
        nav()->push(pc);
        flush();
        EXPECT_EQ(pc->body(), nullptr);
        delays.advance(0);
        flush();
        ASSERT_NE(pc->body(), nullptr);
        EXPECT_EQ(pc->bodyKind(), c.kind);
        EXPECT_EQ(qobject_cast<LoginTipsWidget*>(pc->body()) != nullptr, c.kind == Kind::Welcome);
        nav()->pop();
        flush();
    }
}

// Logged out, the budget module is off: its card takes no room in the phone
// list, before and after a bill is edited or deleted and when the list
// reloads on its own.
TEST_F(HomePageViewsTest, ABudgetCardWithNothingToShowStaysHiddenWhenTheListRebuilds) {
    homeBudgetEnableProvider().resetForTests();
    homeBudgetDataProvider().resetForTests();
    ASSERT_FALSE(homeBudgetEnableProvider().value());
    const Bill first = bill(1, Bill::kTypeSpend, 20, homeDay(18, 9));
    const Bill second = bill(2, Bill::kTypeSpend, 30, homeDay(17, 9));
    BillDao().insertOrReplace(first);
    BillDao().insertOrReplace(second);
    MainBillListForMobile* list = pushList();
    ASSERT_TRUE(list->headKinds().contains(kBudget));
    QWidget* card = list->headWidget(kBudget);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->isVisible());
    Bill edited = first;
    edited.money = 25;
    const struct {
        const char* event;
        Bill bill;
    } changes[] = {{EventNames::billEdit.data(), edited},
                   {EventNames::billDelete.data(), second},
                   // A reload of the list without a reload of the budgets.
                   {EventNames::billMainRefreshLocal.data(), Bill()},
                   {EventNames::categoryUpdate.data(), Bill()}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.event);
        eventBus().sendEvent(QString::fromLatin1(change.event), QVariant::fromValue(change.bill));
        delays.advance(0);
        flush();
        ASSERT_TRUE(list->headKinds().contains(kBudget));
        EXPECT_FALSE(card->isVisible());
    }
}

// The weekly card is for a period that holds today: a past month takes it
// away, a rebuild of the list does not bring it back, and this month does.
TEST_F(HomePageViewsTest, TheWeeklyCardLeavesAPastMonthAndComesBackWithThisOne) {
    BillDao().insertOrReplace(bill(1, Bill::kTypeSpend, 20, homeDay(18, 9)));
    BillDao().insertOrReplace(bill(2, Bill::kTypeSpend, 30, QDateTime(QDate(2026, 2, 10), QTime(9, 0)).toSecsSinceEpoch()));
    MainBillListForMobile* list = pushList();
    ASSERT_TRUE(list->headKinds().contains(kWeekly));
    QWidget* card = list->headWidget(kWeekly);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    homeTimeProvider().set(DateFilter::create(2026, 2));
    delays.advance(0);
    flush();
    EXPECT_FALSE(card->isVisible());
    eventBus().sendEvent(QString(EventNames::billMainRefreshLocal), QVariant());
    delays.advance(0);
    flush();
    EXPECT_FALSE(card->isVisible()) << "the list's rebuild keeps it away";
    homeTimeProvider().set(DateFilter::create(2026, 3));
    delays.advance(0);
    flush();
    EXPECT_TRUE(card->isVisible());
}

// Logged out with no bills of his own, the phone list shows the welcome
// panel and not the weekly card: the card's week loading again after the
// logout does not bring it back over the panel (and its login button).
// Logged in again, it is back in the list.
TEST_F(HomePageViewsTest, TheWeeklyCardStaysAwayFromTheLoggedOutWelcomePanel) {
    login();
    BillDao().insertOrReplace(bill(1, Bill::kTypeSpend, 20, homeDay(18, 9)));
    MainBillListForMobile* list = pushList();
    ASSERT_TRUE(list->headKinds().contains(kWeekly));
    QWidget* card = list->headWidget(kWeekly);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    AccountManager::instance().onLogout();
    for (int i = 0; i < 5; ++i) {
        delays.advance(0);
        flush();
    }
    waitSyncIdle();
    flush();
    EXPECT_FALSE(list->headKinds().contains(kWeekly));
    EXPECT_FALSE(card->isVisible()) << "the card stands over the welcome panel";
    login();
    for (int i = 0; i < 5; ++i) {
        delays.advance(0);
        flush();
    }
    waitSyncIdle();
    flush();
    ASSERT_TRUE(list->headKinds().contains(kWeekly));
    EXPECT_TRUE(card->isVisible());
}

// Escape closes the phone drawer and leaves a pushed page; Alt+Left goes
// back too; a chosen drawer entry closes the drawer under its page.
TEST_F(HomePageViewsTest, TheBackKeysCloseTheDrawerAndLeavePagesAndAnEntryClosesTheDrawer) {
    openWindow(QSize(420, 800));
    HomePage* home = pushHome();
    auto* mobile = home->findChild<HomePageForMobile*>();
    ASSERT_NE(mobile, nullptr);
    const int pages = nav()->pageCount();
    const auto press = [](int key, Qt::KeyboardModifiers modifiers) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(key), modifiers);
        flush();
    };
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
    } backKeys[] = {{Qt::Key_Escape, Qt::NoModifier, "Escape"}, {Qt::Key_Left, Qt::AltModifier, "Alt+Left"}};
    for (const auto& back : backKeys) {
        SCOPED_TRACE(back.name);
        mobile->openDrawer();
        flush();
        ASSERT_NE(topRoute(), nullptr);
        ASSERT_NE(topRoute()->findChild<MobileLeftSide*>(), nullptr);
        press(back.key, back.modifiers);
        EXPECT_EQ(topRoute(), nullptr);
        app_pages::openSearch(home);
        flush();
        EXPECT_EQ(nav()->pageCount(), pages + 1);
        press(back.key, back.modifiers);
        EXPECT_EQ(nav()->pageCount(), pages);
        EXPECT_EQ(nav()->currentPage(), home);
    }
    mobile->openDrawer();
    flush();
    auto* drawer = topRoute()->findChild<MobileLeftSide*>();
    ASSERT_NE(drawer, nullptr);
    drawer->items().at(1)->tap();
    flush();
    EXPECT_EQ(topRoute(), nullptr);
    EXPECT_EQ(topPage(), QStringLiteral("SearchPage"));
}

// Page Up and Page Down step the home period, on the phone and the desktop.
TEST_F(HomePageViewsTest, PageUpAndPageDownStepTheHomePeriod) {
    for (const QSize size : {QSize(420, 800), QSize(1200, 700)}) {
        SCOPED_TRACE(size.width());
        openWindow(size);
        resetHomeProvidersForTests();
        HomePage* home = pushHome();
        QWidget* inside = home->findChild<QAbstractScrollArea*>();
        ASSERT_NE(inside, nullptr);
        inside->setFocus();
        flush();
        const DateFilter start = homeTimeProvider().value();
        ASSERT_EQ(start, DateFilter::create(2026, 3));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        EXPECT_EQ(homeTimeProvider().value(), DateFilter::create(2026, 4));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
        EXPECT_EQ(homeTimeProvider().value(), DateFilter::create(2026, 2));
        homeTimeProvider().set(DateFilter::newYearFilter(2025));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        EXPECT_EQ(homeTimeProvider().value(), DateFilter::newYearFilter(2026));
        nav()->pop();
        flush();
    }
}

// The desktop header's search box takes a click, and typing, and opens the
// search page; typed text arrives in the page's keyword box, which has the
// focus.
TEST_F(HomePageViewsTest, TheDesktopSearchBoxOpensTheSearchPage) {
    openWindow(QSize(1200, 700));
    pushHome();
    QWidget* box = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("HomeSearchBox")))
        if (w->isVisible()) box = w;
    ASSERT_NE(box, nullptr);
    const int pages = nav()->pageCount();
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    flush();
    ASSERT_EQ(nav()->pageCount(), pages + 1);
    EXPECT_EQ(topPage(), QStringLiteral("SearchPage"));
    auto* page = qobject_cast<SearchPage*>(nav()->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->keywordBox()->controller()->text().isEmpty());
    shot(QStringLiteral("search_from_header_desktop"));
    nav()->pop();
    flush();
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("t"));
    flush();
    page = qobject_cast<SearchPage*>(nav()->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->keywordBox()->controller()->text(), QStringLiteral("t"));
    EXPECT_TRUE(page->keywordBox()->controller()->hasFocus());
}

// The desktop column's feedback entry opens the help centre.
TEST_F(HomePageViewsTest, TheFeedbackKeyShowsTheHelpCentre) {
    QWidget* page = MainRightContentDelegate::buildPage(QStringLiteral("feedback"), nullptr);
    EXPECT_NE(qobject_cast<GuideHomePage*>(page), nullptr);
    delete page;
}

// Amounts are shown whole at every width, also large ones: the summary
// tiles of the dashboard keep their figures on one line and whole (the tile
// leaves its icon out, then draws the figure smaller), and so does the
// pie's legend, in both themes.
TEST_F(HomePageViewsTest, LargeAmountsShowWholeAtEveryWidth) {
    login();
    storeCategories();
    Bill spent = bill(501, Bill::kTypeSpend, 1234567.89, homeDay(16, 9), "Flat");
    spent.cateid = 1;
    BillDao().insertOrReplace(spent);
    Bill salary = bill(502, Bill::kTypeIncome, 2217.75, homeDay(15, 9), "Salary");
    salary.cateid = 50;
    BillDao().insertOrReplace(salary);
    const struct {
        QSize size;
        int tiles;
    } sizes[] = {{QSize(800, 600), 3}, {QSize(1280, 800), 3}, {QSize(420, 800), 0}};
    for (const auto& s : sizes) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1x%2 %3").arg(s.size.width()).arg(s.size.height()).arg(dark ? "dark" : "light").toStdString());
            openWindow(s.size);
            setDark(dark);
            resetHomeProvidersForTests();
            pushHome();
            flush();
            QList<DashboardSummaryWidget::SubWidget*> tiles;
            for (auto* summary : window->findChildren<DashboardSummaryWidget*>())
                for (auto* tile : summary->tiles())
                    if (tile->isVisible()) tiles.append(tile);
            const int shown = int(tiles.size());
            for (auto* tile : tiles) {
                auto* value = qobject_cast<AmountLabel*>(tile->valueLabel());
                ASSERT_NE(value, nullptr);
                SCOPED_TRACE(value->text().toStdString());
                EXPECT_FALSE(value->wordWrap());
                EXPECT_TRUE(value->showsWhole());
                EXPECT_GE(value->height(), value->sizeHint().height());
                EXPECT_LE(value->geometry().right(), tile->contentsRect().right());
            }
            EXPECT_EQ(shown, s.tiles);
            // The tiles alike: all with their icons or none.
            for (auto* tile : tiles) EXPECT_EQ(tile->iconLabel()->isVisible(), tiles.first()->iconLabel()->isVisible());
            if (s.size.width() >= 1280 && !tiles.isEmpty()) EXPECT_TRUE(tiles.first()->iconLabel()->isVisible());
            // The pie's legend: the amount whole; the name whole where the
            // card has room for it.
            for (auto* legend : window->findChildren<CategoryStatItemSimpleWidget*>()) {
                if (!legend->isVisible()) continue;
                SCOPED_TRACE(legend->text().toStdString());
                EXPECT_GE(legend->width(), legend->minimumSizeHint().width());
                if (s.size.width() >= 1280) EXPECT_EQ(legend->shownName(), QStringLiteral("Food"));
            }
            shot(QStringLiteral("home_amounts_%1x%2_%3").arg(s.size.width()).arg(s.size.height()).arg(dark ? "dark" : "light"));
        }
    }
}

// The pictures of the home, looked at while it is built.
TEST_F(HomePageViewsTest, Screenshots) {
    struct Size {
        QSize size;
        const char* name;
    };
    const Size sizes[] = {{QSize(1200, 700), "desktop"}, {QSize(800, 700), "tablet"}, {QSize(420, 800), "phone"}};
    for (const char* locale : {"en", "zh_CN"}) {
        S::load(AppLocale(QString::fromLatin1(locale)));
        for (const bool loggedIn : {false, true}) {
            for (const bool withBills : {false, true}) {
                if (loggedIn && !AccountManager::instance().isLogin()) login();
                if (withBills) storeMonth();
                for (const Size& s : sizes) {
                    for (const bool dark : {false, true}) {
                        openWindow(s.size);
                        setDark(dark);
                        resetHomeProvidersForTests();
                        pushHome();
                        flush();
                        shot(QStringLiteral("home_%1_%2_%3_%4_%5")
                                 .arg(QString::fromLatin1(s.name), loggedIn ? "in" : "out", withBills ? "bills" : "empty",
                                      dark ? "dark" : "light", QString::fromLatin1(locale)));
                    }
                }
                if (withBills) {
                    for (const auto& b : BillDao().listByTime(AccountManager::instance().getLoginUserId(),
                                                             BookFilter(BookManager::instance().currentBook()),
                                                             DateFilter::create(2026, 3), nullptr))
                        BillDao().deleteById(b->id);
                }
            }
            if (loggedIn) AccountManager::instance().onLogout();
        }
    }
    S::load(AppLocale(QStringLiteral("en")));
}

}  // namespace

namespace {

// The home list against zelto-server: a bill recorded on another device
// reaches the list through the refresh (a forced sync).
class HomeListSyncTest : public synctest::SyncFixture {};

TEST_F(HomeListSyncTest, ARefreshPullsABillFromTheServerIntoTheList) {
    login(QStringLiteral("u1"));
    storeBills(QStringLiteral("u1"), 1, 4242);
    ASSERT_TRUE(run(dataSyncerV2().startPush()));
    // A second device: an empty database for the same user.
    resetSync();
    listenForSyncEvents();
    QFile::remove(_home.file(QStringLiteral("zeltoapp.db")));
    KV::removeUser(QStringLiteral("syncbook_times_v3"));
    login(QStringLiteral("u1"));
    dataSyncerV2().dataPuller().setFirstPullPause(0, 2);
    _nowMs += 60000;
    resetHomeProvidersForTests();
    QWidget window;
    window.resize(420, 800);
    auto* list = new MainBillListForMobile(&window);
    list->resize(420, 800);
    window.show();
    for (int i = 0; i < 100 && !list->loaded(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(list->loaded());
    // The start's own sync may already have brought it; a refresh surely does.
    QCoro::waitFor(list->refreshDataAndStartSync(true));
    for (int i = 0; i < 200 && list->monthData().isEmpty(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    ASSERT_FALSE(list->monthData().isEmpty());
    EXPECT_EQ(list->billList()->billModel()->rowOfBill(4242), 1);
    EXPECT_FALSE(requestsOf("syncv2/pull").empty());
    delete list;
}

}  // namespace

namespace {

// The weekly card of the phone home is built again while the home is
// covered by another page (the login page): a log-out and a log-in make
// its chart while it is hidden, at no width. Once the home shows again the
// window's own picture (what the screen shows, not a fresh rendering) has
// each bar where the chart has it, not heaped at the left edge.
TEST_F(HomePageViewsTest, TheWeeklyChartIsDrawnAcrossItsWidthAfterLoggingOutAndInUnderAnotherPage) {
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated);
        chart_support::setAnimationsEnabled(animated);
        openWindow(QSize(420, 800));
        login();
        storeMonth();
        // Wednesday the 18th, today.
        BillDao().insertOrReplace(bill(900, Bill::kTypeSpend, 44, homeDay(18, 8)));
        resetHomeProvidersForTests();
        pushHome();
        const auto settleAll = [this, animated] {
            for (int i = 0; i < 10; ++i) {
                delays.advance(0);
                flush();
                QTest::qWait(animated ? 40 : 5);
            }
        };
        settleAll();
        nav()->push(new QWidget);
        flush();
        AccountManager::instance().onLogout();
        settleAll();
        login();
        settleAll();
        // From here on: each change of the chart's plot area, and whether the
        // whole of its picture was painted again after the last one.
        auto* hidden = window->findChild<WeeklyEntryWidget*>();
        ASSERT_NE(hidden, nullptr);
        ASSERT_NE(hidden->chartWidget(), nullptr);
        BarChartView* made = hidden->chartWidget()->chart();
        struct PaintWatch : QObject {
            bool wholeSinceChange = false;
            int changes = 0;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::Paint) {
                    auto* widget = static_cast<QWidget*>(watched);
                    if (static_cast<QPaintEvent*>(event)->region().contains(widget->rect())) wholeSinceChange = true;
                }
                return false;
            }
        } watch;
        made->viewport()->installEventFilter(&watch);
        QObject::connect(made->chart(), &QChart::plotAreaChanged, &watch, [&watch] {
            ++watch.changes;
            watch.wholeSinceChange = false;
        });
        nav()->pop();
        settleAll();
        EXPECT_GT(watch.changes, 0);
        EXPECT_TRUE(watch.wholeSinceChange) << "the bars drawn for the old plot area stay on the screen";
        auto* card = window->findChild<WeeklyEntryWidget*>();
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(card->isVisible());
        ASSERT_NE(card->chartWidget(), nullptr);
        BarChartView* chart = card->chartWidget()->chart();
        ASSERT_GT(chart->width(), 300);
        const QImage screen = window->screen()->grabWindow(window->winId()).toImage();
        if (qEnvironmentVariableIsSet("ZELTO_SCREENSHOT_DIR"))
            screen.save(qEnvironmentVariable("ZELTO_SCREENSHOT_DIR") +
                        QStringLiteral("/home_weekly_after_relogin_%1.png").arg(animated ? "animated" : "still"));
        const QColor spend = chart->options().barColors.value(0);
        // Tuesday the 17th and Wednesday the 18th hold spending.
        for (const int day : {1, 2}) {
            const QRectF bar = chart->barRect(day, 0);
            ASSERT_GT(bar.height(), 2) << day;
            // Near the bar's foot: a toast may stand over the middle of the card.
            const QPoint at = chart->viewport()->mapTo(window.get(), QPointF(bar.center().x(), bar.bottom() - 2).toPoint());
            const QColor shown = screen.pixelColor(at * screen.devicePixelRatio());
            EXPECT_LT(std::abs(shown.red() - spend.red()) + std::abs(shown.green() - spend.green()) +
                          std::abs(shown.blue() - spend.blue()), 60)
                << "day " << day << " at " << at.x() << "," << at.y() << " shows " << shown.name().toStdString();
        }
        waitSyncIdle();
        AccountManager::instance().onLogout();
        nav()->pop();
        flush();
    }
}

}  // namespace
