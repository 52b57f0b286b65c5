// The weekly card's data: stored codes per book, week ranges by week start
// and across a clock change, chart rows, and bill events on a loaded week.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <qcoro/qcorotask.h>

#include "bean/bill.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "home/weekly_entry_helper.h"
#include "core/kv/kv.h"
#include "database/bill_dao.h"
#include "support/test_home.h"
#include "utils/clock.h"
#include "utils/session_test_support.h"

namespace {

// Places bills at chosen local times and checks how a display code becomes a range of days, how
// bills become seven chart rows, and how a loaded week reacts to later bill events. The fixture
// fixes the clock at noon on 19 June 2024, the zone to Shanghai and the user to "u1". Times are
// built in whatever zone is set at the moment of the call, so a test that changes the zone must do
// so before it sets the day or makes bills. Settings, books and the database are shared by the
// process and are reset around every test.
qint64 weLocal(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)).toSecsSinceEpoch(); }

// Type 0 counts as spending and type 1 as income in the charts below. Book -1 is the one the
// loading test asks for.
Bill weBill(qint64 id, int type, double money, qint64 time, qint64 book = -1) {
    Bill b;
    b.id = id;
    b.userid = QStringLiteral("u1");
    b.type = type;
    b.money = money;
    b.time = time;
    b.bookId = book;
    b.status = Bill::kStatusSynced;
    return b;
}

class WeeklyEntryHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        DBProvider::db().close();
        KV::resetForTests();
        KV::init();
        session.userId = QStringLiteral("u1");
        // The source reads the session at each call and holds a pointer to this fixture, so
        // TearDown has to clear it.
        KV::setLoginUserIdSource([this] { return session.userId; });
        UserApiConfigs::resetForTests();
        BookManager::resetForTests();
        setToday(2024, 6, 19);  // a Wednesday
    }
    void TearDown() override {
        // The clock function reads _now from this fixture and must be gone before the fixture is.
        zelto::clock::setForTests({});
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        DBProvider::db().close();
        KV::setLoginUserIdSource({});
        KV::resetForTests();
    }
    void setToday(int y, int m, int d, int h = 12) {
        _now = weLocal(y, m, d, h) * 1000;
        zelto::clock::setForTests([this] { return _now; });
    }
    // Days are numbered from Monday as 1, so 7 is Sunday and 6 is Saturday; every other number is
    // stored as Monday.
    static void setWeekStart(int day) {
        const char* text = day == 7 ? "sun" : day == 6 ? "sat" : "mon";
        UserApiConfigs::saveConfigs(nlohmann::ordered_json{{"weekstart", text}});
        // The week start may already have been read and cached, and dropping the cache makes the
        // next read see the saved value.
        UserApiConfigs::resetUserCaches();
    }

    TestHome home;
    ScopedTimeZone zone{"Asia/Shanghai"};
    FakeLoginSession session;
    qint64 _now = 0;
};

// A book without a stored code, such as 8, reads as 1. A stored -1 comes back as it is, so it
// differs from having no setting.
TEST_F(WeeklyEntryHelperTest, CodesAreStoredPerBook) {
    EXPECT_EQ(WeeklyEntryHelper::showWeeklyEntry(-1), 1);
    WeeklyEntryHelper::setWeeklyEntry(-1, -1);
    WeeklyEntryHelper::setWeeklyEntry(7, 22);
    EXPECT_EQ(WeeklyEntryHelper::showWeeklyEntry(-1), -1);
    EXPECT_EQ(WeeklyEntryHelper::showWeeklyEntry(7), 22);
    EXPECT_EQ(WeeklyEntryHelper::showWeeklyEntry(8), 1);
    EXPECT_EQ(WeeklyEntryHelper::weeklyEntryKey(-1), QStringLiteral("main_week_entry_-1"));
}

TEST_F(WeeklyEntryHelperTest, WeekRangesByWeekStart) {
    struct Case {
        const char* name;
        QDate today;
        int weekStart;
        int code;
        QDate first;
    } const cases[] = {
        {"Monday start on a Wednesday", {2024, 6, 19}, 1, 1, {2024, 6, 17}},
        {"Sunday start on a Sunday", {2024, 6, 23}, 7, 12, {2024, 6, 23}},
        {"Saturday start on a Friday", {2024, 6, 21}, 6, 13, {2024, 6, 15}},
        {"last 7 days", {2024, 6, 19}, 1, 2, {2024, 6, 13}},
        {"last 7 days, balance", {2024, 6, 19}, 7, 23, {2024, 6, 13}},
    };
    for (const Case& c : cases) {
        setToday(c.today.year(), c.today.month(), c.today.day());
        setWeekStart(c.weekStart);
        const auto [start, end] = WeeklyEntryHelper::getWeeklyDateRange(c.code);
        EXPECT_EQ(start, QDateTime(c.first, QTime(0, 0))) << c.name;
        EXPECT_EQ(end, QDateTime(c.first.addDays(6), QTime(23, 59, 59))) << c.name;
    }
    // Code 14 has no range of its own, which shows as a start equal to the end.
    const auto [a, b] = WeeklyEntryHelper::getWeeklyDateRange(14);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(WeeklyEntryHelper::weekDays(-1).isEmpty());
}

