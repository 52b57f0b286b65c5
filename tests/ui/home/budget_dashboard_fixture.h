/*
 * Supplies budget tests with sample rows for user u1 on book -1 and an app state that is the same
 * at each start. The free builders only make values in memory. The save helpers write them through
 * the DAOs, while publishHome hands bills straight to the home data provider without touching the
 * database. pushHost then puts a widget on the window and lets its first load run, so data is
 * normally saved before it is called. The state reset here is process-wide, which is why TearDown
 * undoes what SetUp installs.
 */
#pragma once

// The shell in English with its own home, database and preference store, a
// logged-in user on book -1, the clock at noon on 21 June 2024 in Shanghai,
// charts without animation, and every home provider back at its start.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QVBoxLayout>
#include <memory>

#include "account/account_manager.h"
#include "bean/bill.h"
#include "bean/billlist/home_page_data_list.h"
#include "bean/book.h"
#include "bean/category.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/functions/toast_sink.h"
#include "home/home_budget_data_provider.h"
#include "home/home_budget_loader.h"
#include "home/home_data_provider.h"
#include "home/home_time_provider.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "core/server_host_config.h"
#include "currency/currency_helper.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/user_budget_dao.h"
#include "support/test_home.h"
#include "ui/base/shell_fixture.h"
#include "ui/chart/chart_support.h"
#include "utils/app_helper.h"
#include "utils/clock.h"
#include "utils/session_test_support.h"

// Takes the date and hour in the process's local time zone. The default of noon keeps a bill clear
// of both ends of its day.
inline qint64 bdLocalSecs(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)).toSecsSinceEpoch(); }

// A parent above 0 makes a second-level category: Snacks with parent 10 gets level 2, Food with
// the default -1 gets level 1.
inline Category bdCategory(qint64 id, const QString& name, int type = 0, qint64 parent = -1) {
    Category c(name, type);
    c.id = id;
    c.userid = QStringLiteral("u1");
    c.bookId = -1;
    c.parentId = parent;
    c.level = parent > 0 ? 2 : 1;
    return c;
}

// Carries both the category and its id, so the bill works from memory in publishHome as well as
// after saving.
inline Bill bdBill(qint64 id, int type, double money, const Category& category, qint64 timeSec) {
    Bill b;
    b.id = id;
    b.userid = QStringLiteral("u1");
    b.type = type;
    b.money = money;
    b.cateid = category.id;
    b.category = category;
    b.time = timeSec;
    b.bookId = -1;
    b.status = Bill::kStatusSynced;
    return b;
}

// The filter supplies both the period type and its details, so the two agree. A total budget
// passes nullopt as cateid.
inline UserBudget bdBudget(qint64 id, int flag, double limit, std::optional<qint64> cateid,
                           const DateFilter& filter = DateFilter::create(2024, 6)) {
    UserBudget b(-1, flag, limit, UserBudget::buildTypeByFilter(filter), UserBudget::buildTypeInfo(filter),
                 QStringLiteral("u1"), id);
    b.cateid = cateid;
    // The id doubles as the creation time, so budgets with rising ids are also in creation order.
    b.createtimeInSec = id;
    return b;
}

class BdToasts : public ToastSink {
public:
    void show(const ToastRequest& r) override { texts.append(r.text); }
    QStringList texts;
};

