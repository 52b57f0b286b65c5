// The bill lists, the search and the reimbursement list on small fixture
// databases: which bills each list finds, at the edges of its range, and in
// which order.
#include <gtest/gtest.h>

#include <iterator>
#include <utility>

#include <sqlite3.h>

#include "bean/book.h"
#include "bean/book_config.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/currency_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/image_filter.h"
#include "bean/filter/money_filter.h"
#include "bean/filter/source_filter.h"
#include "bean/filter/types_filter.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_error.h"
#include "core/database/db_schema.h"
#include "core/database/sqlite_connection.h"
#include "core/kv/kv.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/db_test_support.h"
#include "database/tag_dao.h"
#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/money_test_support.h"
#include "utils/session_test_support.h"

namespace {

const QString kU1 = QStringLiteral("u1");
const QString kU2 = QStringLiteral("u2");
// A multiple of 86400, so midnight in UTC. The queries that use it take plain seconds and do not
// depend on a time zone.
constexpr qint64 kDayStart = 1710028800;  // the first second of the day
// The ranges include their end, so a day ends at 86399 and the next second already belongs to the
// following day.
constexpr qint64 kDayEnd = kDayStart + 86399;  // its last second
constexpr qint64 kShared = 7;

// The defaults are part of the expected results: an untouched bill is a synced expense of 10 in
// the local book -1, owned by kU1 and without a category. Tests change just the fields they are
// about.
Bill queryBill(qint64 id, qint64 time, qint64 book = -1, const QString& user = kU1) {
    Bill b;
    b.id = id;
    b.userid = user;
    b.type = Bill::kTypeSpend;
    b.money = 10;
    b.status = Bill::kStatusSynced;
    b.time = time;
    b.bookId = book;
    b.cateid = 0;
    return b;
}

// Keeps the order of the list, so each comparison also checks the sorting. The bills must not be
// null.
QList<qint64> queryIds(const BillDao::List& bills) {
    QList<qint64> out;
    for (const auto& b : bills) out.append(b->id);
    return out;
}

Category queryCategory(qint64 id, const QString& name, qint64 parentId = -1, qint64 book = -1) {
    Category c(name, 0);
    c.id = id;
    c.userid = kU1;
    c.parentId = parentId;
    // A parent id of 0 or more makes a second-level category: Lunch with parent 10 gets level 2,
    // while Food with the default -1 gets level 1.
    c.level = parentId >= 0 ? 2 : 1;
    c.bookId = book;
    c.sort = int(id);
    return c;
}

class BillDaoQueryTest : public dbtest::DbFixture {
protected:
    // The key-value store and the user configuration are reset before KV::init, so that a switch
    // turned on by one test, such as "tagon", is not seen by the next. The database fixture has to
    // be set up first.
    void SetUp() override {
        DbFixture::SetUp();
        KV::resetForTests();
        UserApiConfigs::resetForTests();
        KV::init();
        _session.userId = kU1;
    }
    // Undoes SetUp in reverse, with the database fixture last.
    void TearDown() override {
        UserApiConfigs::resetForTests();
        KV::resetForTests();
        DbFixture::TearDown();
    }

    // Each bill is copied, so a test can go on changing its own objects without touching what was
    // saved.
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