TEST_F(WeeklyEntryHelperTest, AWeekAcrossAClockChangeHasSevenDays) {
    // Replaces the fixture's Shanghai zone until the test ends, and comes first so that setToday
    // means noon in Berlin.
    ScopedTimeZone berlin("Europe/Berlin");
    setToday(2024, 3, 31);  // clocks go forward this Sunday
    setWeekStart(1);
    const QList<QDate> days = WeeklyEntryHelper::weekDays(1);
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(days.first(), QDate(2024, 3, 25));
    EXPECT_EQ(days.last(), QDate(2024, 3, 31));
    const auto [start, end] = WeeklyEntryHelper::getWeeklyDateRange(1);
    // The week loses one hour and ends one second before midnight: 604800 - 3600 - 1 = 601199
    // seconds. Seven fixed days of 86400 seconds would run past Sunday.
    EXPECT_EQ(end.toSecsSinceEpoch() - start.toSecsSinceEpoch(), 7 * 86400 - 3600 - 1);
    // A bill late on the last day is in the week and on its own bar.
    WeeklyEntryData data;
    data.refresh(1, {weBill(1, 0, 5, weLocal(2024, 3, 31, 23)), weBill(2, 0, 7, weLocal(2024, 3, 25, 0))});
    ASSERT_EQ(data.chartData.size(), 7);
    EXPECT_EQ(data.chartData.at(6).value("value").toDouble(), 5);
    EXPECT_EQ(data.chartData.at(0).value("value").toDouble(), 7);
    // The row's day is the weekday number, 7 for Sunday, while its place in the list is 6.
    EXPECT_EQ(data.chartData.at(6).value("day").toInt(), 7);
}

// Monday the 17th has 30 spent and 50 earned, so its balance is 20; Wednesday the 19th has 10 and
// 4, which gives -6. Code 2 covers 13 to 19 June, so its rows start on a Thursday and the same two
// days move to places 4 and 6.
TEST_F(WeeklyEntryHelperTest, ChartRowsByCode) {
    setWeekStart(1);
    const QList<Bill> bills{weBill(1, 0, 30, weLocal(2024, 6, 17)), weBill(2, 1, 50, weLocal(2024, 6, 17, 13)),
                            weBill(3, 0, 10, weLocal(2024, 6, 19)), weBill(4, 1, 4, weLocal(2024, 6, 19, 9))};
    struct Case {
        int code;
        QString type;
        QList<double> values;
        QList<int> days;
    } const cases[] = {
        {1, "spend", {30, 0, 10, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7}},
        {12, "income", {50, 0, 4, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7}},
        {13, "balance", {20, 0, -6, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7}},
        {2, "spend", {0, 0, 0, 0, 30, 0, 10}, {4, 5, 6, 7, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        WeeklyEntryData data;
        data.refresh(c.code, bills);
        QList<double> values;
        QList<int> days;
        for (const QVariantMap& row : data.chartData) {
            EXPECT_EQ(row.value("type").toString(), c.type) << c.code;
            // The size is read before this row's value is added, so it equals the row's expected
            // place from 0 to 6.
            EXPECT_EQ(row.value("index").toInt(), values.size()) << c.code;
            values << row.value("value").toDouble();
            days << row.value("day").toInt();
        }
        EXPECT_EQ(values, c.values) << c.code;
        EXPECT_EQ(days, c.days) << c.code;
    }
    WeeklyEntryData other;
    other.refresh(14, bills);
    EXPECT_TRUE(other.chartData.isEmpty());
    EXPECT_FALSE(WeeklyEntryHelper::totalOf(other));
}

// Only bill 1 is loaded: bill 2 lies in the week before and bill 3 belongs to book 7.
TEST_F(WeeklyEntryHelperTest, LoadAndBillEvents) {
    setWeekStart(1);
    BillDao::List saved;
    for (const Bill& b : {weBill(1, 0, 30, weLocal(2024, 6, 17)), weBill(2, 0, 99, weLocal(2024, 6, 10)),
                          weBill(3, 0, 40, weLocal(2024, 6, 18), 7)})
        saved.append(std::make_shared<Bill>(b));
    BillDao().saveAll(saved);
    EXPECT_FALSE(QCoro::waitFor(WeeklyEntryHelper::loadData(-1, -1)));
    std::optional<WeeklyEntryData> loaded = QCoro::waitFor(WeeklyEntryHelper::loadData(1, -1));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->dayList->billCount(), 1);
    EXPECT_EQ(WeeklyEntryHelper::totalOf(*loaded), 30);

    struct Event {
        const char* name;
        char kind;  // a add, u update, r remove
        Bill bill;
        bool touched;
    } const events[] = {
        {"a bill of another book", 'a', weBill(10, 0, 5, weLocal(2024, 6, 18), 7), false},
        {"a bill outside the week", 'a', weBill(11, 0, 5, weLocal(2024, 6, 10)), false},
        {"a bill inside the week", 'a', weBill(12, 0, 5, weLocal(2024, 6, 18)), true},
        {"an edit moving a bill into the week", 'u', weBill(2, 0, 99, weLocal(2024, 6, 20)), true},
        {"an edit of a bill outside the week", 'u', weBill(13, 0, 1, weLocal(2024, 5, 1)), false},
        {"an edit moving a bill out of the week", 'u', weBill(1, 0, 30, weLocal(2024, 6, 1)), true},
        {"an edit in another book", 'u', weBill(1, 0, 30, weLocal(2024, 6, 17), 7), false},
        {"deleting a bill of the week", 'r', weBill(12, 0, 5, weLocal(2024, 6, 18)), true},
        {"deleting a bill not in it", 'r', weBill(42, 0, 5, weLocal(2024, 6, 18)), false},
    };
    for (const Event& e : events) {
        bool touched = false;
        if (e.kind == 'a') touched = loaded->add(e.bill);
        else if (e.kind == 'u') touched = loaded->update(e.bill);
        else touched = loaded->remove(e.bill);
        EXPECT_EQ(touched, e.touched) << e.name;
    }
}

}  // namespace
