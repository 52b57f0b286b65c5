// The statistics engine on a real database file, in Europe/Berlin across
// both clock changes: series and averages, categories, special rows,
// members and currencies.
#include "stat/local_stat_helper.h"

#include <gtest/gtest.h>

#include "account/account_manager.h"
#include "bean/book.h"
#include "bean/user.h"
#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/db_test_support.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/clock.h"

namespace {

const QString kStatMe = QStringLiteral("u1");
const QString kStatOther = QStringLiteral("u2");
// An ordinary positive book id, in contrast to -1, the local default book that the helpers below
// use unless told otherwise.
constexpr qint64 kStatShared = 7;

// Noon by default keeps a bill well away from midnight, so an hour gained or lost by a clock
// change cannot move it to another day.
qint64 statAt(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)).toSecsSinceEpoch(); }

class LocalStatHelperTest : public dbtest::DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        zelto::intl::resetForTests();
        // Some tests compare titles such as "May", "Average" and "Fee", so the English texts have
        // to be loaded whatever ran before.
        S::load(AppLocale(QStringLiteral("en")));
        KV::resetForTests();
        UserApiConfigs::resetForTests();
        AccountManager::resetForTests();
        KV::init();
        User user;
        user.id = kStatMe;
        user.name = QStringLiteral("Me");
        user.time = 1600000000;
        // The bills and categories below are stored under this user's id, and its name is the one
        // the member statistics show for the user's own bills.
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("token")));
        // Fixes today at 10 June 2024; the average of the current month depends on it, as it
        // counts the days up to today.
        setToday(QDate(2024, 6, 10));
    }
    void TearDown() override {
        zelto::clock::setForTests({});
        AccountManager::resetForTests();
        UserApiConfigs::resetForTests();
        KV::resetForTests();
        DbFixture::TearDown();
    }

    // The time is captured by value, so the clock stands still until it is set again. It is 15:00,
    // later than the noon of statAt, so a bill made for today lies in the past.
    static void setToday(QDate day) {
        const qint64 ms = QDateTime(day, QTime(15, 0)).toMSecsSinceEpoch();
        zelto::clock::setForTests([ms] { return ms; });
    }

    static Bill bill(qint64 id, int type, double money, qint64 time, qint64 cate = 0, qint64 book = -1,
                     const QString& user = kStatMe) {
        Bill b;
        b.id = id;
        b.userid = user;
        b.type = type;
        b.money = money;
        b.time = time;
        b.bookId = book;
        b.cateid = cate;
        b.status = Bill::kStatusSynced;
        return b;
    }
    // The level follows from the parent: 2 with a positive parent id, otherwise 1. The parent need
    // not exist in the table, which is how the tests make sub-categories whose parent is missing.
    static Category category(qint64 id, int type, qint64 parent = -1) {
        Category c(QStringLiteral("cate%1").arg(id), type);
        c.id = id;
        c.userid = kStatMe;
        c.parentId = parent;
        c.level = parent > 0 ? 2 : 1;
        c.bookId = -1;
        return c;
    }
    // The DAO takes shared pointers, so each bill is copied; changing a bill after save has no
    // effect on the stored row.
    static void save(const QList<Bill>& bills) {
        BillDao::List list;
        for (const Bill& b : bills) list.append(std::make_shared<Bill>(b));
        BillDao().saveAll(list);
    }
    static void saveCategories(const QList<Category>& categories) {
        CategoryDao::List list;
        for (const Category& c : categories) list.append(std::make_shared<Category>(c));
        CategoryDao().saveAll(list);
    }

    // Runs the whole path, reading from the database and then computing, where processStat starts
    // from bills already in hand. An absent member or currency filter is passed as a null pointer,
    // meaning no restriction.
    static TimeRangeStatistics run(const DateFilter& date, QList<qint64> books = {-1},
                                   const std::optional<BookMemberFilter>& members = std::nullopt,
                                   const std::optional<QString>& currency = std::nullopt) {
        BookFilter bookFilter;
        for (qint64 id : books) bookFilter.addBook(Book(id, kStatMe));
        CurrencyFilter currencyFilter;
        if (currency) currencyFilter.currency = *currency;
        // The four pointers refer to locals and parameters of this function, which live until stat
        // has returned.
        return LocalStatHelper().stat(
            {&date, &bookFilter, members ? &*members : nullptr, currency ? &currencyFilter : nullptr});
    }

    // Without an end the filter gets only its first limit; such a range has no known length in
    // days.
    static DateFilter range(QDate start, std::optional<QDate> end) {
        DateFilter f;
        f.setTimeRangeFilter(start.startOfDay(), end ? std::optional<QDateTime>(end->startOfDay()) : std::nullopt);
        return f;
    }

    // A zone with clock changes: 31 March 2024 has 23 hours and 27 October 2024 has 25, so
    // dividing seconds by 86400 would miscount days.
    ScopedTimeZone _tz{"Europe/Berlin"};
};

struct StatSeriesCase {
    const char* name;
    DateFilter filter;
    QList<qint64> billTimes;
    // The series' entries (not the average): their kind and key.
    char kind;  // 'd' days, 'm' months, 'y' years, '-' none
    QList<qint64> keys;  // day of month, month or year, newest first
    // The number the total is divided by, and not the number of entries: a past month with bills
    // on three days still has 31.
    qint64 averageCount;  // 0: no average row
};

