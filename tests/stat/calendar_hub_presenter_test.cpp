// The calendar's presenter and rules: month and day loads on a real
// database file, the grid's rows and places, the week start, the first
// selected day and the lunar day names from ICU.
#include "stat/calendar_hub_presenter_impl.h"

#include <gtest/gtest.h>

#include "account/account_manager.h"
#include "bean/billlist/abs_bill_group.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "database/bill_dao.h"
#include "database/db_test_support.h"
#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/device_utils.h"

namespace {

// Records what the presenter hands to its view. Both callbacks write dayBills, so it holds the
// bills of whichever came last, while months and days grow by one entry per call and serve to
// count the calls.
class CalendarHubRecorder : public CalenderHubView {
public:
    void onGetData(int year, int month, const CalendarMonthData& data, const std::optional<QList<Bill>>& bills) override {
        months.append({year, month});
        last = data;
        dayBills = bills;
    }
    void onGetBillsOfDay(int, int, int day, const QList<Bill>& bills) override {
        days.append(day);
        dayBills = bills;
    }
    QList<std::pair<int, int>> months;
    QList<int> days;
    CalendarMonthData last;
    // No value means the month load passed no day bills at all, which is different from a list
    // that is empty.
    std::optional<QList<Bill>> dayBills;
};

class CalendarHubPresenterTest : public dbtest::DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        KV::resetForTests();
        UserApiConfigs::resetForTests();
        AccountManager::resetForTests();
        BookManager::resetForTests();
        KV::init();
        // The lunar day names belong to the Chinese interface.
        DeviceUtils::setAppLocaleSource([] { return AppLocale(QStringLiteral("zh"), QStringLiteral("CN")); });
    }
    // Undoes SetUp in reverse, and the database fixture goes last. The locale source is cleared as
    // well, because it is global and one test replaces it with English.
    void TearDown() override {
        DeviceUtils::setAppLocaleSource({});
        BookManager::resetForTests();
        AccountManager::resetForTests();
        UserApiConfigs::resetForTests();
        KV::resetForTests();
        DbFixture::TearDown();
    }
    // A synced bill in the local default book (-1) without a category. The time is stored in
    // seconds, worked out in the fixture's time zone.
    static Bill bill(qint64 id, int type, double money, const QDateTime& time) {
        Bill b;
        b.id = id;
        b.type = type;
        b.money = money;
        b.time = time.toSecsSinceEpoch();
        b.bookId = -1;
        b.cateid = 0;
        b.status = Bill::kStatusSynced;
        return b;
    }
    // As a member it is in force before SetUp runs and until after TearDown, so the dates built in
    // a test and those the presenter works out use the same zone.
    ScopedTimeZone _tz{"Europe/Berlin"};
};

TEST_F(CalendarHubPresenterTest, MonthAndDayLoads) {
    // Bill 4 lies at 00:30 on 1 April in Berlin, which is 22:30 UTC on 31 March. Month limits
    // taken in UTC would count its 99 into March.
    BillDao::List rows;
    for (const Bill& b : {bill(1, Bill::kTypeSpend, 12.5, QDateTime(QDate(2024, 3, 31), QTime(9, 0))),
                          bill(2, Bill::kTypeIncome, 100, QDateTime(QDate(2024, 3, 31), QTime(20, 0))),
                          bill(3, Bill::kTypeSpend, 7, QDateTime(QDate(2024, 3, 5), QTime(12, 0))),
                          bill(4, Bill::kTypeSpend, 99, QDateTime(QDate(2024, 4, 1), QTime(0, 30)))})
        rows.append(std::make_shared<Bill>(b));
    BillDao().saveAll(rows);

    CalendarHubRecorder view;
    CalendarHubPresenterImpl presenter(&view);
    presenter.loadMonthData(2024, 3, 31);
    ASSERT_EQ(view.months.size(), 1);
    EXPECT_EQ(view.last.dayGroups.keys(), (QList<int>{5, 31}));
    EXPECT_EQ(view.last.dayGroups.value(31)->statSet.totalSpend(), 12.5);
    EXPECT_EQ(view.last.dayGroups.value(31)->statSet.totalIncome(), 100);
    // Days 31 and 5 together: 12.5 + 7 = 19.5.
    EXPECT_EQ(view.last.total.totalSpend(), 19.5);
    EXPECT_EQ(view.last.lunarNames.size(), 31);
    ASSERT_TRUE(view.dayBills);
    EXPECT_EQ(view.dayBills->size(), 2);
    EXPECT_EQ(view.dayBills->first().id, 2);  // newest first

    presenter.loadBillsByDay(2024, 3, 5);
    EXPECT_EQ(view.days, QList<int>{5});
    ASSERT_EQ(view.dayBills->size(), 1);

    // A month without bills: no day bills, the lunar names still.
    presenter.loadMonthData(2024, 2, 10);
    EXPECT_TRUE(view.last.dayGroups.isEmpty());
    EXPECT_FALSE(view.dayBills);
    EXPECT_EQ(view.last.lunarNames.value(10), QStringLiteral("初一"));
    EXPECT_EQ(view.last.lunarNames.value(24), QStringLiteral("十五"));
    // Another interface language shows none.
    DeviceUtils::setAppLocaleSource([] { return AppLocale(QStringLiteral("en")); });
    presenter.loadMonthData(2024, 2, 10);
    EXPECT_TRUE(view.last.lunarNames.isEmpty());

    // Nothing reaches a detached view.
    presenter.detachView();
    presenter.loadMonthData(2024, 3, 1);
    // March and twice February make three; the load after detachView must not add a fourth.
    EXPECT_EQ(view.months.size(), 3);
}

