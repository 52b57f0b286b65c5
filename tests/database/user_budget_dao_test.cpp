// The budget table on small fixture databases: the period's budgets with
// what its bills spent, the replacement of a period's budgets by the
// server's list, and the spending of one category budget.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_error.h"
#include "core/kv/kv.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/db_test_support.h"
#include "database/user_budget_dao.h"
#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/session_test_support.h"

namespace {

const QString kBudgetUser = QStringLiteral("u1");
// The id of a shared book. The helpers below default to book -1, which the tests use for the
// user's own book.
constexpr qint64 kBudgetShared = 7;

// Takes the date in the local time zone, so it is right only while the _zone of the fixture is in
// force; at file scope it would use the zone of the machine.
qint64 budgetLocalSecs(int y, int m, int d, int h = 0) { return QDateTime(QDate(y, m, d), QTime(h, 0)).toSecsSinceEpoch(); }

// A category with a parent gets level 2, one without gets level 1. The parent is only named by id
// here and has to be saved as well.
Category budgetCategory(qint64 id, qint64 parentId = -1) {
    Category c(QStringLiteral("c%1").arg(id), 0);
    c.id = id;
    c.userid = kBudgetUser;
    c.parentId = parentId;
    c.level = parentId > 0 ? 2 : 1;
    c.bookId = -1;
    return c;
}

// A synced bill of the user's own book. The tests change the status, extra, book or user to make
// the one difference they are about.
Bill budgetBill(qint64 id, int type, double money, std::optional<qint64> cateid, qint64 time, qint64 book = -1,
                const QString& user = kBudgetUser) {
    Bill b;
    b.id = id;
    b.userid = user;
    b.type = type;
    b.money = money;
    b.cateid = cateid;
    b.time = time;
    b.bookId = book;
    b.status = Bill::kStatusSynced;
    return b;
}

// A monthly budget, by default for March 2024. The creation time matters to the tests:
// saveBudgetList uses it to pick between budgets with the same key.
UserBudget budgetRow(qint64 id, int flag, double limit, std::optional<qint64> cateid, qint64 created,
                     qint64 book = -1, const QString& typeinfo = QStringLiteral("2024,3"),
                     const QString& user = kBudgetUser) {
    UserBudget b(book, flag, limit, UserBudget::kTypeMonth, typeinfo, user, id);
    b.cateid = cateid;
    b.createtimeInSec = created;
    return b;
}

// The budget DAO reaches past its own table: to the bills for the spending, to the categories for
// their tree, and to the current book. The fixture therefore prepares these around the database as
// well.
class UserBudgetDaoTest : public dbtest::DbFixture {
protected:
    // The key-value store, the configs and the book manager are reset through static calls and so
    // outlast a test object. They are cleared here too and not only in TearDown, so that a test
    // does not start with what other code left behind.
    void SetUp() override {
        DbFixture::SetUp();
        KV::resetForTests();
        UserApiConfigs::resetForTests();
        KV::init();
        BookManager::resetForTests();
        _session.userId = kBudgetUser;
        CategoryDao::List categories;
        // 11 is a child of 10, while 20 and 30 stand alone. The ids 40 and 99 used further down
        // are deliberately not stored.
        for (const Category& c : {budgetCategory(10), budgetCategory(11, 10), budgetCategory(20), budgetCategory(30)}) {
            categories.append(std::make_shared<Category>(c));
        }
        CategoryDao().saveAll(categories);
    }
    // The managers go before the store and the store before the database.
    void TearDown() override {
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        KV::resetForTests();
        DbFixture::TearDown();
    }

    // Copies the bills into shared pointers, as the DAO takes them; the values in the test stay as
    // they were.
    static void saveBills(const QList<Bill>& bills) {
        BillDao::List list;
        for (const Bill& b : bills) list.append(std::make_shared<Bill>(b));
        BillDao().saveAll(list);
    }
    // Writes through saveAll, which stores rows as they are, without the one-per-key choice that
    // saveBudgetList makes.
    static void saveBudgets(const QList<UserBudget>& budgets) {
        UserBudgetDao::List list;
        for (const UserBudget& b : budgets) list.append(std::make_shared<UserBudget>(b));
        UserBudgetDao().saveAll(list);
    }
    QStringList rows(const QString& sql) const { return dbtest::query(dbPath(), sql); }

