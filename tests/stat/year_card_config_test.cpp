// The year card's figures: when the statistics offer it, the verdict, the
// tiles with their amounts, and the installment that can be the largest
// expense, computed from bills on a real SQLite file.
#include "stat/year_card_config.h"

#include <gtest/gtest.h>

#include "account/account_manager.h"
#include "bean/book.h"
#include "bean/installment.h"
#include "bean/user.h"
#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "stat/local_stat_helper.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/db_test_support.h"
#include "database/installment_dao.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/test_home.h"
#include "utils/clock.h"

namespace {

// One id for the login, the categories, the bills and the installments, so that everything saved
// belongs to the user whose card is built.
const QString kCardUser = QStringLiteral("u1");

// Seconds for a local time, noon unless given. It has to be called while the fixture's time zone
// is in force, or bills near midnight could fall on another day.
qint64 cardAt(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)).toSecsSinceEpoch(); }

class YearCardConfigTest : public dbtest::DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        zelto::intl::resetForTests();
        S::load(AppLocale(QStringLiteral("en")));
        KV::resetForTests();
        UserApiConfigs::resetForTests();
        AccountManager::resetForTests();
        KV::init();
        // Today is 28 December 2024, which fixes the number of days since the registration on 1
        // January.
        zelto::clock::setForTests([] { return QDateTime(QDate(2024, 12, 28), QTime(12, 0)).toMSecsSinceEpoch(); });
        User user;
        user.id = kCardUser;
        user.name = QStringLiteral("Me");
        user.time = cardAt(2024, 1, 1);
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("token")));
        CategoryDao::List cates;
        // Category 30 is the one income category, and 40 belongs to book 7, outside the filter
        // used for the card. The installment test needs that one to check that other books are
        // left out.
        for (const auto& [id, name, book] : {std::tuple{10, "Food", -1}, std::tuple{20, "Taxi", -1}, std::tuple{30, "Salary", -1},
                                             std::tuple{40, "Trip", 7}}) {
            Category c(QString::fromLatin1(name), id == 30 ? 1 : 0);
            c.id = id;
            c.userid = kCardUser;
            c.bookId = book;
            cates.append(std::make_shared<Category>(c));
        }
        CategoryDao().saveAll(cates);
    }
    void TearDown() override {
        zelto::clock::setForTests({});
        AccountManager::resetForTests();
        UserApiConfigs::resetForTests();
        KV::resetForTests();
        DbFixture::TearDown();
    }
    static Bill bill(qint64 id, int type, double money, qint64 time, qint64 cate) {
        Bill b;
        b.id = id;
        b.userid = kCardUser;
        b.type = type;
        b.money = money;
        b.time = time;
        b.bookId = -1;
        b.cateid = cate;
        b.status = Bill::kStatusSynced;
        return b;
    }
    // The DAO takes shared pointers, so each bill is copied into one; the cases keep their own
    // bills unchanged.
    static void save(const QList<Bill>& bills) {
        BillDao::List list;
        for (const Bill& b : bills) list.append(std::make_shared<Bill>(b));
        BillDao().saveAll(list);
    }
    // Prepares the input the card is loaded from: a whole year, book -1 and statistics computed
    // from the bills saved so far. Save the bills first, because later ones aren't in the result.
    static ShareCardParams params(int year) {
        const DateFilter date = DateFilter::newYearFilter(year);
        BookFilter books;
        books.addBook(Book(-1, kCardUser));
        ShareCardParams p;
        p.year = year;
        p.bookFilter = books;
        // The helper gets the addresses of the local filters, which live until the call is over.
        // The result is prepared while it can still be changed, and then moved into a shared
        // constant object.
        TimeRangeStatistics stats = LocalStatHelper().stat({&date, &books, nullptr, nullptr});
        stats.prepare();
        p.statistics = std::make_shared<const TimeRangeStatistics>(std::move(stats));
        return p;
    }
    // The book is set on the plan's category and nowhere else, so the category decides whether the
    // plan belongs to the shown books.
    static Installment plan(qint64 id, double principal, double fee, qint64 start, qint64 cate, qint64 book) {
        Installment p = Installment::newInstance();
        p.dataId = id;
        p.userid = kCardUser;
        p.startInSec = start;
        p.totalMoney = principal;
        p.totalFee = fee;
        InstallmentData data;
        data.cateid = cate;
        Category c(QStringLiteral("c"), 0);
        c.id = cate;
        c.bookId = book;
        data.category = c;
        p.data = data;
        return p;
    }
    // As a member, the zone is set before the setup runs and restored after the teardown, so each
    // date in a test is read in the same zone.
    ScopedTimeZone _tz{"Asia/Shanghai"};
};