    FakeLoginSession _session;
};

// --- lists of a period ------------------------------------------------------

TEST_F(BillDaoQueryTest, ListByTimeRangeTakesTheRightBooksUsersAndBounds) {
    // This bill lies inside the range in the user's own book, so its status alone keeps it out.
    Bill deleted = queryBill(7, kDayStart + 10);
    deleted.status = Bill::kStatusDeleted;
    // Bills 3 and 4 miss the range by one second on either side. Bill 5 is in the local book of
    // another user, and 6 and 8 are in the shared book under different users.
    save({queryBill(1, kDayStart), queryBill(2, kDayEnd), queryBill(3, kDayStart - 1), queryBill(4, kDayEnd + 1),
          queryBill(5, kDayStart + 20, -1, kU2), queryBill(6, kDayStart + 30, kShared, kU1),
          queryBill(8, kDayStart + 40, kShared, kU2), deleted});

    struct Case {
        const char* name;
        QList<qint64> books;
        std::optional<QString> member;
        QList<qint64> ids;
    };
    // The member restricts the shared book only; in the local book the user's own bills are taken
    // regardless. Merging follows time and not the order of the books: 2 at the last second, then
    // 8 at +40, 6 at +30 and 1 at 0.
    const Case cases[] = {
        {"local book: only the user's own, both edge seconds", {-1}, std::nullopt, {2, 1}},
        {"shared book: every member's", {kShared}, std::nullopt, {8, 6}},
        {"shared book, one member", {kShared}, kU2, {8}},
        {"local book ignores the member", {-1}, kU2, {2, 1}},
        {"two books merged newest first", {kShared, -1}, std::nullopt, {2, 8, 6, 1}},
        {"no book", {}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BillRangeQuery query{.start = kDayStart, .end = kDayEnd, .bookIds = c.books, .memberId = c.member};
        EXPECT_EQ(queryIds(BillDao()._listByTimeRange(kU1, query)), c.ids);
    }
}

TEST_F(BillDaoQueryTest, ListByTimeRangeOrdersOneBookAsAskedAndMergesSeveralByTime) {
    save({queryBill(1, kDayStart + 1), queryBill(2, kDayStart + 2), queryBill(3, kDayStart + 3, kShared)});
    BillRangeQuery query{.start = kDayStart, .end = kDayEnd, .bookIds = {-1}};
    query.order = QList<OrderByCol>{{QStringLiteral("time"), true}};
    EXPECT_EQ(queryIds(BillDao()._listByTimeRange(kU1, query)), (QList<qint64>{1, 2}));
    query.sortByTimeDesc = false;
    // Without an explicit order sortByTimeDesc decides, here oldest first. Bill 3 comes last
    // although its book is named first.
    query.order.reset();
    query.bookIds = {kShared, -1};
    EXPECT_EQ(queryIds(BillDao()._listByTimeRange(kU1, query)), (QList<qint64>{1, 2, 3}));
    // Several books are merged by time whatever order a caller passed.
    query.sortByTimeDesc = true;
    // All three bills cost 10, so the amount cannot account for the order 3, 2, 1; the times do.
    query.order = QList<OrderByCol>{{QStringLiteral("money"), true}};
    EXPECT_EQ(queryIds(BillDao()._listByTimeRange(kU1, query)), (QList<qint64>{3, 2, 1}));
}

TEST_F(BillDaoQueryTest, ListByTimeRangeRefusesOrderColumnsOutsideTheWhitelist) {
    save({queryBill(1, kDayStart)});
    // "remark" and "userid" are plain names that the general name check would let through, so
    // these two show that the list of allowed order columns is narrower than that check.
    for (const char* column : {"remark", "time; DROP TABLE user_bill", "userid"}) {
        BillRangeQuery query{.start = kDayStart, .end = kDayEnd, .bookIds = {-1}};
        query.order = QList<OrderByCol>{{QString::fromLatin1(column), true}};
        EXPECT_THROW(BillDao()._listByTimeRange(kU1, query), DbError) << column;
    }
    // The table still exists and still has its row, so the DROP in the column name was not run.
    EXPECT_EQ(dbtest::query(dbPath(), QStringLiteral("SELECT count(*) FROM user_bill")), QStringList{"1"});
}

TEST_F(BillDaoQueryTest, CurrencyFilterUsesTheSourceSymbolElseTheBaseCurrency) {
    Bill dollars = queryBill(1, kDayStart + 1);
    dollars.extra = BillExtra();
    dollars.extra->curr = CurrencyExtra();
    dollars.extra->curr->srcSymbol = QStringLiteral("USD");
    // Without currency data a bill counts as being in the base currency. The second query expects
    // this bill alone, which requires a base currency other than USD.
    Bill plain = queryBill(2, kDayStart + 2);
    save({dollars, plain});
    BillRangeQuery query{.start = kDayStart, .end = kDayEnd, .bookIds = {-1}, .currency = QStringLiteral("USD")};
    EXPECT_EQ(queryIds(BillDao()._listByTimeRange(kU1, query)), QList<qint64>{1});
    query.currency = UserApiConfigs::getBaseCurrency();
    EXPECT_EQ(queryIds(BillDao()._listByTimeRange(kU1, query)), QList<qint64>{2});
    // The caller's predicate still applies.
    query.dbFilter = [](const Bill&) { return false; };
    // Bill 2 still passes the currency condition, so the empty result comes from the predicate.
    EXPECT_TRUE(BillDao()._listByTimeRange(kU1, query).isEmpty());
}

TEST_F(BillDaoQueryTest, CategoryListTakesSubcategoriesWhenAsked) {
    saveCategories({queryCategory(10, QStringLiteral("Food")), queryCategory(11, QStringLiteral("Lunch"), 10),
                    queryCategory(12, QStringLiteral("Dinner"), 10), queryCategory(20, QStringLiteral("Car"))});
    Bill parent = queryBill(1, kDayStart + 5);
    parent.cateid = 10;
    Bill lunch = queryBill(2, kDayEnd);
    lunch.cateid = 11;
    Bill dinner = queryBill(3, kDayStart);
    dinner.cateid = 12;
    Bill car = queryBill(4, kDayStart + 7);
    car.cateid = 20;
    Bill car2 = queryBill(5, kDayStart + 9);
    car2.cateid = 20;
    save({parent, lunch, dinner, car, car2});
    const BillDao dao;
    // The category's own bills are included along with those of Lunch and Dinner. The order is by
    // time across all three: 2 at the last second, 1 at +5, 3 at the first.
    EXPECT_EQ(queryIds(dao._listByCategoryRange(kU1, -1, 10, kDayStart, kDayEnd, true)), (QList<qint64>{2, 1, 3}));
    EXPECT_EQ(queryIds(dao._listByCategoryRange(kU1, -1, 10, kDayStart, kDayEnd, false)), QList<qint64>{1});
    // Asking for subcategories of a category that has none must still give its own bills.
    EXPECT_EQ(queryIds(dao._listByCategoryRange(kU1, -1, 20, kDayStart, kDayEnd, true)), (QList<qint64>{5, 4}));
    // Stops the test on an empty list, because first() below needs an element.
    ASSERT_FALSE(dao._listByCategoryRange(kU1, -1, 11, kDayStart, kDayEnd, false).isEmpty());
    // The saved bill carried just cateid 11; the list itself has to attach the category object.
    EXPECT_EQ(dao._listByCategoryRange(kU1, -1, 11, kDayStart, kDayEnd, false).first()->category->name,
              QStringLiteral("Lunch"));
}

TEST_F(BillDaoQueryTest, TagListsWithNoneOneAndSeveralTags) {
    auto tagged = [](qint64 id, qint64 time, QStringList tags) {
        Bill b = queryBill(id, time);
        // An untagged bill gets no extra data at all, so the query also has to cope with bills
        // where that data is missing.
        if (!tags.isEmpty()) {
            b.extra = BillExtra();
            b.extra->tagIDs = tags;
        }
        return b;
    };
    save({tagged(1, kDayStart, {"a"}), tagged(2, kDayStart + 1, {"b", "c"}), tagged(3, kDayStart + 2, {}),
          tagged(4, kDayEnd, {"c"}), tagged(5, kDayEnd + 1, {"a"})});
    struct Case {
        QSet<QString> tags;
        QList<qint64> ids;
    };
    // No tags means no restriction, so untagged bill 3 appears too. Several tags mean any of them:
    // {"a", "b"} finds bills 1 and 2, though neither has both.
    const Case cases[] = {
        {{}, {4, 3, 2, 1}},
        {{"a"}, {1}},
        {{"c"}, {4, 2}},
        {{"a", "b"}, {2, 1}},
        {{"zzz"}, {}},
    };
    for (const Case& c : cases) {
        // The end of the range is passed before its start.
        EXPECT_EQ(queryIds(BillDao().listByTag(kU1, c.tags, kDayEnd, kDayStart)), c.ids) << c.tags.values().join(',').toStdString();
    }
    // With 0 and -1 the range does not restrict, so bill 5 from the next day is found as well.
    EXPECT_EQ(queryIds(BillDao().listByTag(kU1, {"a"}, 0, -1)), (QList<qint64>{5, 1}));
}

TEST_F(BillDaoQueryTest, AssetAndPackLists) {
    Bill spend = queryBill(1, kDayStart);
    spend.assetid = 9;
    // The two transfers touch asset 9 from opposite sides, one through fromid and one through
    // targetid, and the asset's list has to find both.
    Bill transferOut = queryBill(2, kDayStart + 1);
    transferOut.type = Bill::kTypeTransfer;
    transferOut.fromid = 9;
    transferOut.targetid = 3;
    Bill transferIn = queryBill(3, kDayEnd);
    transferIn.type = Bill::kTypeTransfer;
    transferIn.fromid = 3;
    transferIn.targetid = 9;
    Bill other = queryBill(4, kDayStart + 2);
    other.assetid = 3;
    Bill later = queryBill(5, kDayEnd + 1);
    later.assetid = 9;
    // Loops over pointers because a braced list of the bills themselves would hold copies, and the
    // pack id would be lost.
    for (Bill* b : {&spend, &transferOut, &other}) b->packId = 77;
    save({spend, transferOut, transferIn, other, later});
    const BillDao dao;
    // Takes the end before the start, like listByTag. Bill 5 is one second too late here and
    // appears in the next call, which gives no range.
    EXPECT_EQ(queryIds(dao.listByAsset(kU1, 9, kDayEnd, kDayStart)), (QList<qint64>{3, 2, 1}));
    EXPECT_EQ(queryIds(dao.listByAsset(kU1, 9)), (QList<qint64>{5, 3, 2, 1}));
    EXPECT_EQ(queryIds(dao.listByPackId(kU1, 77)), (QList<qint64>{4, 2, 1}));
    // The third argument narrows the pack to asset 3 and finds bill 4 through its assetid.
    // Transfer 2 is in the same pack and has 3 as its target, but is not listed.
    EXPECT_EQ(queryIds(dao.listByPackId(kU1, 77, 3, false)), QList<qint64>{4});
    // The last argument false turns the order to oldest first.
    EXPECT_EQ(queryIds(dao.listByPackId(kU1, 77, std::nullopt, false)), (QList<qint64>{1, 2, 4}));
    EXPECT_TRUE(dao.listByPackId(kU2, 77).isEmpty());
}

// --- search -----------------------------------------------------------------

class BillSearchTest : public BillDaoQueryTest {
protected:
    // Builds one set of bills for all the searches. Each has a distinct time, so the full result
    // has a fixed order: 2, 6, 5, 4, 3, 1 from newest to oldest. The base SetUp must run first,
    // since it prepares the database and the session.
    void SetUp() override {
        BillDaoQueryTest::SetUp();
        // Two names contain the LIKE wildcards % and _, so a keyword with these characters can
        // also be checked against category names.
        saveCategories({queryCategory(10, QStringLiteral("Food")), queryCategory(11, QStringLiteral("Lunch"), 10),
                        queryCategory(20, QStringLiteral("50% off")), queryCategory(30, QStringLiteral("a_b"))});
        Tag tag;
        tag.id = QStringLiteral("t1");
        tag.name = QStringLiteral("Trip");
        tag.userid = kU1;
        TagDao().saveAll({std::make_shared<Tag>(tag)});

        Bill b1 = queryBill(1, kDayStart);  // first second
        b1.money = 12.5;
        b1.cateid = 11;
        Bill b2 = queryBill(2, kDayEnd);  // last second
        b2.money = 3;
        // The number 12.5 is an amount in bill 1, plain text here and a source currency value in
        // bill 3, so one keyword tests three ways to match.
        b2.remark = QStringLiteral("paid 12.5 in cash");
        b2.platform = 120;
        Bill b3 = queryBill(3, kDayStart + 100);
        b3.money = 40;
        b3.extra = BillExtra();
        b3.extra->curr = CurrencyExtra();
        b3.extra->curr->srcSymbol = QStringLiteral("USD");
        b3.extra->curr->srcValue = 12.5;
        b3.extra->tagIDs = QStringList{QStringLiteral("t1")};
        b3.platform = 7;  // an import
        b3.assetid = 5;
        Bill b4 = queryBill(4, kDayStart + 200);
        b4.money = 8;
        b4.remark = QStringLiteral("Coupon 50% OFF");
        b4.images = QStringList{QStringLiteral("a.png")};
        b4.cateid = 20;
        Bill b5 = queryBill(5, kDayStart + 300);
        b5.money = 6;
        // A trap for an unescaped %: the keyword "50%" would match this remark if the sign acted
        // as a wildcard.
        b5.remark = QStringLiteral("50 percent");
        b5.platform = 1;
        b5.type = Bill::kTypeIncome;
        Bill b6 = queryBill(6, kDayStart + 400);
        // The same trap for _. The bill is still found by "a_b", but through its category 30 and
        // not through this remark.
        b6.remark = QStringLiteral("axb");
        b6.cateid = 30;
        b6.platform = 121;
        // One second after the day and with the amount 12.5, so it would turn up in the keyword
        // results if a search ignored its range.
        Bill outside = queryBill(9, kDayEnd + 1);
        outside.money = 12.5;
        save({b1, b2, b3, b4, b5, b6, outside});
    }

    // A query left at its default covers all time; it is narrowed to the test day here so that
    // bill 9 stays out. The query is taken by value, so the caller's case is not changed.
    static QList<qint64> search(BillSearchQuery query) {
        if (query.allTime) {
            query.allTime = false;
            query.start = kDayStart;
            query.end = kDayEnd;
        }
        return queryIds(BillDao()._searchInner(kU1, -1, query));
    }
};

TEST_F(BillSearchTest, FixedConditions) {
    struct Case {
        const char* name;
        BillSearchQuery query;
        QList<qint64> ids;
    };
    // Both amount limits are inclusive: 8 appears under "from 8" and under "up to 8". A minimum
    // above the maximum is dropped as a condition instead of giving an empty list, and the type -1
    // stands for all types.
    const Case cases[] = {
        {"the day, both edge seconds", {}, {2, 6, 5, 4, 3, 1}},
        {"recurring: platform 120 and 1", {.source = 120}, {2, 5}},
        {"imported: above 0, not 1, 120 or 121", {.source = 1}, {3}},
        {"installment", {.source = 121}, {6}},
        {"by hand", {.source = 0}, {4, 1}},
        {"amount from 8", {.moneyMin = 8}, {6, 4, 3, 1}},
        {"amount up to 8", {.moneyMax = 8}, {2, 5, 4}},
        {"amount 6 to 12.5", {.moneyMin = 6, .moneyMax = 12.5}, {6, 5, 4, 1}},
        {"amount 10 to 5 adds nothing", {.moneyMin = 10, .moneyMax = 5}, {2, 6, 5, 4, 3, 1}},
        {"with images", {.image = 1}, {4}},
        {"without images", {.image = 0}, {2, 6, 5, 3, 1}},
        {"income only", {.types = QList<int>{Bill::kTypeIncome}}, {5}},
        {"every type", {.types = QList<int>{-1}}, {2, 6, 5, 4, 3, 1}},
        {"bills without assets", {.noAssetOnly = true}, {2, 6, 5, 4, 1}},
        {"one asset", {.assetIds = QList<qint64>{5}}, {3}},
        {"one tag", {.tagIds = QStringList{"t1"}}, {3}},
        {"oldest first", {.desc = false}, {1, 3, 4, 5, 6, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(search(c.query), c.ids);
    }
    BillSearchQuery all;
    // Calls the DAO directly, because the helper would cut the range to the day. Bill 9 now comes
    // first as the newest.
    EXPECT_EQ(queryIds(BillDao()._searchInner(kU1, -1, all)), (QList<qint64>{9, 2, 6, 5, 4, 3, 1}));
}

TEST_F(BillSearchTest, KeywordMatchesAmountRemarkCategoryAndTagLiterally) {
    // Needed for the "trip" case: tag names are searched only while this switch is on.
    UserApiConfigs::updateUserSwitch(QStringLiteral("tagon"), 1);
    struct Case {
        const char* keyword;
        bool includeSub;
        QList<qint64> ids;
    };
    // No bill sits directly in Food, so "food" finds bill 1 through Lunch when subcategories are
    // included and nothing when they are not.
    const Case cases[] = {
        {"12.5", true, {2, 3, 1}},       // amount, currency source value, remark
        {"  12.5  ", true, {2, 3, 1}},   // trimmed
        {"50%", true, {4}},              // category and remark, % taken literally (not "50 percent")
        {"a_b", true, {6}},              // _ taken literally: "axb" is no match by remark
        {"food", true, {1}},             // a top-level category finds its subcategories' bills
        {"food", false, {}},
        {"LUNCH", true, {1}},
        {"trip", true, {3}},             // tag name
        {"coupon", true, {4}},           // remark, ignoring case
        {"nothing", true, {}},
        {"   ", true, {2, 6, 5, 4, 3, 1}},  // blank: no keyword
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(search({.keyword = QString::fromUtf8(c.keyword), .includeSubCategories = c.includeSub}), c.ids);
    }
}

// An amount keyword finds its bills whichever decimal mark was typed, also
// where the point groups thousands.
TEST_F(BillSearchTest, AmountKeywordFindsTheBillsWithEitherMark) {
    // In German format the comma is the decimal mark and the point groups thousands, so "12.50"
    // must not be read as 1250. Bill 2 is missing from the result because its remark contains
    // "12.5", which none of these keywords matches as text.
    ScopedSeparators separators{QLocale(QStringLiteral("de_DE"))};
    for (const char* keyword : {"12,5", "12,50", "12.50"}) {
        SCOPED_TRACE(keyword);
        EXPECT_EQ(search({.keyword = QString::fromUtf8(keyword)}), (QList<qint64>{3, 1}));
    }
}

TEST_F(BillSearchTest, KeywordIgnoresCaseBeyondAscii) {
    Bill accented = queryBill(7, kDayStart + 500);
    // The remark is in capitals and the keywords are in small letters. SQLite's own LIKE ignores
    // case for ASCII letters only, so it would not find these.
    accented.remark = QString::fromUtf8("Caf\u00c9 \u00c9T\u00c9 \u0414\u041e\u041c");
    save({accented});
    for (const char* keyword : {"caf\u00e9", "\u00e9t\u00e9", "\u0434\u043e\u043c"}) {
        SCOPED_TRACE(keyword);
        EXPECT_EQ(search({.keyword = QString::fromUtf8(keyword)}), QList<qint64>{7});
    }
}

TEST_F(BillSearchTest, TagNamesAreSearchedOnlyWithTagsSwitchedOn) {
    EXPECT_TRUE(search({.keyword = QStringLiteral("trip")}).isEmpty());
    // The same search runs before and after, with nothing changed but the switch, so its value
    // must be looked up at each search.
    UserApiConfigs::updateUserSwitch(QStringLiteral("tagon"), 1);
    EXPECT_EQ(search({.keyword = QStringLiteral("trip")}), QList<qint64>{3});
}

// The remarks' search index finds exactly what reading every remark finds,
// whatever remarks and keywords hold: LIKE's pattern characters, quotes,
// backslashes, letters beyond ASCII in any case, CJK and emoji; a keyword
// too short for a trigram reads the remarks either way.
TEST_F(BillSearchTest, IndexedSearchFindsWhatReadingEveryRemarkFinds) {
    const char* remarks[] = {
        "100% sure",                                      // 100
        "a_b and a%b",                                    // 101
        "it's \"quoted\" here",                           // 102
        "back\\slash\\path",                              // 103
        "\u5348\u996d \u548c \u540c\u4e8b \u805a\u9910",  // 104: lunch with colleagues
        "party \U0001F389\U0001F389 night",               // 105
        "MiXeD CaSe Remark",                              // 106
        "\u03a3\u038a\u03a3\u03a5\u03a6\u039f\u03a3",     // 107: Greek capitals
        "Stra\u00dfe",                                    // 108
        "Kelvin 5\u212a",                                 // 109: the Kelvin sign folds to k
        "ab",                                             // 110: too short to index
        "  spaced  out  ",                                // 111
    };
    QList<Bill> bills;
    for (qint64 i = 0; i < qint64(std::size(remarks)); ++i) {
        // The position in the array gives both the id and the time, so later remarks are newer and
        // the expected ids run downwards: "%" gives 101 before 100. The times stay within the test
        // day that the helper searches.
        Bill b = queryBill(100 + i, kDayStart + 1000 + i);
        b.remark = QString::fromUtf8(remarks[i]);
        bills.append(b);
    }
    save(bills);
    struct Case {
        const char* keyword;
        QList<qint64> ids;
    };
    const Case cases[] = {
        {"100%", {100}},
        {"%", {101, 100, 4}},  // remarks and the category "50% off"
        {"a%b", {101}},
        {"_b and", {101}},
        {"\"quoted\"", {102}},
        {"'s \"", {102}},
        {"\\slash\\", {103}},
        {"\u540c\u4e8b \u805a", {104}},
        {"\u5348\u996d", {104}},
        {"y \U0001F389", {105}},
        {"\U0001F389\U0001F389", {105}},
        {"mixed case", {106}},
        {"REMARK", {106}},
        {"\u03c3\u03af\u03c3\u03c5\u03c6\u03bf\u03c2", {107}},  // small letters, final sigma
        {"STRA\u1e9eE", {108}},                                  // capital sharp s
        {"n 5k", {109}},
        {"5K", {109}},
        {"ab", {110}},
        {"d  o", {111}},
        {"nothing here", {}},
    };
    SqliteConnection& db = DBProvider::db().database();
    // Without the index the first pass would read the remarks as well, and comparing the two
    // passes would prove nothing.
    ASSERT_TRUE(DBProvider::hasSearchIndex(db));
    QList<QList<qint64>> indexed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        // Kept for the second pass, which has to reproduce the same ids in the same order.
        indexed.append(search({.keyword = QString::fromUtf8(c.keyword)}));
        EXPECT_EQ(indexed.last(), c.ids);
    }
    // Removes the index while leaving the bills as they are, so the same searches now have to take
    // the other route.
    for (const QString& sql : DbSchema::searchIndexDropSql()) db.exec(sql);
    ASSERT_FALSE(DBProvider::hasSearchIndex(db));
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].keyword);
        // Compared with the first pass rather than the expected ids, so a difference here points
        // to the two routes disagreeing.
        EXPECT_EQ(search({.keyword = QString::fromUtf8(cases[i].keyword)}), indexed[i]);
    }
}