    // Fixes where a month begins. A member is built before SetUp runs, so the whole fixture and
    // each test body share this zone.
    ScopedTimeZone _zone{"Asia/Shanghai"};
    FakeLoginSession _session;
};

TEST_F(UserBudgetDaoTest, ListByDateFilterTalliesThePeriodsSpending) {
    const qint64 march = budgetLocalSecs(2024, 3, 10, 12);
    // Of a transfer only the fee counts as spending: this one adds 1.5 to the total, not 100.
    Bill transfer = budgetBill(5, Bill::kTypeTransfer, 100, std::nullopt, march + 5);
    transfer.extra = BillExtra();
    transfer.extra->transfee = 1.5;
    Bill leftOut = budgetBill(6, Bill::kTypeSpend, 7, 30, march + 6);
    leftOut.extra = BillExtra();
    // The flag takes the bill out of used and count; its 7 is reported in notBudgetMoney instead.
    leftOut.extra->flag = BillExtra::kFlagNotBudget;
    Bill deleted = budgetBill(9, Bill::kTypeSpend, 50, 10, march + 9);
    deleted.status = Bill::kStatusDeleted;
    saveBills({budgetBill(1, Bill::kTypeSpend, 0.1, 11, march + 1), budgetBill(2, Bill::kTypeSpend, 0.2, 11, march + 2),
               budgetBill(3, Bill::kTypeSpend, 5, 20, march + 3),
               budgetBill(4, Bill::kTypeRefund, 3, 20, march + 4),  // a refund alone changes nothing
               transfer, leftOut,
               budgetBill(7, Bill::kTypeSpend, 80, 10, budgetLocalSecs(2024, 4, 1)),           // next month
               budgetBill(8, Bill::kTypeSpend, 90, 10, march + 8, -1, QStringLiteral("u2")),  // not the user's
               deleted});
    // The flag 3 is neither the total nor the category flag, so this budget must not be listed.
    UserBudget other(-1, 3, 5, UserBudget::kTypeMonth, QStringLiteral("2024,3"), kBudgetUser, 106);
    // 102 is saved before 101, so the ascending order expected below cannot be that of insertion.
    // 107 is for another month and 108 belongs to another user.
    saveBudgets({budgetRow(100, UserBudget::kFlagTotal, 1000, std::nullopt, 100),
                 budgetRow(102, UserBudget::kFlagCategory, 20, 11, 102),
                 budgetRow(101, UserBudget::kFlagCategory, 50, 10, 101),
                 budgetRow(103, UserBudget::kFlagCategory, 30, 20, 103),
                 budgetRow(104, UserBudget::kFlagCategory, 40, 99, 104),  // its category is gone
                 other,
                 budgetRow(107, UserBudget::kFlagTotal, 9, std::nullopt, 99, -1, QStringLiteral("2024,2")),
                 budgetRow(108, UserBudget::kFlagTotal, 9, std::nullopt, 99, -1, QStringLiteral("2024,3"),
                           QStringLiteral("u2"))});

    const QList<UserBudget> list =
        UserBudgetDao().listByDateFilter(kBudgetUser, Book(-1, kBudgetUser), DateFilter::create(2024, 3));
    QList<qint64> ids;
    for (const UserBudget& b : list) ids.append(b.budgetId.value_or(0));
    // Stops the test on a mismatch, because the checks below index into the list.
    ASSERT_EQ(ids, (QList<qint64>{100, 101, 102, 103}));

    const UserBudget& total = list[0];
    EXPECT_DOUBLE_EQ(total.used, 6.8);  // 0.1 + 0.2 + 5 + the fee 1.5
    // Bills 1, 2, 3 and the transfer with its fee.
    EXPECT_EQ(total.count, 4);
    // 50 for category 10 plus 30 for 20. The 20 of category 11 is already inside the 50 of its
    // parent and would be counted twice.
    EXPECT_DOUBLE_EQ(total.totalCateLimit, 80);  // Food and Car; Lunch sits under Food's budget
    // 0.3 under category 10 and 5 under 20. The transfer fee has no category, which is why this is
    // 1.5 below the total.
    EXPECT_DOUBLE_EQ(total.totalCateUsed, 5.3);
    EXPECT_DOUBLE_EQ(total.notBudgetMoney, 7);
    struct Expect {
        double used;
        int count;
    };
    // Entry i belongs to list[i + 1], since the total budget comes first. Category 10 has no
    // counted bill of its own; its 0.3 comes from the two bills of its child 11.
    const Expect expected[] = {{0.3, 2}, {0.3, 2}, {5, 1}};  // Food with Lunch, Lunch, Car
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // EXPECT_EQ and not EXPECT_DOUBLE_EQ: adding 0.1 and 0.2 as doubles gives
        // 0.30000000000000004 and would fail here.
        EXPECT_EQ(list[i + 1].used, expected[i].used);  // decimal sums: exactly 0.3
        EXPECT_EQ(list[i + 1].count, expected[i].count);
        // The saved budgets held just a cateid, so the category object must have been filled in by
        // the listing.
        ASSERT_TRUE(list[i + 1].category.has_value());
        EXPECT_EQ(list[i + 1].category->id, list[i + 1].cateid);
    }
}