TEST_F(LocalStatHelperTest, SeriesAndAveragesFollowTheLocalCalendar) {
    // What the divisor counts depends on the series. Days count the calendar days of the period,
    // in the current month up to today or to the latest bill if that is later: 10 for bills on the
    // 2nd and 9th, 20 with one on the 20th. Months and years count only those with bills, so 2023
    // with bills in March and May is divided by 2, not by 12.
    const StatSeriesCase cases[] = {
        // March 2024 loses an hour on the 31st: still 31 days.
        {"a past month with the spring change", DateFilter::create(2024, 3),
         {statAt(2024, 3, 31, 9), statAt(2024, 3, 20), statAt(2024, 3, 5)}, 'd', {31, 20, 5}, 31},
        {"a past month with the autumn change", DateFilter::create(2024, 10),
         {statAt(2024, 10, 31), statAt(2024, 10, 27, 9), statAt(2024, 10, 1)}, 'd', {31, 27, 1}, 31},
        {"the current month counts up to today", DateFilter::create(2024, 6),
         {statAt(2024, 6, 9), statAt(2024, 6, 2)}, 'd', {9, 2}, 10},
        {"a later bill of this month counts up to its day", DateFilter::create(2024, 6),
         {statAt(2024, 6, 20), statAt(2024, 6, 2)}, 'd', {20, 2}, 20},
        {"one day only gives no series", DateFilter::create(2024, 3),
         {statAt(2024, 3, 5, 18), statAt(2024, 3, 5, 9)}, '-', {}, 0},
        {"a year by its months", DateFilter::newYearFilter(2023),
         {statAt(2023, 5, 3), statAt(2023, 5, 1), statAt(2023, 3, 8)}, 'm', {5, 3}, 2},
        {"365 days by day", range(QDate(2023, 1, 1), QDate(2023, 12, 31)),
         {statAt(2023, 12, 31), statAt(2023, 1, 1)}, 'd', {31, 1}, 365},
        {"366 days by year", range(QDate(2024, 1, 1), QDate(2024, 12, 31)),
         {statAt(2024, 5, 1), statAt(2024, 1, 1)}, 'y', {2024}, 1},
        {"all time by year", DateFilter(), {statAt(2024, 2, 1), statAt(2023, 7, 1)}, 'y', {2024, 2023}, 2},
        {"a range with one end gives no series", range(QDate(2024, 1, 1), std::nullopt),
         {statAt(2024, 5, 1), statAt(2024, 1, 1)}, '-', {}, 0},
    };
    // Runs on over all cases, so an id is not used twice even though the table is emptied each
    // time.
    qint64 nextId = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BillDao().deleteAll();
        QList<Bill> bills;
        // Each bill is 31, so a past month of 31 days with three bills has a whole average: 93 /
        // 31 = 3.
        for (qint64 t : c.billTimes) bills.append(bill(nextId++, Bill::kTypeSpend, 31, t, 100));
        saveCategories({category(100, 0)});
        save(bills);

        const TimeRangeStatistics stats = run(c.filter);
        EXPECT_EQ(stats.statSet.totalSpend(), 31.0 * c.billTimes.size());
        EXPECT_EQ(stats.bills.size(), c.billTimes.size());
        ASSERT_TRUE(stats.spendCateStats);
        ASSERT_EQ(stats.spendCateStats->size(), 1);
        // The series must be absent altogether, not merely empty; the totals checked above exist
        // all the same.
        if (c.kind == '-') {
            EXPECT_FALSE(stats.timeGroupStats) << stats.timeGroupStats->size();
            continue;
        }
        ASSERT_TRUE(stats.timeGroupStats);
        QList<qint64> keys;
        const TimeGroupStat* average = nullptr;
        for (const auto& entry : *stats.timeGroupStats) {
            if (entry->isAverage) {
                average = entry.get();
                continue;
            }
            if (c.kind == 'd') {
                // The cast tests the kind of the entry as well: a month or year entry in a series
                // by days gives a null pointer and ends the test.
                auto* day = dynamic_cast<const DayStat*>(entry.get());
                ASSERT_NE(day, nullptr);
                // The entry's time is turned back into a local date, so a day assigned by UTC
                // would show as the wrong number.
                keys.append(QDateTime::fromSecsSinceEpoch(day->time).date().day());
            } else if (c.kind == 'm') {
                auto* month = dynamic_cast<const MonthStat*>(entry.get());
                ASSERT_NE(month, nullptr);
                keys.append(month->month);
            } else {
                auto* year = dynamic_cast<const YearStat*>(entry.get());
                ASSERT_NE(year, nullptr);
                keys.append(year->year);
            }
        }
        EXPECT_EQ(keys, c.keys);
        ASSERT_NE(average, nullptr);
        // The average must come at the very end of the list, after all periods.
        EXPECT_EQ(average, stats.timeGroupStats->last().get());
        EXPECT_EQ(average->averageCount, c.averageCount);
        // The average is taken over averageCount. For the year by months it is 31 * 3 / 2 = 46.5,
        // two bills in May and one in March.
        EXPECT_DOUBLE_EQ(average->statSet.pureSpend, 31.0 * c.billTimes.size() / double(c.averageCount));
    }
}

TEST_F(LocalStatHelperTest, SeriesTitlesAndAverageLabel) {
    saveCategories({category(100, 0)});
    save({bill(1, Bill::kTypeSpend, 10, statAt(2023, 5, 3), 100), bill(2, Bill::kTypeSpend, 10, statAt(2023, 3, 3), 100)});
    const TimeRangeStatistics stats = run(DateFilter::newYearFilter(2023));
    ASSERT_TRUE(stats.timeGroupStats);
    // Two months with bills and the average row.
    ASSERT_EQ(stats.timeGroupStats->size(), 3);
    EXPECT_EQ(static_cast<const MonthStat&>(*stats.timeGroupStats->at(0)).label, QStringLiteral("May"));
    EXPECT_EQ(static_cast<const MonthStat&>(*stats.timeGroupStats->at(1)).label, QStringLiteral("Mar"));
    // In a series by months the average row is itself a MonthStat, which is what makes this
    // static_cast valid; its label takes the place of a month name.
    EXPECT_EQ(static_cast<const MonthStat&>(*stats.timeGroupStats->at(2)).label, QStringLiteral("Average"));
}