TEST_F(CalendarHubPresenterTest, LunarDayNamesFromIcu) {
    IcuLunarCalendar lunar;
    // Covers the first and the fifteenth day, two different new years, and a 30th, which only the
    // longer lunar months have.
    const struct {
        QDate date;
        const char16_t* name;
    } cases[] = {{QDate(2024, 2, 10), u"初一"}, {QDate(2024, 2, 24), u"十五"}, {QDate(2024, 3, 10), u"初一"},
                 {QDate(2023, 1, 22), u"初一"}, {QDate(2024, 2, 9), u"三十"}};
    for (const auto& c : cases)
        EXPECT_EQ(ILunarCalendar::dayName(lunar.lunarDay(c.date)), QString::fromUtf16(c.name)) << c.date.toString().toStdString();
    // Day names exist for 1 to 30; a number on either side gives an empty string.
    EXPECT_EQ(ILunarCalendar::dayName(0), QString());
    EXPECT_EQ(ILunarCalendar::dayName(31), QString());
}

TEST_F(CalendarHubPresenterTest, GridRowsAndPlaces) {
    // Month and day are not padded with zeros, so a lookup has to build its key the same way.
    EXPECT_EQ(calendar_hub::getSchemaKey(2024, 3, 5), QStringLiteral("2024-3-5"));
    // March 2024 begins on a Friday.
    EXPECT_EQ(calendar_hub::getMaxRowsInCalendar(2024, 3, 7), 6);
    // With Sunday first, Friday the 1st leaves 5 blank places: 5 + 31 = 36 needs 6 rows. With
    // Monday first there are 4: 4 + 31 = 35 fills exactly 5. February 2021 begins on a Monday and
    // its 28 days fill 4.
    EXPECT_EQ(calendar_hub::getMaxRowsInCalendar(2024, 3, 1), 5);
    EXPECT_EQ(calendar_hub::getMaxRowsInCalendar(2021, 2, 1), 4);
    const auto first = calendar_hub::getPosInCalendar(QDate(2024, 3, 1), 7);
    EXPECT_EQ(first.row, 0);
    EXPECT_EQ(first.column, 5);
    // The 31st is place 4 + 30 = 34 counted from 0, which gives row 34 / 7 = 4 and column 34 % 7 =
    // 6.
    const auto last = calendar_hub::getPosInCalendar(QDate(2024, 3, 31), 1);
    EXPECT_EQ(last.row, 4);
    EXPECT_EQ(last.column, 6);
    const auto saturday = calendar_hub::getPosInCalendar(QDate(2024, 3, 2), 6);
    EXPECT_EQ(saturday.column, 0);
}

TEST_F(CalendarHubPresenterTest, StartDayAndMonthSteps) {
    const QDateTime march31(QDate(2024, 3, 31), QTime(10, 20, 30));
    // February 2024 has no 31st, so the day falls back to the 1st and not to the 29th; the time of
    // day is kept.
    EXPECT_EQ(calendar_hub::startDay(2024, 2, march31), QDateTime(QDate(2024, 2, 1), QTime(10, 20, 30)));
    const QDateTime march15(QDate(2024, 3, 15), QTime(8, 0));
    EXPECT_EQ(calendar_hub::startDay(2024, 2, march15), QDateTime(QDate(2024, 2, 15), QTime(8, 0)));
    // Year and month 0 mean that nothing was chosen, and the given time comes back unchanged.
    EXPECT_EQ(calendar_hub::startDay(0, 0, march15), march15);
    const QDateTime jan31(QDate(2024, 1, 31), QTime(9, 0));
    EXPECT_EQ(calendar_hub::changeMonth(jan31, 2024, 2, jan31).date(), QDate(2024, 2, 1));
}

TEST_F(CalendarHubPresenterTest, WeekStartIsStoredLocallyWhenLoggedOut) {
    EXPECT_EQ(calendar_hub::readWeekStart(), 1);
    // Ends with 1 after 6 and 7, so the default value must also replace a stored one.
    for (int start : {6, 7, 1}) {
        calendar_hub::saveWeekStart(start);
        EXPECT_EQ(calendar_hub::readWeekStart(), start);
    }
    EXPECT_EQ(calendar_hub::weekStartValue(6), QStringLiteral("sat"));
    EXPECT_EQ(calendar_hub::weekStartValue(7), QStringLiteral("sun"));
    EXPECT_EQ(calendar_hub::weekStartValue(1), QStringLiteral("mon"));
}

}  // namespace