TEST_F(UserBudgetDaoTest, ListByDateFilterOfASharedBookAndOfOtherPeriods) {
    const qint64 may = budgetLocalSecs(2024, 5, 2);
    // Both users' bills of the shared book count, 4 + 6 = 10. The 100 lies in the user's own book
    // and must stay out.
    saveBills({budgetBill(1, Bill::kTypeSpend, 4, 10, may, kBudgetShared, QStringLiteral("u2")),
               budgetBill(2, Bill::kTypeSpend, 6, 10, may + 1, kBudgetShared),
               budgetBill(3, Bill::kTypeSpend, 100, 10, may + 2)});
    // A shared book's budgets and bills are every member's.
    saveBudgets({UserBudget(kBudgetShared, UserBudget::kFlagTotal, 500, UserBudget::kTypeYear, QStringLiteral("2024"),
                            QStringLiteral("u2"), 1)});

    const UserBudgetDao dao;
    const QList<UserBudget> year = dao.listByDateFilter(kBudgetUser, Book(kBudgetShared, QStringLiteral("u2")),
                                                        DateFilter::newYearFilter(2024));
    ASSERT_EQ(year.size(), 1);
    EXPECT_DOUBLE_EQ(year.first().used, 10);
    EXPECT_EQ(year.first().count, 2);
    // The stored budget is a yearly one. Asking for May finds nothing: a year is not broken down
    // into months.
    EXPECT_TRUE(dao.listByDateFilter(kBudgetUser, Book(kBudgetShared, kBudgetUser), DateFilter::create(2024, 5)).isEmpty());
    // All time is no budget period.
    EXPECT_TRUE(dao.listByDateFilter(kBudgetUser, Book(kBudgetShared, kBudgetUser), DateFilter()).isEmpty());
}