TEST_F(LocalStatHelperTest, CategoriesWithSubCategoriesAndMissingParents) {
    // 100 with its sub 101; 201 is a sub of 200, which the table lacks.
    saveCategories({category(100, 0), category(101, 0, 100), category(201, 0, 200), category(300, 1)});
    const qint64 t = statAt(2024, 3, 5);
    // All six bills have the same second. Bill 3 is still met before bills 2 and 1, which is why
    // the missing parent 200 leads the list until prepare() runs.
    save({bill(1, Bill::kTypeSpend, 10, t, 100), bill(2, Bill::kTypeSpend, 25, t, 101),
          bill(3, Bill::kTypeSpend, 7, t, 201), bill(4, Bill::kTypeIncome, 50, t, 300),
          bill(5, Bill::kTypeTransfer, 99, t), bill(6, Bill::kTypeCreditRepay, 40, t)});
    TimeRangeStatistics stats = run(DateFilter::create(2024, 3));
    ASSERT_TRUE(stats.spendCateStats);
    ASSERT_EQ(stats.spendCateStats->size(), 2);
    // Entries come in the order first met (the newest bill first).
    EXPECT_EQ(stats.spendCateStats->at(0).cateName->id, 200);
    // Puts the larger amount first, 35 before 7. The references taken below are valid because the
    // list is not changed again after this call.
    stats.prepare();
    const CategoryStat& food = stats.spendCateStats->at(0);
    EXPECT_EQ(food.cateName->id, 100);
    EXPECT_EQ(food.statSet.totalSpend(), 35);
    // The row's total of 35 includes the sub-category's 25; selfValue keeps the 10 booked directly
    // on the parent.
    EXPECT_EQ(food.selfValue, 10);
    ASSERT_TRUE(food.hasSubList());
    ASSERT_EQ(food.subList->size(), 1);
    EXPECT_EQ(food.subList->at(0).cateName->id, 101);
    EXPECT_EQ(food.subList->at(0).statSet.totalSpend(), 25);

    const CategoryStat& lost = stats.spendCateStats->at(1);
    EXPECT_EQ(lost.cateName->id, 200);
    // A parent missing from the table has no name, so its id serves as the title, and the 7 of its
    // sub-category is still counted.
    EXPECT_EQ(lost.title(), QStringLiteral("200"));
    EXPECT_EQ(lost.statSet.totalSpend(), 7);

    ASSERT_EQ(stats.incomeCateStats->size(), 1);
    EXPECT_EQ(stats.incomeCateStats->at(0).statSet.totalIncome(), 50);
    // Transfers and credit repayments have sums of their own and appear in neither category list,
    // which is why two spending rows and one income row are expected.
    EXPECT_EQ(stats.statSet.transfer, 99);
    EXPECT_EQ(stats.statSet.creditHuanKuan, 40);
}

TEST_F(LocalStatHelperTest, SpecialRowsForFeesReimbursementsAndRefunds) {
    saveCategories({category(100, 0), category(300, 1)});
    const qint64 t = statAt(2024, 3, 5);
    // The bill is 100. With 70 paid back the remaining 30 is spending; with 120 paid back the 20
    // too much is income. In both cases the bill's own category gets nothing.
    const struct {
        const char* name;
        double reimbursed;
        double categoryAmount;  // on the reimbursable bill's category
        qint64 specialId;
        double specialAmount;
    } cases[] = {
        {"reimbursed 70 of 100", 70, 0, LocalStatHelper::kBaoxiaoSpendId, 30},
        {"reimbursed 120 of 100", 120, 0, LocalStatHelper::kBaoxiaoIncomeId, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BillDao().deleteAll();
        Bill reimbursable = bill(1, Bill::kTypeBaoxiao, 100, t, 100);
        reimbursable.extra.emplace();
        // Maps the id of the bill that brought the money back, here 2, to its amount. The received
        // bill has to be stored too, with that id.
        reimbursable.extra->bxs = BillAmountMap{{2, c.reimbursed}};
        Bill received = bill(2, Bill::kTypeBaoxiaoed, c.reimbursed, t + 60);
        save({reimbursable, received});
        const TimeRangeStatistics stats = run(DateFilter::create(2024, 3));
        double onCategory = 0;
        // Stays 0 both when the category has no row and when its row is empty; either is accepted.
        for (const CategoryStat& s : *stats.spendCateStats)
            if (s.cateName->id == 100) onCategory = s.statSet.totalSpend();
        EXPECT_EQ(onCategory, c.categoryAmount);
        // Binds to one of two lists inside stats, without copying, so it is valid only as long as
        // stats is.
        const QList<CategoryStat>& list =
            c.specialId == LocalStatHelper::kBaoxiaoIncomeId ? *stats.incomeCateStats : *stats.spendCateStats;
        ASSERT_FALSE(list.isEmpty());
        // Nothing has been sorted here, since prepare() is not called: the special row stands
        // where the engine adds it, after the categories.
        const CategoryStat& special = list.last();
        EXPECT_EQ(special.cateName->id, c.specialId);
        EXPECT_TRUE(special.cateName->isSpecialType);
        // Held as plain spending in either list; shown by its value.
        EXPECT_EQ(special.statSet.pureSpend, c.specialAmount);
        EXPECT_EQ(special.getValue(), c.specialAmount);
    }

    // A transfer fee gives the "Fee" row; transfers make no category.
    BillDao().deleteAll();
    Bill moved = bill(3, Bill::kTypeTransfer, 500, t);
    moved.extra.emplace();
    moved.extra->transfee = 2.5;
    save({moved});
    const TimeRangeStatistics fees = run(DateFilter::create(2024, 3));
    // The 500 moved appears in no row; the fee of 2.5 is the only spending.
    ASSERT_EQ(fees.spendCateStats->size(), 1);
    EXPECT_EQ(fees.spendCateStats->at(0).cateName->id, LocalStatHelper::kFeeId);
    EXPECT_EQ(fees.spendCateStats->at(0).title(), QStringLiteral("Fee"));
    EXPECT_EQ(fees.spendCateStats->at(0).cateName->icon, QStringLiteral("assets/icons/cate_special_fee.png"));
    EXPECT_EQ(fees.spendCateStats->at(0).statSet.pureSpend, 2.5);
}

// Spending and income that no category row holds (the interest of a debt
// or loan, a bill without a category or with one the tree cannot place)
// get rows of their own, so the rows add up to the totals and their shares
// to the whole.
TEST_F(LocalStatHelperTest, WhatNoCategoryHoldsHasItsOwnRowsAndTheRowsMakeTheTotals) {
    // 101 is a sub-category of 100; 500 is a sub-category without a parent id.
    Category orphan = category(500, 0);
    // The helper gave it level 1. Level 2 without a parent id makes a sub-category for which no
    // row can be found, so its bill belongs with the uncategorised ones.
    orphan.level = 2;
    saveCategories({category(100, 0), category(101, 0, 100), orphan, category(300, 1)});
    const qint64 t = statAt(2024, 12, 5);
    // Spending: 120 + 87.75 = 207.75 on category 100, 30 of interest, and 4.5 + 0.5 = 5 without a
    // place, together 242.75. Income: 1000 + 12 + 8 = 1020. Category ids -1 and 0 both count as
    // none.
    save({bill(1, Bill::kTypeSpend, 120, t, 100), bill(2, Bill::kTypeSpend, 87.75, t + 1, 101),
          bill(3, Bill::kTypeInterestPaid, 30, t + 2, -1), bill(4, Bill::kTypeSpend, 4.5, t + 3, -1),
          bill(5, Bill::kTypeSpend, 0.5, t + 4, 500), bill(6, Bill::kTypeIncome, 1000, t + 5, 300),
          bill(7, Bill::kTypeInterestReceived, 12, t + 6, -1), bill(8, Bill::kTypeIncome, 8, t + 7, 0)});
    TimeRangeStatistics stats = run(DateFilter::create(2024, 12));
    stats.prepare();
    EXPECT_DOUBLE_EQ(stats.statSet.totalSpend(), 242.75);
    EXPECT_DOUBLE_EQ(stats.statSet.totalIncome(), 1020);
    const struct {
        const char* name;
        // A reference into stats, so the table sees the lists as prepare() left them and must not
        // outlive them.
        const QList<CategoryStat>& rows;
        double total;
        QList<std::pair<qint64, double>> expected;  // id and value, in the shown order
    } lists[] = {
        {"spending", *stats.spendCateStats, stats.statSet.totalSpend(),
         {{100, 207.75}, {LocalStatHelper::kInterestSpendId, 30}, {LocalStatHelper::kUncategorisedSpendId, 5}}},
        {"income", *stats.incomeCateStats, stats.statSet.totalIncome(),
         {{300, 1000}, {LocalStatHelper::kInterestIncomeId, 12}, {LocalStatHelper::kUncategorisedIncomeId, 8}}},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.name);
        QList<std::pair<qint64, double>> shown;
        double sum = 0;
        for (const CategoryStat& row : list.rows) {
            // An entry without an id would show as 0 and so differ from the expected list.
            shown.append({row.cateName->id.value_or(0), row.getValue()});
            sum += row.getValue();
        }
        EXPECT_EQ(shown, list.expected);
        // The shares shown to the user are parts of the total, so a row left out, or an amount in
        // two rows, would make them miss the whole.
        EXPECT_DOUBLE_EQ(sum, list.total);
    }
    const CategoryStat& interest = stats.spendCateStats->at(1);
    EXPECT_TRUE(interest.cateName->isSpecialType);
    EXPECT_EQ(interest.title(), QStringLiteral("Debt - Interest Expense"));
    EXPECT_EQ(stats.spendCateStats->at(2).title(), QStringLiteral("Uncategorized"));
    EXPECT_EQ(stats.incomeCateStats->at(1).title(), QStringLiteral("Debt - Interest Income"));
}