// A keyword of three characters or more is looked up in the index; a
// shorter one reads the remarks.
TEST_F(BillSearchTest, OnlyKeywordsOfATrigramReadTheIndex) {
    QStringList statements;
    // The trace belongs to a single connection, so it has to be set on the one the DAO uses.
    sqlite3* db = DBProvider::db().database().handle();
    // Captures nothing, so that it converts to the plain function pointer SQLite expects. The list
    // arrives through the context pointer, and for this event the third argument is the statement
    // about to run.
    const auto trace = [](unsigned, void* list, void* statement, void*) -> int {
        static_cast<QStringList*>(list)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))));
        return 0;
    };
    // The length counts characters, not storage units. Three CJK characters are enough for the
    // index, while two emoji are not, although they take four UTF-16 units in a QString.
    for (const auto& [keyword, indexed] : {std::pair{"cash", true}, std::pair{"\u5348\u996d\u5348", true},
                                           std::pair{"ca", false}, std::pair{"\U0001F389\U0001F389", false}}) {
        SCOPED_TRACE(keyword);
        statements.clear();
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, trace, &statements);
        search({.keyword = QString::fromUtf8(keyword)});
        // Ends the trace before the texts are read. SQLite holds a pointer to the local list,
        // which must not be used once the test has returned.
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        const QString all = statements.join(QLatin1Char('\n'));
        // Exactly one of the two routes may appear: the index for long keywords, reading the
        // remarks for short ones.
        EXPECT_EQ(all.contains(QLatin1String("bill_search MATCH")), indexed) << all.toStdString();
        EXPECT_EQ(all.contains(QLatin1String("zt_contains(remark")), !indexed) << all.toStdString();
    }
}