class BudgetDashboardFixture : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        DBProvider::db().close();
        KV::resetForTests();
        KV::init();
        // The account holder installs itself as the login session when first
        // asked (the dashboard's category stats ask it): made here, before
        // the fixture's session goes back in, it cannot log the user out
        // halfway through a test.
        AccountManager::resetForTests();
        AccountManager::instance();
        LoginSession::install(&session);
        session.userId = QStringLiteral("u1");
        // Reads the session at each call, so a later change of userId is seen. It captures this
        // fixture, so TearDown has to replace it.
        KV::setLoginUserIdSource([this] { return session.userId; });
        UserApiConfigs::resetForTests();
        CurrencyHelper::resetBaseCurrency();
        BookManager::resetForTests();
        // The clock wants milliseconds, hence the factor of 1000. On 21 June, 10 days of the month
        // remain counting today.
        zelto::clock::setForTests([] { return bdLocalSecs(2024, 6, 21) * 1000; });
        app_helper::resetForTests();
        // Nothing listens there: a server call fails at once.
        qputenv("ZELTO_API_HOST", "http://127.0.0.1:9/");
        ServerHostConfig::resetForTests();
        chart_support::setAnimationsEnabled(false);
        homeTimeProvider().set(DateFilter::create(2024, 6));
        homeDataProvider().resetForTests();
        homeBudgetDataProvider().resetForTests();
        homeBudgetEnableProvider().resetForTests();
        CategoryDao::List cates;
        for (const Category& c : categories()) cates.append(std::make_shared<Category>(c));
        CategoryDao().saveAll(cates);
        // Records June's refresh for this book as just done, under the loader's own key. Other
        // months and books have no such record.
        functions::recordExpire(HomeBudgetLoader::homeBudgetRefreshKey(DateFilter::create(2024, 6), Book(-1, QStringLiteral("u1"))));
    }
    // The base fixture winds down first, while the fake clock, user and stores are still in place.
    void TearDown() override {
        ShellFixture::TearDown();
        homeBudgetDataProvider().resetForTests();
        homeBudgetEnableProvider().resetForTests();
        homeDataProvider().resetForTests();
        homeTimeProvider().resetForTests();
        chart_support::setAnimationsEnabled(true);
        qunsetenv("ZELTO_API_HOST");
        ServerHostConfig::resetForTests();
        zelto::clock::setForTests({});
        app_helper::resetForTests();
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        CurrencyHelper::resetBaseCurrency();
        DBProvider::db().close();
        AccountManager::resetForTests();
        KV::setLoginUserIdSource({});
        KV::resetForTests();
    }

    static QList<Category> categories() {
        return {bdCategory(10, QStringLiteral("Food")), bdCategory(11, QStringLiteral("Snacks"), 0, 10),
                bdCategory(20, QStringLiteral("Travel")), bdCategory(30, QStringLiteral("Salary"), 1)};
    }
    // An id outside the list gives a nameless category of type 0.
    static Category cate(qint64 id) {
        for (const Category& c : categories())
            if (c.id == id) return c;
        return Category(QString(), 0);
    }
    // Tests may call this again to add budgets to those already saved.
    static void saveBudgets(const QList<UserBudget>& budgets) {
        UserBudgetDao::List list;
        for (const UserBudget& b : budgets) list.append(std::make_shared<UserBudget>(b));
        UserBudgetDao().saveAll(list);
    }
    static void saveBills(const QList<Bill>& bills) {
        BillDao::List list;
        for (const Bill& b : bills) list.append(std::make_shared<Bill>(b));
        BillDao().saveAll(list);
    }
    // Publishes the bills as the desktop home's list of the period.
    static void publishHome(const QList<Bill>& bills, const DateFilter& filter) {
        auto list = std::make_shared<HomePageDataList>(filter);
        list->refresh(bills, filter);
        homeDataProvider().set(list);
    }

    // A plain page of the given width holding the widget, pushed on the
    // window.
    template <typename W>
    W* pushHost(W* widget, int width, QWidget* page) {
        page->setFixedWidth(width);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(12, 12, 12, 12);
        // The layout makes the page the widget's parent, so grabTo on parentWidget() pictures the
        // whole host.
        column->addWidget(widget);
        column->addStretch();
        nav()->push(page);
        settle();
        return widget;
    }
    // Saves the widget's picture when ZELTO_SCREENSHOT_DIR is set.
    static void grabTo(QWidget* widget, const QString& name) {
        flush();
        // Drawn even when nothing is saved, so painting runs in every test that calls this.
        const QImage image = widget->grab().toImage();
        if (qEnvironmentVariableIsSet("ZELTO_SCREENSHOT_DIR"))
            image.save(qEnvironmentVariable("ZELTO_SCREENSHOT_DIR") + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Lets the entries run their first load.
    void settle() {
        // Work queued by one round gets its turn in the next. This is a short fixed wait, not a
        // sign that a background load has finished.
        for (int i = 0; i < 3; ++i) {
            flush();
            QTest::qWait(5);
        }
    }

    // Declared before the session and so destroyed after it; both are still alive during TearDown.
    TestHome home;
    FakeLoginSession session;
};