TEST_F(LocalStatHelperTest, APartlyReimbursedBillIsCountedOnceInTheSpendingRows) {
    // Transport: 80 spent, and 300 reimbursable of which 100 came back.
    saveCategories({category(100, 0)});
    const qint64 t = statAt(2024, 3, 5);
    Bill spent = bill(1, Bill::kTypeSpend, 80, t, 100);
    Bill reimbursable = bill(2, Bill::kTypeBaoxiao, 300, t + 10, 100);
    reimbursable.extra.emplace();
    reimbursable.extra->bxs = BillAmountMap{{3, 100}};
    Bill received = bill(3, Bill::kTypeBaoxiaoed, 100, t + 60);
    save({spent, reimbursable, received});
    const TimeRangeStatistics stats = run(DateFilter::create(2024, 3));
    // 80 + 300 - 100 = 280: what came back lowers the spending.
    EXPECT_EQ(stats.statSet.totalSpend(), 280);
    double rows = 0, transport = 0, reimb = 0;
    for (const CategoryStat& row : *stats.spendCateStats) {
        rows += row.getValue();
        if (row.cateName->id == 100) transport = row.getValue();
        if (row.cateName->id == LocalStatHelper::kBaoxiaoSpendId) reimb = row.getValue();
    }
    EXPECT_EQ(transport, 80);
    EXPECT_EQ(reimb, 200);
    // 80 + 200 = 280. Were the open 200 also counted on the bill's own category, the rows would
    // add up to 480.
    EXPECT_EQ(rows, stats.statSet.totalSpend());
}