TEST_F(YearCardConfigTest, EntryShowsAroundTheTurnOfTheYearForAWholeYear) {
    struct Case {
        QDate today;
        DateFilter filter;
        int year;
    };
    // A result of -1 means no entry. On 20 December it is too early, and from the 25th on the year
    // is offered. On 10 January 2025 the year 2024 still is, but 2025, which has just begun,
    // isn't. A single month, an empty filter and a year still to come are refused even inside the
    // period.
    const std::vector<Case> cases = {
        {QDate(2024, 12, 20), DateFilter::newYearFilter(2024), -1},
        {QDate(2024, 12, 25), DateFilter::newYearFilter(2024), 2024},
        {QDate(2024, 12, 31), DateFilter::newYearFilter(2023), 2023},
        {QDate(2025, 1, 10), DateFilter::newYearFilter(2024), 2024},
        {QDate(2025, 1, 10), DateFilter::newYearFilter(2025), -1},
        {QDate(2024, 12, 26), DateFilter::create(2024, 12), -1},
        {QDate(2024, 12, 26), DateFilter(), -1},
        {QDate(2024, 12, 26), DateFilter::newYearFilter(2025), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + " " + c.filter.getValue().toStdString());
        EXPECT_EQ(year_card::shareVisibleYear(c.filter, c.today), c.year);
    }
}

TEST_F(YearCardConfigTest, VerdictByTheYearsDifference) {
    struct Case {
        double income;
        double spend;
        QString title;
    };
    // The limit of 10,000 belongs to the outer verdicts on both sides: 40000 - 30000 reaches it
    // upwards and 30000 - 40000 downwards, while a loss of 5,000 stays in between.
    const std::vector<Case> cases = {
        {50000, 30000, QStringLiteral("Wealthy Year")},
        {40000, 30000, QStringLiteral("Wealthy Year")},  // exactly 10,000 more
        {30000, 40000, QStringLiteral("Struggling Year")},
        {30000, 35000, QStringLiteral("Stable Year")},
        {0, 0, QStringLiteral("Stable Year")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.income << " - " << c.spend);
        // The verdict depends on the two totals alone, so the config is filled by hand and no
        // bills are needed.
        YearCardConfig config;
        config.totalIncome = c.income;
        config.totalSpend = c.spend;
        EXPECT_EQ(config.getType().title, c.title);
        EXPECT_EQ(config.getItems().last().value, c.title);
    }
}