TEST_F(UserBudgetDaoTest, SaveBudgetListKeepsOneBudgetPerKeyAndItsCategories) {
    // Only budget 1 has both the book and the month saved below. 2 differs in the month and 3 in
    // the book, so both must survive.
    saveBudgets({budgetRow(1, UserBudget::kFlagTotal, 10, std::nullopt, 1),
                 budgetRow(2, UserBudget::kFlagTotal, 10, std::nullopt, 1, -1, QStringLiteral("2024,4")),
                 budgetRow(3, UserBudget::kFlagTotal, 10, std::nullopt, 1, kBudgetShared)});
    // Category 40 is not in the table yet; it reaches the database by travelling inside budget 14.
    Category fresh = budgetCategory(40);
    fresh.name = QStringLiteral("Books");
    UserBudget withCategory = budgetRow(14, UserBudget::kFlagCategory, 60, 40, 300);
    withCategory.category = fresh;
    // The key within the period is the total, or the category. For the total, 11 (created 200)
    // beats 10 (created 100), and 12 with the same 200 does not displace it. For category 20, 13
    // (created 100) stays although 17 (created 50) comes later in the list.
    const QList<UserBudget> server = {
        budgetRow(10, UserBudget::kFlagTotal, 100, std::nullopt, 100),
        budgetRow(11, UserBudget::kFlagTotal, 200, std::nullopt, 200),  // created later: replaces 10
        budgetRow(12, UserBudget::kFlagTotal, 300, std::nullopt, 200),  // as old as 11: 11 stays
        budgetRow(13, UserBudget::kFlagCategory, 50, 20, 100),
        withCategory,
        budgetRow(15, UserBudget::kFlagCategory, 70, std::nullopt, 100),  // no category: dropped
        budgetRow(16, 3, 80, 20, 100),                                     // unknown flag: dropped
        budgetRow(17, UserBudget::kFlagCategory, 90, 20, 50),              // older than 13: dropped
    };
    EXPECT_TRUE(UserBudgetDao().saveBudgetList(-1, DateFilter::create(2024, 3), server));
    // Budget 1 is gone although the server list does not name its id: the whole period of the book
    // is replaced.
    EXPECT_EQ(rows(QStringLiteral("SELECT budgetid, bookid, typeinfo, money FROM user_budget ORDER BY budgetid")),
              (QStringList{"2|-1|2024,4|10", "3|7|2024,3|10", "11|-1|2024,3|200", "13|-1|2024,3|50",
                           "14|-1|2024,3|60"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT name FROM category WHERE id=40")), QStringList{"Books"});
    // A period that is neither a month nor a year deletes nothing.
    EXPECT_TRUE(UserBudgetDao().saveBudgetList(-1, DateFilter(), {}));
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM user_budget")), QStringList{"5"});
}

TEST_F(UserBudgetDaoTest, SaveBudgetListThatFailsKeepsTheStoredBudgets) {
    saveBudgets({budgetRow(1, UserBudget::kFlagTotal, 10, std::nullopt, 1)});
    // The budgets are written, then the categories they carry fail.
    dbtest::exec(dbPath(), QStringLiteral("DROP TABLE category"));
    // The category inside the budget is what makes the save touch the dropped table; a bare cateid
    // would not give it anything to write there.
    UserBudget withCategory = budgetRow(2, UserBudget::kFlagCategory, 20, 40, 2);
    withCategory.category = budgetCategory(40);
    EXPECT_THROW(UserBudgetDao().saveBudgetList(-1, DateFilter::create(2024, 3), {withCategory}), DbError);
    // The old row is back and the new one is absent, so the delete and the insert were undone
    // together.
    EXPECT_EQ(rows(QStringLiteral("SELECT budgetid FROM user_budget")), QStringList{"1"});
}

TEST_F(UserBudgetDaoTest, CategoryBudgetStatOfTheCurrentBook) {
    const qint64 march = budgetLocalSecs(2024, 3, 10);
    // The 0.2 sits on child category 11 and counts for its parent 10. Bill 3 has another category
    // and bill 4 lies in April, so both stay out.
    saveBills({budgetBill(1, Bill::kTypeSpend, 0.1, 10, march), budgetBill(2, Bill::kTypeSpend, 0.2, 11, march + 1),
               budgetBill(3, Bill::kTypeSpend, 9, 20, march + 2),
               budgetBill(4, Bill::kTypeSpend, 9, 10, budgetLocalSecs(2024, 4, 1))});
    UserBudget budget = budgetRow(1, UserBudget::kFlagCategory, 50, 10, 1);
    // A leftover from an earlier use; the call must clear it to 0 and not add to it.
    budget.totalCateUsed = 4;
    // Fills in the budget passed by reference and takes no book: that comes from the book manager,
    // which SetUp has reset. The test bills lie in book -1.
    UserBudgetDao().loadCateBudgetStat(kBudgetUser, DateFilter::create(2024, 3), budget);
    EXPECT_EQ(budget.used, 0.3);
    EXPECT_EQ(budget.count, 2);
    EXPECT_EQ(budget.totalCateUsed, 0);
}

}  // namespace