TEST_F(LocalStatHelperTest, MembersAndCurrencies) {
    saveCategories({category(100, 0)});
    const qint64 t = statAt(2024, 3, 5);
    // Takes the bill by value and returns the changed copy. The bill's money becomes the amount in
    // the foreign currency, and base is what it is worth in CNY, the figure that counts when no
    // currency is chosen.
    const auto inCurrency = [](Bill b, const QString& symbol, double base) {
        b.extra.emplace();
        b.extra->curr.emplace();
        b.extra->curr->srcSymbol = symbol;
        b.extra->curr->srcValue = b.money;
        b.extra->curr->baseSymbol = QStringLiteral("CNY");
        b.extra->curr->baseValue = base;
        return b;
    };
    Bill mine = bill(1, Bill::kTypeSpend, 10, t, 100, kStatShared, kStatMe);
    Bill theirs = inCurrency(bill(2, Bill::kTypeSpend, 20, t + 10, 100, kStatShared, kStatOther), QStringLiteral("USD"), 140);
    theirs.userName = QStringLiteral("Ann");
    Bill nameless = bill(3, Bill::kTypeSpend, 5, t + 20, 100, kStatShared, QStringLiteral("u3"));
    Bill mineUsd = inCurrency(bill(4, Bill::kTypeSpend, 3, t + 30, 100, kStatShared, kStatMe), QStringLiteral("USD"), 21);
    save({mine, theirs, nameless, mineUsd});

    const TimeRangeStatistics all = run(DateFilter::create(2024, 3), {kStatShared});
    ASSERT_TRUE(all.memberStats);
    QMap<QString, QString> names;
    // Three sources for a name: the user's own comes from the account, another member's from the
    // bill, and a member whose bills carry no name appears as "None".
    for (const MemberStat& m : *all.memberStats) names.insert(m.userid, m.userName);
    EXPECT_EQ(names.value(kStatMe), QStringLiteral("Me"));
    EXPECT_EQ(names.value(kStatOther), QStringLiteral("Ann"));
    EXPECT_EQ(names.value(QStringLiteral("u3")), QStringLiteral("None"));
    // In the order first met, newest bill first.
    EXPECT_EQ(all.allCurrencies, (QStringList{QStringLiteral("USD"), QStringLiteral("CNY")}));
    // Foreign bills enter with their base value: 10 + 140 + 5 + 21 = 176.
    EXPECT_EQ(all.statSet.totalSpend(), 10 + 140 + 5 + 21);

    // USD only: the USD bills in their own amounts; every currency offered.
    const TimeRangeStatistics usd = run(DateFilter::create(2024, 3), {kStatShared}, std::nullopt, QStringLiteral("USD"));
    EXPECT_EQ(usd.bills.size(), 2);
    // With a currency chosen the source amounts count, 20 + 3 = 23, and not the 161 they are worth
    // in CNY.
    EXPECT_EQ(usd.statSet.totalSpend(), 23);
    // The offered currencies are gathered before the currency filter applies; otherwise choosing
    // USD would leave no way back to CNY.
    EXPECT_EQ(usd.allCurrencies.size(), 2);

    // Chosen members keep the currency filter; the currencies are theirs.
    BookMemberFilter members;
    members.addMember(BookMember(kStatShared, QStringLiteral("Me"), kStatMe));
    const TimeRangeStatistics mineOnly = run(DateFilter::create(2024, 3), {kStatShared}, members);
    // Bills 1 and 4, one in each currency, so both currencies are still offered.
    EXPECT_EQ(mineOnly.bills.size(), 2);
    EXPECT_EQ(mineOnly.allCurrencies, (QStringList{QStringLiteral("USD"), QStringLiteral("CNY")}));
    const TimeRangeStatistics mineUsdOnly =
        run(DateFilter::create(2024, 3), {kStatShared}, members, QStringLiteral("USD"));
    ASSERT_EQ(mineUsdOnly.bills.size(), 1);
    // Both filters together leave the single USD bill of this user.
    EXPECT_EQ(mineUsdOnly.bills.at(0).id, 4);
}

// Each member's sums are those of its own bills alone: with one member in
// the period, with a second one from its first bill on, and with members
// taking turns.
TEST_F(LocalStatHelperTest, EachMemberHasTheSumsOfItsOwnBills) {
    struct MemberCase {
        const char* name;
        QStringList users;  // of the bills, newest first
    };
    const QString third = QStringLiteral("u3");
    // The orders differ because sums kept per member can go wrong at different points: when there
    // is no second member at all, when one appears after others have been summed, or when the
    // member changes from bill to bill.
    const QList<MemberCase> cases = {
        {"one member", {kStatMe, kStatMe, kStatMe}},
        {"a second member after three bills", {kStatMe, kStatMe, kStatMe, kStatOther, kStatOther}},
        {"the second member first", {kStatOther, kStatMe, kStatMe}},
        {"members taking turns", {kStatMe, kStatOther, kStatMe, third, kStatOther, kStatMe, third}},
    };
    const DateFilter month = DateFilter::create(2024, 3);
    BookFilter books;
    books.addBook(Book(kStatShared, kStatMe));
    for (const MemberCase& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Bill> bills;
        for (qsizetype i = 0; i < c.users.size(); ++i) {
            // Spending and income of amounts whose sums round.
            const int type = i % 3 == 1 ? Bill::kTypeIncome : Bill::kTypeSpend;
            // Amounts run 0.17, 0.27, 0.37 and so on, which binary fractions cannot hold exactly.
            // The day falls as i grows, so the list is newest first.
            bills << bill(100 + i, type, 0.1 * double(i + 1) + 0.07, statAt(2024, 3, 28 - int(i)), 0, kStatShared,
                          c.users.at(i));
        }
        // Works on the bills in hand, without the database; nothing has been saved in this test.
        const TimeRangeStatistics stats = LocalStatHelper().processStat(month, books, nullptr, bills);
        ASSERT_TRUE(stats.memberStats);
        // One entry per different user, however often the users alternate.
        ASSERT_EQ(stats.memberStats->size(), QSet<QString>(c.users.begin(), c.users.end()).size());
        for (const MemberStat& member : *stats.memberStats) {
            QList<Bill> own;
            for (const Bill& b : bills) {
                if (b.userid == member.userid) own << b;
            }
            const TimeRangeStatistics alone = LocalStatHelper().processStat(month, books, nullptr, own);
            // Two empty sets would be equal as well, so the member's figures must first differ
            // from an empty set.
            EXPECT_FALSE(member.statSet == StatSet()) << member.userid.toStdString();
            // The sum of rounded numbers depends on the order and the way they are added. Figures
            // found by subtracting other members from the total could differ in the last digits
            // from those of the member's bills alone.
            EXPECT_TRUE(member.statSet == alone.statSet) << member.userid.toStdString();
        }
    }
}