// --- reimbursement list -----------------------------------------------------

TEST_F(BillDaoQueryTest, ReimbursementListByState) {
    Bill open = queryBill(1, kDayStart);
    open.type = Bill::kTypeBaoxiao;
    open.remark = QStringLiteral("taxi");
    Bill done = queryBill(2, kDayStart + 1);
    done.type = Bill::kTypeBaoxiao;
    done.extra = BillExtra();
    // The entry names bill 3 with the amount 10. This is what marks the bill as reimbursed, while
    // bill 1 has no such entry and counts as open.
    done.extra->bxs = BillAmountMap{{3, 10.0}};
    // The receiving side of the reimbursement, pointing back to bill 2. It has a type of its own
    // and is not listed in any state.
    Bill received = queryBill(3, kDayStart + 2);
    received.type = Bill::kTypeBaoxiaoed;
    received.extra = BillExtra();
    received.extra->bxsid = 2;
    Bill waiting = queryBill(4, kDayStart + 3);
    waiting.type = Bill::kTypeBaoxiao;
    // The type fits, so it is this status that keeps the bill out of the lists.
    waiting.status = Bill::kStatusChanged;
    // A bill with an empty user id still belongs in the local book's list, next to the user's own.
    Bill ownerless = queryBill(5, kDayStart + 4, -1, QString());
    ownerless.type = Bill::kTypeBaoxiao;
    Bill otherBook = queryBill(6, kDayStart + 5, kShared);
    otherBook.type = Bill::kTypeBaoxiao;
    save({open, done, received, waiting, ownerless, otherBook});

    const BillDao dao;
    EXPECT_EQ(queryIds(dao.loadBaoxiao(kU1, -1, BXFilterType::all, std::nullopt)), (QList<qint64>{5, 2, 1}));
    const BillDao::List notYet = dao.loadBaoxiao(kU1, -1, BXFilterType::not_, std::nullopt);
    EXPECT_EQ(queryIds(notYet), (QList<qint64>{5, 1}));
    // Open bills leave the field unset rather than holding an empty list, so callers can test
    // has_value().
    for (const auto& b : notYet) EXPECT_FALSE(b->baoxiaoBills.has_value());
    const BillDao::List reimbursed = dao.loadBaoxiao(kU1, -1, BXFilterType::onlyHas, std::nullopt);
    ASSERT_EQ(queryIds(reimbursed), QList<qint64>{2});
    ASSERT_TRUE(reimbursed.first()->baoxiaoBills.has_value());
    // The list resolves the ids in bxs to bills, here bill 3 alone.
    EXPECT_EQ(reimbursed.first()->baoxiaoBills->size(), 1);
    EXPECT_EQ(queryIds(dao.loadBaoxiao(kU1, -1, BXFilterType::all, QStringLiteral("TAXI"))), QList<qint64>{1});
    // A blank keyword finds nothing here, whereas in the general search it counts as no keyword
    // and restricts nothing.
    EXPECT_TRUE(dao.loadBaoxiao(kU1, -1, BXFilterType::all, QStringLiteral("   ")).isEmpty());
    EXPECT_EQ(toString(BXFilterType::not_), QStringLiteral("BXFilterType.not"));
}