TEST_F(YearCardConfigTest, TilesFromTheYearsBills) {
    struct Case {
        const char* name;
        QList<Bill> bills;
        QStringList values;  // the tiles' values in order
    };
    // The order is total spending, total income, top and lowest category, largest and smallest
    // expense, bills, days and verdict. Without spending the two category tiles drop out, which
    // leaves seven values. Two bills at 12:00 and 18:00 on one date count as one day. Spending of
    // 1234567 + 12.5 is shortened to 1.2M, but exactly one million is still written in full.
    const std::vector<Case> cases = {
        {"one spending bill is both largest and smallest",
         {bill(1, Bill::kTypeSpend, 80, cardAt(2024, 3, 1), 10)},
         {"80.00", "0.00", "Food", "Food", "80.00", "80.00", "1 bills", "1days", "Stable Year"}},
        {"bills without spending have no largest or smallest",
         {bill(1, Bill::kTypeIncome, 500, cardAt(2024, 3, 1), 30), bill(2, Bill::kTypeIncome, 20, cardAt(2024, 3, 1, 18), 30)},
         {"0.00", "520.00", "0.00", "0.00", "2 bills", "1days", "Stable Year"}},
        {"millions compactly, the top and lowest category",
         {bill(1, Bill::kTypeSpend, 1234567, cardAt(2024, 3, 1), 10), bill(2, Bill::kTypeSpend, 12.5, cardAt(2024, 4, 1), 20),
          bill(3, Bill::kTypeIncome, 1000000, cardAt(2024, 5, 1), 30)},
         {"1.2M", "1000000.00", "Food", "Taxi", "1.2M", "12.50", "3 bills", "3days", "Struggling Year"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the ids from 1 up, and bills left from the case before would add to the
        // totals.
        BillDao().deleteAll();
        save(c.bills);
        const std::optional<YearCardConfig> config = year_card::loadConfig(params(2024));
        ASSERT_TRUE(config);
        QStringList values;
        for (const CardDataItem& item : config->getItems()) values << item.value;
        EXPECT_EQ(values, c.values);
    }
}

TEST_F(YearCardConfigTest, DataModeHidesTheTotalsAndRegistrationCounts) {
    save({bill(1, Bill::kTypeSpend, 80, cardAt(2024, 3, 1), 10)});
    std::optional<YearCardConfig> config = year_card::loadConfig(params(2024));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->registrationTime, cardAt(2024, 1, 1));
    // From 1 January to 28 December of a leap year is 362 days, or 363 with both ends counted; the
    // check accepts either.
    EXPECT_GE(config->dayCount, 362);
    EXPECT_EQ(config->getItems().first().label, S::current().total_spend());
    // The tiles are built on each call from the current mode, so changing it needs no new load.
    // Mode 2 leaves out the totals and starts with the top category, while mode 1 keeps all nine
    // tiles.
    config->dataMode = 2;
    EXPECT_EQ(config->getItems().first().label, S::current().share_card_max_category());
    config->dataMode = 1;
    EXPECT_EQ(config->getItems().size(), 9);
    // The bills and the statistics are still there, so the missing user alone is what makes the
    // result empty.
    AccountManager::resetForTests();
    EXPECT_FALSE(year_card::loadConfig(params(2024))) << "no card without a logged-in user";
}

TEST_F(YearCardConfigTest, AnInstallmentOfTheShownBooksCanBeTheLargestExpense) {
    save({bill(1, Bill::kTypeSpend, 300, cardAt(2024, 3, 1), 10)});
    struct Case {
        const char* name;
        Installment plan;
        double largest;
    };
    // Principal and fee count together: 4000 + 250.5 = 4250.5 beats the bill of 300, but 200 + 50
    // = 250 doesn't. The last two would win by far with 9000, so they show that the book and the
    // start date are checked before the amount.
    const std::vector<Case> cases = {
        {"principal and fee above every bill", plan(1, 4000, 250.5, cardAt(2024, 2, 1), 10, -1), 4250.5},
        {"below the largest bill", plan(1, 200, 50, cardAt(2024, 2, 1), 10, -1), 300},
        {"in a book outside the filter", plan(1, 9000, 0, cardAt(2024, 2, 1), 40, 7), 300},
        {"starting in another year", plan(1, 9000, 0, cardAt(2023, 12, 31), 10, -1), 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The plans share one id and are replaced for each case, while the bill of 300 stays as
        // the amount to beat.
        InstallmentDao().deleteAll();
        InstallmentDao().saveAll({std::make_shared<Installment>(c.plan)});
        const std::optional<YearCardConfig> config = year_card::loadConfig(params(2024));
        ASSERT_TRUE(config);
        EXPECT_DOUBLE_EQ(config->maxSpend, c.largest);
        // A plan can raise the largest expense but doesn't touch the smallest, not even the one of
        // 250 that is below the bill.
        EXPECT_DOUBLE_EQ(config->minSpend, 300);
    }
}

TEST_F(YearCardConfigTest, ThemesCycleAndSavedNamesCarryTheYear) {
    QStringList names;
    // There are five themes, so index 5 comes round to the first. Index -1 gives the last one,
    // which a plain remainder wouldn't do, because in C++ -1 % 5 is -1.
    for (int i = 0; i < 6; ++i) names << YearCardTheme::getTheme(i).name;
    EXPECT_EQ(names, (QStringList{"darkblue", "green", "ping", "wine", "red", "darkblue"}));
    EXPECT_EQ(YearCardTheme::getTheme(-1).name, QStringLiteral("red"));
    const YearCardTheme blue = YearCardTheme::getTheme(0);
    // Background and secondary text share one colour and differ in opacity, 48 against 150. The
    // green theme takes grey for its secondary text instead, and the red one has an opaque
    // background with a dark footer.
    EXPECT_EQ(blue.bgColor, QColor(0x2B, 0x71, 0xC2, 48));
    EXPECT_EQ(blue.secondaryTextColor, QColor(0x2B, 0x71, 0xC2, 150));
    const YearCardTheme green = YearCardTheme::getTheme(1);
    EXPECT_EQ(green.secondaryTextColor, QColor(0x55, 0x55, 0x55, 150));
    const YearCardTheme red = YearCardTheme::getTheme(4);
    EXPECT_EQ(red.bgColor, QColor(0xC2, 0x0C, 0x0C));
    EXPECT_EQ(red.footerBgColor, QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(year_card::getSavedFileName(2024), QStringLiteral("Zelto-ShareCard-2024.png"));
}

}  // namespace