// The home's ring counts the bills where the home holds them: the same
// statistics as of copies, also for two books given out of time order.
TEST_F(LocalStatHelperTest, HeldBillsGiveTheStatisticsOfCopies) {
    saveCategories({category(100, 0), category(101, 0, 100), category(300, 1)});
    // The days run 2, 20, 9, 9 and the books alternate, so the engine cannot rely on receiving the
    // bills newest first.
    QList<Bill> bills = {bill(1, Bill::kTypeSpend, 10, statAt(2024, 3, 2), 101),
                         bill(2, Bill::kTypeIncome, 50, statAt(2024, 3, 20), 300, kStatShared),
                         bill(3, Bill::kTypeSpend, 4, statAt(2024, 3, 9), 100, kStatShared, kStatOther),
                         bill(4, Bill::kTypeSpend, 6, statAt(2024, 3, 9), 101)};
    save(bills);
    // The categories as a loaded list carries them.
    for (Bill& b : bills) {
        // processStat does not go through the database read that run uses, so the category is
        // attached here, as a loaded bill would have it.
        if (const auto found = CategoryDao().findById(SqlValue(*b.cateid))) b.category = *found;
    }
    const DateFilter month = DateFilter::create(2024, 3);
    BookFilter books(Book(-1, kStatMe));
    books.addBook(Book(kStatShared, kStatMe));
    const TimeRangeStatistics copied = LocalStatHelper().processStat(month, books, nullptr, bills);
    // The pointers refer to the elements of bills, which must not be changed, extended or
    // destroyed while held is in use. Going over it as const keeps the loop from detaching the
    // list.
    QList<const Bill*> held;
    for (const Bill& b : std::as_const(bills)) held.append(&b);
    const TimeRangeStatistics read = LocalStatHelper().processStat(month, books, nullptr, held);

    // Called with pointers, processStat leaves the bill list empty, since the caller already has
    // the bills; called with copies, it returns all four.
    EXPECT_TRUE(read.bills.isEmpty());
    EXPECT_EQ(copied.bills.size(), 4);
    EXPECT_EQ(read.statSet, copied.statSet);
    EXPECT_EQ(read.statSet.totalSpend(), 20);
    // Adds spending and income so that one number per day covers both; the average row is in the
    // list as well, so its figures are compared too.
    const auto days = [](const TimeRangeStatistics& stats) {
        QList<std::pair<qint64, double>> out;
        for (const auto& g : *stats.timeGroupStats) {
            out.append({static_cast<const DayStat&>(*g).time, g->statSet.totalSpend() + g->statSet.totalIncome()});
        }
        return out;
    };
    ASSERT_TRUE(read.timeGroupStats && copied.timeGroupStats);
    EXPECT_EQ(days(read), days(copied));
    // Newest first: the 20th, the 9th, the 2nd, then the average.
    ASSERT_EQ(read.timeGroupStats->size(), 4);
    // The group for the 20th carries the time of its bill, noon, and not the start of the day.
    EXPECT_EQ(static_cast<const DayStat&>(*read.timeGroupStats->at(0)).time, statAt(2024, 3, 20));
    const auto cates = [](const TimeRangeStatistics& stats) {
        QList<std::pair<qint64, double>> out;
        for (const CategoryStat& c : *stats.spendCateStats) out.append({*c.cateName->id, c.statSet.totalSpend()});
        return out;
    };
    EXPECT_EQ(cates(read), cates(copied));
    // Bills 1 and 4 lie on sub-category 101 and bill 3 on its parent 100, so they form a single
    // row: 10 + 6 + 4 = 20.
    EXPECT_EQ(cates(read), (QList<std::pair<qint64, double>>{{100, 20}}));
    ASSERT_TRUE(read.memberStats);
    EXPECT_EQ(read.memberStats->size(), 2);
}

// Every figure of a statistics result, with the bills it was made of, as
// named sets and lines for comparing two results.
struct StatFigures {
    // Lists of pairs and not maps, so that the order of the rows is compared too. Amounts stay as
    // StatSet and are compared with its own ==, while ids, labels and texts go into the keys and
    // lines.
    QList<std::pair<QString, StatSet>> sets;
    QStringList lines;
};

StatFigures statFigures(const TimeRangeStatistics& stats) {
    StatFigures f;
    f.sets.append({QStringLiteral("total"), stats.statSet});
    if (stats.timeGroupStats) {
        for (const auto& g : *stats.timeGroupStats) {
            // The key holds whether the entry is the average and what it is divided by, so two
            // results with equal sums but different divisors are told apart.
            QString key = QStringLiteral("group avg=%1/%2 ").arg(int(g->isAverage)).arg(g->averageCount);
            // Only the cast that fits the entry's kind succeeds and adds its text, so a day and a
            // month entry cannot end up with the same key.
            if (const auto* d = dynamic_cast<const DayStat*>(g.get())) key += QStringLiteral("day %1 %2").arg(d->label).arg(d->time);
            if (const auto* m = dynamic_cast<const MonthStat*>(g.get())) key += QStringLiteral("month %1 %2").arg(m->label).arg(m->month);
            if (const auto* y = dynamic_cast<const YearStat*>(g.get())) key += QStringLiteral("year %1 %2").arg(y->label).arg(y->year);
            f.sets.append({key, g->statSet});
        }
    }
    const auto categories = [&f](const char* kind, const std::optional<QList<CategoryStat>>& list) {
        // An absent list adds nothing, so it shows as a difference in the number of sets.
        if (!list) return;
        for (const CategoryStat& c : *list) {
            // 17 significant digits are enough to tell any two different doubles apart, so
            // selfValue is compared exactly although it is part of a text.
            const QString key = QStringLiteral("%1 %2 %3 self=%4")
                                    .arg(QLatin1String(kind))
                                    .arg(c.cateName ? c.cateName->id.value_or(0) : 0)
                                    .arg(c.cateName ? c.cateName->name.value_or(QString()) : QString())
                                    .arg(c.selfValue, 0, 'g', 17);
            f.sets.append({key, c.statSet});
            if (!c.subList) continue;
            // The parent's key comes first in the sub row's key, so a sub-category listed under
            // the wrong parent is noticed.
            for (const CategoryStat& sub : *c.subList)
                f.sets.append({key + QStringLiteral(" sub %1").arg(sub.cateName->id.value_or(0)), sub.statSet});
        }
    };
    categories("spend", stats.spendCateStats);
    categories("income", stats.incomeCateStats);
    if (stats.memberStats) {
        for (const MemberStat& m : *stats.memberStats) f.sets.append({QStringLiteral("member %1 %2").arg(m.userid, m.userName), m.statSet});
    }
    for (const Bill& b : stats.bills) {
        QStringList subs;
        // Refunds and reimbursements are handled alike, and a list that was not loaded, "none", is
        // kept apart from one that is loaded but empty, which gives an empty text.
        for (const auto* list : {&b.refundBills, &b.baoxiaoBills}) {
            QStringList ids;
            if (*list)
                for (const Bill& sub : **list) ids << QStringLiteral("%1:%2").arg(sub.id).arg(sub.money, 0, 'g', 17);
            subs << (*list ? ids.join(QLatin1Char(',')) : QStringLiteral("none"));
        }
        f.lines << QStringLiteral("bill %1 user=%2/%3 cate=%4 parent=%5 subs=%6")
                       .arg(b.id)
                       .arg(b.userid, b.userName.value_or(QStringLiteral("-")))
                       .arg(b.category ? b.category->id.value_or(0) : 0)
                       .arg(b.parentCategory ? b.parentCategory->id.value_or(0) : 0)
                       .arg(subs.join(QLatin1Char('|')));
    }
    f.lines << QStringLiteral("currencies ") + stats.allCurrencies.join(QLatin1Char(','));
    return f;
}