TEST_F(BillDaoQueryTest, ClearingABookRemovesItsRangeEdgesToo) {
    save({queryBill(1, kDayStart), queryBill(2, kDayEnd), queryBill(3, kDayEnd + 1), queryBill(4, kDayStart - 1)});
    // Both edge seconds are inside the range, and the bills one second beyond on either side stay.
    // The rows are really gone from the table, not marked as deleted.
    EXPECT_EQ(BillDao().clearBook(kU1, -1, kDayStart, kDayEnd), 2);
    EXPECT_EQ(dbtest::query(dbPath(), QStringLiteral("SELECT id FROM user_bill ORDER BY id")), (QStringList{"3", "4"}));
}

// --- the lists over the filter objects --------------------------------------

// Local seconds of a wall-clock moment in the test's time zone.
qint64 localSecs(int y, int m, int d, int h = 0, int min = 0, int sec = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, sec)).toSecsSinceEpoch();
}

// Adds the books in the given order, which the search over several books depends on. An empty list
// gives a filter that finds nothing in the lists by time.
BookFilter booksOf(const QList<qint64>& ids) {
    BookFilter filter;
    for (const qint64 id : ids) filter.addBook(Book(id, kU1));
    return filter;
}

class BillFilterListTest : public BillDaoQueryTest {
protected:
    // As a member it is in place before SetUp and the test body run, so the bill times and the
    // periods of the date filters are computed in the same zone.
    ScopedTimeZone _zone{"Asia/Shanghai"};
};

