// Budgets and budget sets.
#include <gtest/gtest.h>

#include "account/account_manager.h"
#include "support/json_text.h"
#include "bean/budget_set_v2.h"
#include "bean/json_utils.h"
#include "bean/user_budget.h"
#include "book/book_manager.h"
#include "core/kv/kv.h"
#include "core/server_host_config.h"
#include "generated/l10n/s.h"
#include "support/qt_printers.h"
#include "support/test_home.h"

namespace {

using json_utils::Json;
using json_utils::JsonReadError;

const DateFilter kMonth = DateFilter::create(2024, 3);
const DateFilter kYear = DateFilter::newYearFilter(2024);
// The default filter has no period. It maps to type -1 and has no type info.
const DateFilter kAll;

// Logged out, no current book; the demo icons read the resource host.
class BudgetTest : public ::testing::Test {
protected:
    // KV is reset and initialised before the other singletons are cleared, and TearDown goes
    // through them in the opposite order, with KV last. Keep both orders in step when adding a
    // singleton.
    void SetUp() override {
        KV::resetForTests();
        KV::init();
        ServerHostConfig::resetForTests();
        AccountManager::resetForTests();
        BookManager::resetForTests();
        S::load(AppLocale(QStringLiteral("en")));
    }
    void TearDown() override {
        BookManager::resetForTests();
        AccountManager::resetForTests();
        ServerHostConfig::resetForTests();
        KV::resetForTests();
    }
    // As a member it is built before SetUp and destroyed after TearDown, so it is there for the
    // whole time KV is in use.
    TestHome _home;
};

// A parent above 0 makes this a level 2 category; the default of -1 makes it a main category.
Category cate(qint64 id, qint64 parent = -1) {
    Category c(QStringLiteral("c%1").arg(id), 0);
    c.id = id;
    c.parentId = parent;
    c.level = parent > 0 ? 2 : 1;
    return c;
}

// The limit is set again after the factory call because newCategoryBudget turns 0 and below into
// 100. User, book, period and a count of 1 are the same for all budgets built here.
UserBudget catBudget(qint64 id, double limit, qint64 parent = -1, double used = 0) {
    UserBudget b = UserBudget::newCategoryBudget(QStringLiteral("u1"), 5, 1, QStringLiteral("2024,3"), limit,
                                                 cate(id, parent), used, 1);
    b.money = limit;  // keeps limits of 0 and below for the cases that need them
    return b;
}

UserBudget total(double limit) {
    return UserBudget(5, UserBudget::kFlagTotal, limit, 1, QStringLiteral("2024,3"), QStringLiteral("u1"));
}

QList<double> limits(const BudgetSetV2& set) {
    QList<double> out;
    for (const UserBudget& b : set.budgets) out.append(b.money);
    return out;
}

// The total is listed as 0 and a category budget without an id as -99, so the expected lists also
// show where the total stands.
QList<qint64> cateIds(const BudgetSetV2& set) {
    QList<qint64> out;
    for (const UserBudget& b : set.budgets) out.append(b.isTotal() ? 0 : b.cateid.value_or(-99));
    return out;
}

TEST_F(BudgetTest, JsonFormAndReader) {
    // Both ids are above 2^53 and have to survive the round trip exactly. Comparing dumped text
    // also fixes the order of the keys.
    const Json full = J(R"({"budgetid":1700000000000123456,"userid":"u1","bookid":1700000000000000007,"type":1,)"
                        R"("typeinfo":"2024,3","flag":2,"cateid":272,"money":800.5,"createtime":1700000000})");
    const UserBudget b = *UserBudget::fromJson(full);
    EXPECT_EQ(b.budgetId, 1700000000000123456LL);
    EXPECT_EQ(b.bookId, 1700000000000000007LL);
    EXPECT_EQ(b.toJson().dump(), full.dump());
    EXPECT_EQ(b.toDbJson(), b.toJson());

    // Money, used and count may arrive as text and are converted. The ids are stricter: a budgetid
    // given as text fails the read further down.
    const UserBudget extra = *UserBudget::fromJson(
        J(R"({"budgetid":null,"money":"12.5","used":"3","totalCateUsed":null,"count":"4",)"
          R"("category":{"id":272,"name":"Food","type":0}})"));
    EXPECT_EQ(extra.money, 12.5);
    EXPECT_EQ(extra.used, 3);
    EXPECT_EQ(extra.count, 4);
    ASSERT_TRUE(extra.category);
    EXPECT_EQ(extra.category->id, 272);
    // Runtime values stay out of the JSON form.
    EXPECT_EQ(extra.toJson().dump(),
              R"({"budgetid":null,"userid":null,"bookid":null,"type":null,"typeinfo":null,"flag":null,)"
              R"("cateid":null,"money":12.5,"createtime":null})");

    // Null, an empty map and a map with nothing but money give no budget and no error.
    EXPECT_FALSE(UserBudget::fromJson(Json()));
    EXPECT_FALSE(UserBudget::fromJson(J("{}")));
    EXPECT_FALSE(UserBudget::fromJson(J(R"({"money":5})")));

    const char* broken[] = {
        R"({"budgetid":"1"})",
        R"({"budgetid":1,"flag":"2"})",
        R"({"budgetid":1,"typeinfo":2024})",
        R"({"budgetid":1,"category":"{}"})",
        R"([])",
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        EXPECT_THROW(UserBudget::fromJson(J(text)), JsonReadError);
    }

    BudgetListParser parser;
    // The list reader is more forgiving than the single read. The entry without a budgetid gives
    // no budget and the one with a text id is broken, yet both are just skipped. Ids 1 and 3
    // remain, so 3 is at index 1.
    const auto r = parser.parse(J(R"({"list":[{"budgetid":1},{"money":1},{"budgetid":"x"},{"budgetid":3}]})"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.value->size(), 2);
    EXPECT_EQ(r.value->at(1).budgetId, 3);
}

TEST_F(BudgetTest, PeriodCodesAndNewBudgets) {
    // Type and type info belong together: 1 with "year,month" for a month, 2 with the year alone
    // for a year. A filter that is neither gets -1, as does month 5 without a valid year.
    EXPECT_EQ(UserBudget::buildTypeByFilter(kMonth), 1);
    EXPECT_EQ(UserBudget::buildTypeInfo(kMonth), QStringLiteral("2024,3"));
    EXPECT_EQ(UserBudget::buildTypeByFilter(kYear), 2);
    EXPECT_EQ(UserBudget::buildTypeInfo(kYear), QStringLiteral("2024"));
    EXPECT_EQ(UserBudget::buildTypeByFilter(kAll), -1);
    EXPECT_FALSE(UserBudget::buildTypeInfo(kAll));
    EXPECT_EQ(UserBudget::buildTypeByFilter(DateFilter::create(-1, 5)), -1);

    const UserBudget full = UserBudget::newFullBudget(kYear, 250);
    EXPECT_EQ(full.flag, UserBudget::kFlagTotal);
    EXPECT_EQ(full.bookId, -1);  // no current book yet
    EXPECT_EQ(full.userid, QString());
    EXPECT_EQ(full.type, 2);
    EXPECT_EQ(full.money, 250);

    // A limit of 0 or below is replaced by 100, while the 0.5 checked after the loop stays. The
    // border is therefore at 0, not at 1.
    for (double limit : {0.0, -5.0}) {
        const UserBudget b = UserBudget::newCategoryBudget(QStringLiteral("u"), 1, 1, std::nullopt, limit,
                                                           cate(7), 2, 3);
        EXPECT_EQ(b.money, 100);
        EXPECT_EQ(b.cateid, 7);
        EXPECT_EQ(b.flag, UserBudget::kFlagCategory);
        EXPECT_EQ(b.used, 2);
        EXPECT_EQ(b.count, 3);
    }
    EXPECT_EQ(UserBudget::newCategoryBudget(QStringLiteral("u"), 1, 1, std::nullopt, 0.5, cate(7), 0, 0).money, 0.5);
}

TEST_F(BudgetTest, UsedShownAndSetters) {
    UserBudget t = total(500);
    t.used = 40;
    // The pair is the sum of the category limits, then what was spent in them. When the total's
    // own limit equals that sum, the spending of the categories is shown (30). At 501 the two
    // differ and the total's own 40 is shown.
    t.setTotalCateLimitAndUsed({500, 30});
    EXPECT_EQ(t.getHasUsed(), 30);  // limit equal to the category sum
    t.money = 501;
    EXPECT_EQ(t.getHasUsed(), 40);
    t.setUseData(70, 3);
    EXPECT_EQ(t.used, 70);
    EXPECT_EQ(t.count, 3);
    // setUseData also clears the spending of the categories, so setTotalCateLimitAndUsed has to
    // come after it, not before.
    EXPECT_EQ(t.totalCateUsed, 0);
}

TEST_F(BudgetTest, SetupArrangesGroupsOrphansAndTotal) {
    BudgetSetV2 set(kMonth);
    // Subcategory 11 comes before its head, and even before category 2, yet group 1 ends up behind
    // 2: only a head opens a group. Orphans go to the end, and the last two budgets are dropped.
    set.refresh({catBudget(30, 20, 3),   // orphan: category 3 has no budget
                 catBudget(11, 80, 1, 8), catBudget(2, 40), total(50), total(999), catBudget(1, 100, -1, 10),
                 catBudget(12, 50, 1, 5), UserBudget(5, 3, 1, 1, std::nullopt, std::nullopt),  // unknown flag
                 UserBudget(5, UserBudget::kFlagCategory, 9, 1, std::nullopt, std::nullopt)});  // no category
    // Groups in the order they were opened; subcategories after their head.
    EXPECT_EQ(cateIds(set), QList<qint64>({0, 2, 1, 11, 12, 30}));
    // Head 100 rises to its subcategories' 130; total = 40 + 130 + orphan 20.
    EXPECT_EQ(limits(set), QList<double>({190, 40, 130, 80, 50, 20}));
    // Two totals were passed in. The first one, 50, is kept and raised to the category sum of 190;
    // had the 999 been used, it would be the limit now.
    const UserBudget* full = set.getFullBudget();
    ASSERT_TRUE(full);
    EXPECT_EQ(full->totalCateLimit, 190);
    EXPECT_EQ(full->totalCateUsed, 10);  // only the head's own spent, not its subcategories'
    EXPECT_EQ(set.getTotalCateLimit(), 190);
    EXPECT_FALSE(set.budgets[1].hasSubBudgets);
    EXPECT_TRUE(set.budgets[2].hasSubBudgets);
    // Only the last subcategory below a head is marked. The orphan is last in the whole list but
    // belongs to no group, so its mark stays off.
    EXPECT_FALSE(set.budgets[3].isLastInGroup);
    EXPECT_TRUE(set.budgets[4].isLastInGroup);
    EXPECT_FALSE(set.budgets[5].isLastInGroup);
}

TEST_F(BudgetTest, SetupEdgeCases) {
    BudgetSetV2 empty(kMonth);
    // With no budgets at all, no total is made up either, so getFullBudget() can be null.
    empty.refresh({});
    EXPECT_FALSE(empty.hasSet());
    EXPECT_EQ(empty.getTotalCateLimit(), 0);
    EXPECT_FALSE(empty.getFullBudget());

    BudgetSetV2 onlySub(kMonth);
    // With at least one category budget a missing total is created. It gets the sum of the limits,
    // here the 80 of the lone orphan.
    onlySub.refresh({catBudget(11, 80, 1)});
    EXPECT_EQ(cateIds(onlySub), QList<qint64>({0, 11}));
    EXPECT_EQ(limits(onlySub), QList<double>({80, 80}));
    EXPECT_EQ(onlySub.getFullBudget()->typeinfo, QStringLiteral("2024,3"));

    BudgetSetV2 twoTotals(kMonth);
    // When two totals are given, the first wins even if the second is larger, and the second does
    // not stay in the list.
    UserBudget second = total(700);
    second.budgetId = 2;
    twoTotals.refresh({total(600), second});
    ASSERT_EQ(twoTotals.budgets.size(), 1);
    EXPECT_EQ(twoTotals.budgets[0].money, 600);

    // A later budget for the same category takes the earlier one's place.
    BudgetSetV2 dup(kMonth);
    // The later 300 replaces the 100 but keeps its place before category 2, and the total counts
    // it once: 300 + 10 = 310.
    dup.refresh({catBudget(1, 100), catBudget(2, 10), catBudget(1, 300)});
    EXPECT_EQ(cateIds(dup), QList<qint64>({0, 1, 2}));
    EXPECT_EQ(limits(dup), QList<double>({310, 300, 10}));

    // Cent amounts sum without binary noise.
    BudgetSetV2 cents(kMonth);
    cents.refresh({catBudget(1, 0.1), catBudget(2, 0.2)});
    EXPECT_EQ(cents.budgets[0].money, 0.3);
}

TEST_F(BudgetTest, AddFullAndAddCategory) {
    BudgetSetV2 set(kMonth);
    set.refresh({catBudget(1, 300), catBudget(2, 500)});
    // addFull takes only total budgets; a category budget is refused with false.
    EXPECT_FALSE(set.addFull(catBudget(3, 1), 10));
    // The new limit is the second argument, not the money of the budget passed in. 500 is below
    // the category sum of 300 + 500, so the total is raised to 800. 1000 is above it and stays.
    // The second call replaces the total, which keeps the size at 3.
    EXPECT_TRUE(set.addFull(total(0), 500));
    EXPECT_EQ(set.getFullBudget()->money, 800);
    EXPECT_TRUE(set.addFull(total(0), 1000));
    EXPECT_EQ(set.getFullBudget()->money, 1000);
    EXPECT_EQ(set.budgets.size(), 3);

    BudgetSetV2 bare(kMonth);
    EXPECT_TRUE(bare.addFull(total(0), 200));
    ASSERT_EQ(bare.budgets.size(), 1);
    EXPECT_EQ(bare.budgets[0].money, 200);

    // Change, remove, ignore, add.
    EXPECT_TRUE(set.addCategory(catBudget(1, 0), 450));
    EXPECT_EQ(limits(set), QList<double>({1000, 450, 500}));
    EXPECT_TRUE(set.addCategory(catBudget(2, 0), 0));
    EXPECT_EQ(cateIds(set), QList<qint64>({0, 1}));
    EXPECT_TRUE(set.addCategory(catBudget(9, 0), 0));
    EXPECT_EQ(cateIds(set), QList<qint64>({0, 1}));
    // The new subcategory limit of 600 is above its head's 450, so the head rises to 600. The
    // total of 1000 still covers that and does not change.
    EXPECT_TRUE(set.addCategory(catBudget(11, 0, 1), 600));
    EXPECT_EQ(cateIds(set), QList<qint64>({0, 1, 11}));
    EXPECT_EQ(limits(set), QList<double>({1000, 600, 600}));

    // A total budget and a category budget without a category are both refused.
    EXPECT_FALSE(set.addCategory(total(0), 10));
    EXPECT_FALSE(set.addCategory(UserBudget(5, UserBudget::kFlagCategory, 9, 1, std::nullopt, std::nullopt), 10));
}

TEST_F(BudgetTest, DemoList) {
    const QList<UserBudget> demo = UserBudget::buildDemoList(kMonth);
    ASSERT_EQ(demo.size(), 8);
    EXPECT_EQ(demo[0].money, 300);
    EXPECT_EQ(demo[1].category->name, QStringLiteral("Food"));
    // Only the end of the icon address is compared, because its front depends on the resource
    // host.
    EXPECT_TRUE(demo[1].category->icon->endsWith(QStringLiteral("cateic_yinshi.png")));
    EXPECT_EQ(demo[5].category->parentId, 528);
    EXPECT_EQ(demo[5].category->level, 2);
    EXPECT_EQ(demo[7].used, 1000.35);
    EXPECT_EQ(demo[2].bookId, -1);
    EXPECT_EQ(demo[2].userid, QString());
    // Without a period the demo budgets are yearly ones, although buildTypeByFilter gives -1 for
    // the same filter.
    EXPECT_EQ(UserBudget::buildDemoList(kAll)[1].type, 2);

    BudgetSetV2 set(kMonth);
    set.refresh(demo);
    // The demo budgets go through the same arrangement as real ones, and none is dropped: eight go
    // in and eight come out. Category 276 at index 6 closes its group, so 277 after it is not part
    // of that group.
    EXPECT_EQ(cateIds(set), QList<qint64>({0, 272, 273, 528, 274, 275, 276, 277}));
    EXPECT_EQ(set.budgets[3].money, 1800);
    EXPECT_EQ(set.budgets[0].money, 5200);
    EXPECT_TRUE(set.budgets[6].isLastInGroup);
}

}  // namespace