// The statistics read the period's bills on their own: they must give the
// figures of the full bills the bill lists read, with the same refund and
// reimbursement bills (also those outside the period), categories, members
// and currencies, for every kind of period, book choice, member choice and
// currency.
TEST_F(LocalStatHelperTest, TheStatisticsReadGiveTheFiguresOfTheFullBills) {
    // Category 102 names a parent, 999, that is not in the table, so both ways of reading must
    // cope with a missing parent.
    saveCategories({category(100, 0), category(101, 0, 100), category(102, 0, 999), category(300, 1),
                    category(301, 1, 300)});
    const auto withExtra = [](Bill b) {
        if (!b.extra) b.extra.emplace();
        return b;
    };
    // Remark, pictures and account do not appear in any compared figure; the bill has them so that
    // a stored row with these columns filled in is read as well.
    Bill pictured = bill(1, Bill::kTypeSpend, 10.1, statAt(2024, 3, 2), 101);
    pictured.remark = QStringLiteral("lunch");
    pictured.images = QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")};
    pictured.assetid = 5;
    Bill refunded = withExtra(bill(2, Bill::kTypeSpend, 20, statAt(2024, 3, 9), 100));
    // Maps the refunding bill's id to its amount: 5 of the 20 came back with bill 3, inside the
    // same month.
    refunded.extra->rfds = BillAmountMap{{3, 5}};
    Bill refund = bill(3, Bill::kTypeRefund, 5, statAt(2024, 3, 12));
    // Refunded by a bill after the period.
    Bill refundedLater = withExtra(bill(4, Bill::kTypeSpend, 30.55, statAt(2024, 3, 15), 100));
    // 40 refunded on a bill of 30.55, by a bill from May. For the March cases the refund lies
    // outside the period and still has to be found.
    refundedLater.extra->rfds = BillAmountMap{{5, 40}};
    Bill laterRefund = bill(5, Bill::kTypeRefund, 40, statAt(2024, 5, 2));
    Bill reimbursed = withExtra(bill(6, Bill::kTypeBaoxiao, 100, statAt(2024, 3, 20), 101));
    reimbursed.extra->bxs = BillAmountMap{{7, 70}};
    Bill received = bill(7, Bill::kTypeBaoxiaoed, 70, statAt(2024, 3, 22));
    // Reimbursed beyond it by a bill before the period.
    Bill reimbursedEarlier = withExtra(bill(8, Bill::kTypeBaoxiao, 50, statAt(2024, 3, 3), 100));
    // 120 for a bill of 50, received on 28 February: more than the bill, and from before the
    // period.
    reimbursedEarlier.extra->bxs = BillAmountMap{{9, 120}};
    Bill receivedEarlier = bill(9, Bill::kTypeBaoxiaoed, 120, statAt(2024, 2, 28));
    Bill theirs = bill(10, Bill::kTypeIncome, 500, statAt(2024, 3, 25), 301, kStatShared, kStatOther);
    theirs.userName = QStringLiteral("Ann");
    Bill fee = withExtra(bill(11, Bill::kTypeTransfer, 200, statAt(2024, 3, 10)));
    fee.extra->transfee = 1.5;
    Bill coupon = withExtra(bill(12, Bill::kTypeTransfer, 80, statAt(2024, 3, 10, 13), 0, kStatShared));
    // A negative fee, the opposite case to the 1.5 above: here the transfer cost less than the
    // amount moved.
    coupon.extra->transfee = -2;
    Bill orphan = bill(13, Bill::kTypeSpend, 7, statAt(2024, 3, 11), 102, kStatShared);
    Bill dollars = withExtra(bill(14, Bill::kTypeSpend, 3, statAt(2024, 3, 18), 101, kStatShared));
    dollars.extra->curr.emplace();
    dollars.extra->curr->srcSymbol = QStringLiteral("USD");
    dollars.extra->curr->srcValue = 3;
    dollars.extra->curr->baseSymbol = QStringLiteral("CNY");
    // The value that counts with no currency chosen; with USD chosen the source value of 3 counts
    // instead.
    dollars.extra->curr->baseValue = 21.37;
    Bill deleted = bill(15, Bill::kTypeSpend, 1000, statAt(2024, 3, 5), 100);
    // The amounts of this bill and the two that follow, 1000, 900 and 60, are large beside the
    // others, so one of them slipping into a sum would be plain to see.
    deleted.status = Bill::kStatusDeleted;
    // Another user's bill in the local default book is not the user's.
    Bill stranger = bill(16, Bill::kTypeSpend, 900, statAt(2024, 3, 5), 100, -1, kStatOther);
    Bill uncounted = bill(17, Bill::kTypeSpend, 60, statAt(2024, 3, 6), 100);
    uncounted.setFlag(BillExtra::kFlagNotCount);
    // Either side of the spring clock change, in two books at the same second.
    Bill beforeChange = bill(18, Bill::kTypeSpend, 4, QDateTime(QDate(2024, 3, 31), QTime(1, 30)).toSecsSinceEpoch(), 100);
    // 01:30 and 03:30 on this day are only one hour apart, since the clock jumps from 02:00 to
    // 03:00.
    Bill afterChange = bill(19, Bill::kTypeIncome, 9, QDateTime(QDate(2024, 3, 31), QTime(3, 30)).toSecsSinceEpoch(), 300);
    // Has the same second as bill 19 but another book, so it tests how the bills of two books are
    // put in order when their times are equal.
    Bill sameSecond = bill(20, Bill::kTypeIncome, 1, afterChange.time, 300, kStatShared, kStatOther);
    Bill lastYear = bill(21, Bill::kTypeSpend, 45, statAt(2023, 12, 30), 101);
    save({pictured, refunded, refund, refundedLater, laterRefund, reimbursed, received, reimbursedEarlier,
          receivedEarlier, theirs, fee, coupon, orphan, dollars, deleted, stranger, uncounted, beforeChange,
          afterChange, sameSecond, lastYear});

    BookMemberFilter me;
    // The only member ever chosen below; the filter written out in the loop relies on that when it
    // compares with this user's id.
    me.addMember(BookMember(kStatShared, QStringLiteral("Me"), kStatMe));
    // Together the cases reach the series by days, months and years, a range without an end, both
    // orders of the books, and the member and currency filters alone and combined.
    const struct {
        const char* name;
        DateFilter date;
        QList<qint64> books;
        std::optional<BookMemberFilter> members;
        std::optional<QString> currency;
    } cases[] = {
        {"a month of the local book", DateFilter::create(2024, 3), {-1}, std::nullopt, std::nullopt},
        {"a month of the shared book", DateFilter::create(2024, 3), {kStatShared}, std::nullopt, std::nullopt},
        {"a month of both books", DateFilter::create(2024, 3), {-1, kStatShared}, std::nullopt, std::nullopt},
        {"the shared book first", DateFilter::create(2024, 3), {kStatShared, -1}, std::nullopt, std::nullopt},
        {"a year by months", DateFilter::newYearFilter(2024), {-1, kStatShared}, std::nullopt, std::nullopt},
        {"a range by days", range(QDate(2023, 12, 1), QDate(2024, 5, 31)), {-1, kStatShared}, std::nullopt,
         std::nullopt},
        {"all time by years", DateFilter(), {-1, kStatShared}, std::nullopt, std::nullopt},
        {"a range open at its end", range(QDate(2024, 3, 10), std::nullopt), {-1}, std::nullopt, std::nullopt},
        {"one member", DateFilter::create(2024, 3), {-1, kStatShared}, me, std::nullopt},
        {"dollars only", DateFilter::create(2024, 3), {-1, kStatShared}, std::nullopt, QStringLiteral("USD")},
        {"one member's base currency", DateFilter::create(2024, 3), {kStatShared}, me, QStringLiteral("CNY")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The figures of the bills as the bill lists read them.
        BookFilter books;
        for (qint64 id : c.books) books.addBook(Book(id, kStatMe));
        std::optional<CurrencyFilter> currency;
        // emplace() creates the filter and returns a reference to it, so the currency is set in
        // one go; without a chosen currency the optional stays empty and a null pointer is passed
        // on.
        if (c.currency) currency.emplace().currency = *c.currency;
        QStringList currencies;
        BillTimeListOptions options;
        options.loadParentCategory = true;
        // The order of the steps is the rule under test: bills of other members drop out first,
        // the currency is then noted, and only after that does the currency filter apply. Noting
        // it later would reduce the offered currencies to the chosen one.
        options.dbFilter = [&](const Bill& b) {
            if (c.members && !c.members->members.isEmpty() && b.userid != kStatMe) return false;
            // A bill without currency details counts as one in the base currency.
            const QString symbol = b.extra && b.extra->curr && b.extra->curr->srcSymbol
                                       ? *b.extra->curr->srcSymbol
                                       : UserApiConfigs::getBaseCurrency();
            if (!currencies.contains(symbol)) currencies << symbol;
            return !c.currency || *c.currency == symbol;
        };
        QList<Bill> full;
        // nullptr leaves the member filter out of this read, because dbFilter already applies it.
        for (const BillDao::Ptr& b : BillDao().listByTime(kStatMe, books, c.date, nullptr, options)) full << *b;
        TimeRangeStatistics expected =
            LocalStatHelper().processStat(c.date, books, currency ? &*currency : nullptr, full);
        // processStat saw only the bills that passed the currency filter, so the list it made
        // itself is replaced by the one noted while reading.
        expected.allCurrencies = currencies;

        const TimeRangeStatistics stats = run(c.date, c.books, c.members, c.currency);
        // Two empty results would agree in everything, so each case must have found at least one
        // bill.
        ASSERT_FALSE(stats.bills.isEmpty());
        const StatFigures got = statFigures(stats);
        const StatFigures want = statFigures(expected);
        EXPECT_EQ(got.lines, want.lines);
        // Must hold before the loop, which indexes both lists with the same i.
        ASSERT_EQ(got.sets.size(), want.sets.size());
        for (qsizetype i = 0; i < got.sets.size(); ++i) {
            // Comparing the names first shows whether a row is missing or out of order, as opposed
            // to a wrong amount in the right row.
            EXPECT_EQ(got.sets[i].first, want.sets[i].first);
            EXPECT_TRUE(got.sets[i].second == want.sets[i].second) << got.sets[i].first.toStdString();
        }
    }
}

TEST_F(LocalStatHelperTest, NothingToReadGivesAnEmptyResult) {
    // There is a bill in the month asked for, so the empty results below come from the missing
    // filters and not from an empty table.
    save({bill(1, Bill::kTypeSpend, 10, statAt(2024, 3, 5))});
    const DateFilter month = DateFilter::create(2024, 3);
    const BookFilter none;
    // Three incomplete requests: a month with an empty choice of books, a month without a book
    // filter, and an empty book choice without a date. All must end in a result with zero sums and
    // without lists.
    for (const TimeRangeStatistics& stats :
         {LocalStatHelper().stat({&month, &none}), LocalStatHelper().stat({&month}),
          LocalStatHelper().stat({nullptr, &none})}) {
        EXPECT_EQ(stats.statSet, StatSet());
        EXPECT_FALSE(stats.spendCateStats);
        EXPECT_FALSE(stats.timeGroupStats);
        EXPECT_FALSE(stats.memberStats);
        EXPECT_TRUE(stats.allCurrencies.isEmpty());
    }
    // A divisor of 0 gives no average at all, so the division is not made.
    EXPECT_FALSE(LocalStatHelper::getAverageStatSet(StatSet(), 0));
}

}  // namespace