TEST_F(BillFilterListTest, ListByTimeTakesTheFiltersPeriodInTheChosenBooks) {
    const qint64 first = localSecs(2024, 3, 1);
    const qint64 last = localSecs(2024, 3, 31, 23, 59, 59);
    save({queryBill(1, first), queryBill(2, last), queryBill(3, first - 1), queryBill(4, last + 1),
          queryBill(5, first + 50, -1, kU2), queryBill(6, first + 60, kShared, kU1),
          queryBill(7, first + 70, kShared, kU2), queryBill(8, localSecs(2024, 3, 5, 12))});
    const DateFilter march = DateFilter::create(2024, 3);
    // With "m5" the book's March runs from 5 March to 4 April. That takes in bill 4 at the start
    // of April and drops bill 1 on the first of March.
    const BookConfig fromThe5th(QStringLiteral("m5"));
    DateFilter day;
    // Any moment of the day selects all of it: 10 o'clock is passed in, and the bill at 23:59:59
    // is found.
    day.setSingleDayFilter(localSecs(2024, 3, 31, 10));

    struct Case {
        const char* name;
        QList<qint64> books;
        DateFilter filter;
        const BookConfig* config;
        std::optional<QString> member;
        QList<qint64> ids;
    };
    // The year also takes in bill 3 from the last second of February. The configuration is held by
    // pointer, so the object above has to outlive the cases.
    const Case cases[] = {
        {"local book, first and last second", {-1}, march, nullptr, std::nullopt, {2, 8, 1}},
        {"shared book, every member", {kShared}, march, nullptr, std::nullopt, {7, 6}},
        {"shared book, one member", {kShared}, march, nullptr, kU2, {7}},
        {"two books merged newest first", {kShared, -1}, march, nullptr, std::nullopt, {2, 8, 7, 6, 1}},
        {"a book month from the 5th", {-1}, march, &fromThe5th, std::nullopt, {4, 2, 8}},
        {"a year", {-1}, DateFilter::newYearFilter(2024), nullptr, std::nullopt, {4, 2, 8, 1, 3}},
        {"one day", {-1}, day, nullptr, std::nullopt, {2}},
        {"no book", {}, march, nullptr, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(queryIds(BillDao().listByTime(kU1, booksOf(c.books), c.filter, c.config, {.memberId = c.member})),
                  c.ids);
    }
    // The day and member lists are the same list without a configuration.
    EXPECT_EQ(queryIds(BillDao().listByDay(kU1, day, booksOf({-1}))), QList<qint64>{2});
    // The member applies to the shared book alone: bill 6 drops out there, while the user's own
    // bills 1, 2 and 8 stay.
    EXPECT_EQ(queryIds(BillDao().listByMember(kU1, kU2, march, booksOf({kShared, -1}))), (QList<qint64>{2, 8, 7, 1}));
    // Oldest first, and a whitelisted order for one book.
    EXPECT_EQ(queryIds(BillDao().listByTime(kU1, booksOf({kShared, -1}), march, nullptr, {.sortByTimeDesc = false})),
              (QList<qint64>{1, 6, 7, 8, 2}));
    EXPECT_EQ(queryIds(BillDao().listByTime(kU1, booksOf({-1}), march, nullptr,
                                            {.order = QList<OrderByCol>{{QStringLiteral("time"), true}}})),
              (QList<qint64>{1, 8, 2}));
}

TEST_F(BillFilterListTest, ListByTimeAppliesTheCurrencyAndTheCallersPredicate) {
    const qint64 first = localSecs(2024, 3, 1);
    Bill dollars = queryBill(1, first + 1);
    dollars.extra = BillExtra();
    dollars.extra->curr = CurrencyExtra();
    dollars.extra->curr->srcSymbol = QStringLiteral("USD");
    Bill plain = queryBill(2, first + 2);
    plain.money = 99;
    save({dollars, plain});
    CurrencyFilter usd;
    usd.currency = QStringLiteral("USD");
    CurrencyFilter base;
    base.currency = UserApiConfigs::getBaseCurrency();
    const DateFilter march = DateFilter::create(2024, 3);
    const BookFilter local = booksOf({-1});
    EXPECT_EQ(queryIds(BillDao().listByTime(kU1, local, march, nullptr, {.currencyFilter = &usd})), QList<qint64>{1});
    // Despite its name listByDay takes the filter's whole period, here a month.
    EXPECT_EQ(queryIds(BillDao().listByDay(kU1, march, local, &base)), QList<qint64>{2});
    const auto big = [](const Bill& b) { return b.money > 50; };
    EXPECT_EQ(queryIds(BillDao().listByTime(kU1, local, march, nullptr, {.dbFilter = big})), QList<qint64>{2});
    // The conditions are joined by AND: the USD bill costs just 10, and the bill costing 99 is not
    // in USD.
    EXPECT_TRUE(BillDao().listByTime(kU1, local, march, nullptr, {.currencyFilter = &usd, .dbFilter = big}).isEmpty());
}

TEST_F(BillFilterListTest, ListByCategoryTakesTheFiltersPeriodAndSubcategories) {
    saveCategories({queryCategory(10, QStringLiteral("Food")), queryCategory(11, QStringLiteral("Lunch"), 10)});
    const qint64 first = localSecs(2024, 3, 1);
    const qint64 last = localSecs(2024, 3, 31, 23, 59, 59);
    Bill parent = queryBill(1, first);
    parent.cateid = 10;
    Bill lunch = queryBill(2, last);
    lunch.cateid = 11;
    // One second after the calendar month, so it appears only with the configuration that starts
    // the month on the 5th.
    Bill april = queryBill(3, last + 1);
    april.cateid = 11;
    Bill shared = queryBill(4, first + 5, kShared, kU2);
    shared.cateid = 10;
    save({parent, lunch, april, shared});
    const DateFilter march = DateFilter::create(2024, 3);
    const BillDao dao;
    EXPECT_EQ(queryIds(dao.listByCategory(kU1, -1, 10, march, nullptr, true)), (QList<qint64>{2, 1}));
    EXPECT_EQ(queryIds(dao.listByCategory(kU1, -1, 10, march, nullptr, false)), QList<qint64>{1});
    // In the shared book the bill belongs to another user and is still found.
    EXPECT_EQ(queryIds(dao.listByCategory(kU1, kShared, 10, march, nullptr, true)), QList<qint64>{4});
    const BookConfig fromThe5th(QStringLiteral("m5"));
    EXPECT_EQ(queryIds(dao.listByCategory(kU1, -1, 11, march, &fromThe5th, false)), (QList<qint64>{3, 2}));
}

TEST_F(BillFilterListTest, SearchOverFilterObjectsJoinsTheBooksInOrder) {
    const qint64 first = localSecs(2024, 3, 1);
    const qint64 last = localSecs(2024, 3, 31, 23, 59, 59);
    Bill a = queryBill(1, first);
    a.remark = QStringLiteral("rent 100%");
    Bill b = queryBill(2, last);
    b.money = 30;
    b.images = QStringList{QStringLiteral("x.png")};
    Bill c = queryBill(3, first + 10, kShared, kU2);
    c.remark = QStringLiteral("rent 100x");
    c.money = 40;
    Bill d = queryBill(4, last + 1);
    d.remark = QStringLiteral("rent 100%");
    save({a, b, c, d});
    const DateFilter march = DateFilter::create(2024, 3);
    const BookFilter both = booksOf({-1, kShared});
    const BillDao dao;

    // The last second of the period is found; the books keep their order.
    EXPECT_EQ(queryIds(dao.search(kU1, both, {.dateFilter = &march})), (QList<qint64>{2, 1, 3}));
    EXPECT_EQ(queryIds(dao.search(kU1, both, {})), (QList<qint64>{4, 2, 1, 3}));
    // Bill 3 would match if % were a wildcard, and bill 4 has the right text but lies outside the
    // month.
    EXPECT_EQ(queryIds(dao.search(kU1, both, {.keyword = QStringLiteral("100%"), .dateFilter = &march})),
              QList<qint64>{1});
    MoneyFilter money;
    // Only the lower limit is set, leaving the upper side open: 30 and 40 pass, the default 10
    // does not.
    money.min = 20;
    EXPECT_EQ(queryIds(dao.search(kU1, both, {.dateFilter = &march, .moneyFilter = &money})), (QList<qint64>{2, 3}));
    ImageFilter images;
    images.value = ImageFilter::kWith;
    EXPECT_EQ(queryIds(dao.search(kU1, both, {.imageFilter = &images})), QList<qint64>{2});
    SourceFilter byHand;
    byHand.source = SourceFilter::kByHand;
    EXPECT_EQ(queryIds(dao.search(kU1, booksOf({kShared}), {.sourceFilter = &byHand})), QList<qint64>{3});
    TypesFilter income;
    income.add(Bill::kTypeIncome);
    EXPECT_TRUE(dao.search(kU1, both, {.typesFilter = &income}).isEmpty());
    // A types filter with nothing chosen restricts nothing (and is no SQL error).
    TypesFilter none;
    // Cleared explicitly so that no type is left chosen, whatever a new filter starts with.
    none.types.clear();
    EXPECT_EQ(dao.search(kU1, both, {.typesFilter = &none}).size(), 4);
    // Oldest first turns the order around within each book only; the books themselves stay in the
    // order they were added.
    EXPECT_EQ(queryIds(dao.search(kU1, both, {.dateFilter = &march, .desc = false})), (QList<qint64>{1, 2, 3}));
}

}  // namespace
