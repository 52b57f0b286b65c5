// The bill lists read bills straight from the statement; they must give
// exactly the bills the JSON form of each row gives: every column, nulls,
// the largest ids, the extra data, the images, values of unexpected kinds
// and rows that cannot be read at all.
#include <gtest/gtest.h>

#include <limits>

#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "database/bill_dao.h"
#include "database/bill_row_reader.h"
#include "database/db_test_support.h"
#include "utils/login_session.h"
#include "utils/session_test_support.h"

namespace {

// Every field a bill gets from its row or from the loader, as one text.
std::string billRowReaderDump(const Bill& b) {
    // The ordered JSON keeps its keys in the order they were added, so two equal bills give the
    // same text and a plain string comparison is enough.
    nlohmann::ordered_json j = b.toJson();
    const auto engaged = [](const auto& v) { return v.has_value(); };
    // Ten flags in a fixed order say which optional fields hold a value. An empty remark and an
    // absent one are different results here, even where the rest of the text might look alike.
    j["~present"] = {engaged(b.remark),  engaged(b.cateid),   engaged(b.descinfo), engaged(b.extra),
                     engaged(b.fromact), engaged(b.targetact), engaged(b.userName), engaged(b.bookName),
                     engaged(b.images),  engaged(b.category)};
    // The image keys are listed one by one and in order, so a lost, added or swapped key changes
    // the text. An engaged but empty list still writes "~images": [], while an absent one writes
    // nothing.
    if (b.images) {
        nlohmann::ordered_json images = nlohmann::ordered_json::array();
        for (const QString& key : *b.images) images.push_back(key.toStdString());
        j["~images"] = images;
    }
    // Tags, the parent category and the sub-bills come from the loader rather than from the row.
    // Each is written only when set, so a bill read alone and one from a list can share this dump.
    if (b.tagList) {
        nlohmann::ordered_json tags = nlohmann::ordered_json::array();
        for (const Tag& tag : *b.tagList) tags.push_back(tag.toJson());
        j["~tags"] = tags;
    }
    if (b.parentCategory) j["~parent"] = b.parentCategory->toJson();
    // The pairs hold pointers so that the lists are not copied: *subs is the field, tested for
    // being set, and **subs is the list of bills in it. Sub-bills are written with toJson() only,
    // so their own loaded parts are not compared.
    for (const auto& [key, subs] : {std::pair{"~refunds", &b.refundBills}, std::pair{"~baoxiaos", &b.baoxiaoBills}}) {
        if (!*subs) continue;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Bill& sub : **subs) list.push_back(sub.toJson());
        j[key] = list;
    }
    // An indent of 1 puts each value on its own line, which makes the differing field easy to find
    // when an expectation prints two dumps.
    return j.dump(1);
}

// The bill the JSON path makes of the statement's current row, or the
// error it throws.
std::optional<Bill> jsonPathBill(const SqliteStatement& statement, std::string& error) {
    // Both row() and fromJson() are inside the try, so a failure in either counts as the JSON
    // path's error. `error` is left untouched on success, so callers pass a fresh empty string and
    // can read empty as "no error".
    try {
        return Bill::fromJson(statement.row());
    } catch (const std::exception& e) {
        error = e.what();
    }
    return std::nullopt;
}

// Googletest builds a new fixture for each test, so fill() runs before each one. The tests count
// on exactly its rows: 72 in user_bill, of which 64 can be read. Adding or removing a row there
// means changing those numbers in every test.
class BillRowReaderTest : public dbtest::DbFixture {
protected:
    // The parent's SetUp has to come first and fill() last, since fill() already writes to the
    // database. The session user u1 is the owner of the categories, the tags and most of the
    // bills.
    void SetUp() override {
        dbtest::DbFixture::SetUp();
        _session.userId = QStringLiteral("u1");
        fill();
    }

    SqliteConnection& db() { return DBProvider::db().database(); }

    // `values` is pasted into the SQL as it stands, so it must hold 23 SQL literals in the order
    // of the column list below, with text already quoted. This allows nulls and odd values that a
    // Bill object could not carry.
    void insert(const QString& values) {
        db().execute(QStringLiteral(
                         "INSERT INTO user_bill (id, userid, type, remark, money, status, cateid, time, createtime, "
                         "updatetime, assetid, fromid, targetid, descinfo, extra, fromact, targetact, packid, bookid, "
                         "images, platform, username, bookname) VALUES (") +
                     values + QLatin1Char(')'));
    }

    // A bill of every kind, with every column in use, saved the program's
    // way; then rows written directly with nulls, extremes and values of
    // the wrong kind.
    void fill() {
        // Lunch (11) lies under Food (10), which has no parent. Bills with cateid 11 therefore
        // have a parent category to load, and those with cateid 10 have none.
        db().execute(QStringLiteral("INSERT INTO category (id, name, type, parentid, level, userid, bookid) "
                                    "VALUES (10, 'Food', 0, -1, 1, 'u1', -1), (11, 'Lunch', 0, 10, 2, 'u1', -1)"));
        db().execute(QStringLiteral("INSERT INTO bill_tags8 (id, name, userid, groupid) "
                                    "VALUES ('t1', 'Trip', 'u1', 'g'), ('t2', 'Work', 'u1', 'g')"));
        const int types[] = {Bill::kTypeSpend,       Bill::kTypeIncome,       Bill::kTypeTransfer,
                             Bill::kTypeCreditRepay, Bill::kTypeDebtReceive,  Bill::kTypeBaoxiao,
                             Bill::kTypeDebtBorrow,  Bill::kTypeDebtLend,     Bill::kTypeDebtRepay,
                             Bill::kTypeInterestPaid, Bill::kTypeInterestReceived, Bill::kTypeRefund,
                             Bill::kTypeBaoxiaoed};
        BillDao::List bills;
        // The id is raised before use, so the kinds get 1001 to 1013 in the order of `types`:
        // spend is 1001, baoxiao 1006, refund 1012 and baoxiaoed 1013. The links between bills
        // further down name these ids, so reordering `types` would break them.
        qint64 id = 1000;
        for (const int type : types) {
            auto b = std::make_shared<Bill>();
            b->id = ++id;
            b->userid = QStringLiteral("u1");
            b->type = type;
            // The remainders spread different values over the kinds. Id 1001 gets money 12.34, the
            // synced status, cateid 11 and packId -1; id 1004 gets 15.34, the changed status,
            // cateid 11 and packId 77.
            b->money = 12.34 + double(id % 7);
            b->status = id % 2 ? Bill::kStatusSynced : Bill::kStatusChanged;
            b->time = 1700000000 + id;
            b->createtime = b->time - 5;
            b->updatetime = b->time + 5;
            b->cateid = id % 3 ? 11 : 10;
            b->assetid = 3;
            // Only the transfer has real accounts on both sides; the other kinds carry -1.
            b->fromid = type == Bill::kTypeTransfer ? 3 : -1;
            b->targetid = type == Bill::kTypeTransfer ? 4 : -1;
            // The three characters take two, three and four bytes in UTF-8, and the last one is a
            // surrogate pair in a QString, so a wrong length or conversion would show in the
            // remark.
            b->remark = QStringLiteral("Kind %1 \u00e9\u4e2d \U0001F600").arg(type);
            b->descinfo = QStringLiteral("Cash->Bank");
            b->fromact = QStringLiteral("from");
            b->targetact = QStringLiteral("target");
            b->packId = id % 4 ? -1 : 77;
            b->platform = type == Bill::kTypeSpend ? Bill::kPlatformRepeatTask : 0;
            b->userName = QStringLiteral("Ann");
            b->bookName = QStringLiteral("Home");
            b->images = QStringList{QStringLiteral("img/%1.jpg").arg(id), QStringLiteral("img/b.jpg")};
            BillExtra extra;
            extra.flag = BillExtra::kFlagNotCount;
            // "gone" has no row in bill_tags8, so both paths must also treat a tag id without a
            // tag alike.
            extra.tagIDs = QStringList{QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("gone")};
            if (type == Bill::kTypeTransfer) extra.transfee = 1.5;
            // The refund (1012) points back to the spend bill 1001, and the baoxiaoed bill (1013)
            // to 1006. The other direction is set below through rfds and bxs, so the loader finds
            // matching links on both sides.
            if (type == Bill::kTypeRefund) extra.refundsid = 1001;
            if (type == Bill::kTypeBaoxiaoed) extra.bxsid = 1006;
            if (type == Bill::kTypeSpend) {
                CurrencyExtra curr;
                curr.srcSymbol = QStringLiteral("USD");
                curr.srcValue = 2.5;
                curr.baseSymbol = QStringLiteral("CNY");
                curr.baseValue = 18.1;
                extra.curr = curr;
                // The map goes from the id of the refund bill to its amount: 3.0 from bill 1012.
                extra.rfds = BillAmountMap{{1012, 3.0}};
            }
            if (type == Bill::kTypeBaoxiao) {
                extra.baoxiaoed = 1;
                // Bill 1013 covers 4.0 of this one, the counterpart of its bxsid 1006.
                extra.bxs = BillAmountMap{{1013, 4.0}};
            }
            b->extra = extra;
            bills.append(b);
        }
        // Texts that repeat from row to row, more different ones than a
        // reader keeps at once, and of one length, differing in one letter:
        // the same bill texts read again must never take another row's.
        for (int i = 0; i < 44; ++i) {
            auto b = std::make_shared<Bill>();
            b->id = 1100 + i;
            // Every third row belongs to u2, so the user id changes between neighbouring rows too.
            // The tests list without a condition, so these rows still count among the 64.
            b->userid = i % 3 ? QStringLiteral("u1") : QStringLiteral("u2");
            b->type = Bill::kTypeSpend;
            b->money = 1 + i;
            b->status = Bill::kStatusSynced;
            b->time = 1600000000 + i;
            // The remarks repeat after 20 rows, the descinfo after 19 and the tag after 21, so the
            // texts never repeat together. Row 20 has "note a" again, as row 0 does, but with
            // "Asset 1" and tag "tu" instead of "Asset 0" and "ta".
            b->remark = QStringLiteral("note %1").arg(QChar(u'a' + i % 20));
            b->descinfo = QStringLiteral("Asset %1").arg(i % 19);
            b->cateid = 10;
            BillExtra extra;
            extra.tagIDs = QStringList{QStringLiteral("t%1").arg(QChar(u'a' + i % 21))};
            // Only some rows get the second tag and the fee, so extra texts differ in shape as
            // well as in letters. The fee is 0.5 for i = 0 and 1.5 for i = 5.
            if (i % 4 == 0) extra.tagIDs->append(QStringLiteral("t2"));
            if (i % 5 == 0) extra.transfee = 0.5 + i % 2;
            b->extra = extra;
            bills.append(b);
        }
        // These bills are written by the DAO itself, so their extra and images columns hold the
        // text the program really stores. The rows after this go in as raw SQL.
        BillDao().saveAll(bills);

        // The 64-bit limits are passed as text and become SQL integer literals. A reader that went
        // through double or int on the way would change them.
        const QString max = QString::number(std::numeric_limits<qint64>::max());
        const QString min = QString::number(std::numeric_limits<qint64>::min());
        // Every nullable column null.
        insert(QStringLiteral("2001, 'u1', 0, NULL, 1, 1, NULL, 5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                              "NULL, NULL, NULL, NULL, NULL, NULL, NULL"));
        // The largest and smallest ids anywhere an id goes.
        insert(QStringLiteral("%1, 'u1', 1, '', 0.1, 2, %1, %1, %1, %2, %1, %2, %1, '', 'null', '', '', %1, %1, '[]', "
                              "2147483647, '', ''")
                   .arg(max, min));
        // The lowest id goes with the lowest 32-bit type and platform, a negative amount and zero
        // times. The extra and images columns hold empty text here, which is not the same as null.
        insert(QStringLiteral("%1, 'u1', -2147483648, 'x', -7, 1, -1, 0, 0, 0, -1, -1, -1, 'd', '', NULL, NULL, -1, -1, "
                              "'', -2147483648, NULL, NULL")
                   .arg(min));
        // Texts of JSON: blank, "null", empty lists, nulls among the images.
        insert(QStringLiteral("2002, 'u1', 0, 'r', 3, 1, 0, 6, 1, 1, 1, 1, 1, 'd', '[]', 'a', 'b', -1, -1, 'null', 0, "
                              "'n', 'b'"));
        // The extra text is only blanks, and the null between two image names must be handled the
        // same way by both paths.
        insert(QStringLiteral("2003, 'u1', 0, 'r', 3, 1, 0, 7, 1, 1, 1, 1, 1, 'd', '  ', 'a', 'b', -1, -1, "
                              "'[\"a.jpg\",null,\"b.jpg\"]', 0, 'n', 'b'"));
        // Values of another kind than the column's: the JSON path reads them.
        insert(QStringLiteral("2004, 'u1', 0, 'r', 3, 1, 10, 8, 1700000000.75, -3.5, 1, 1, 1, 'd', NULL, 'a', 'b', -1, "
                              "'7', NULL, 0, 'n', 'b'"));
        // The numbers inside the extra text are JSON strings, "1" and "2.5", and bookid is text
        // with blanks around its digits.
        insert(QStringLiteral("2005, 'u1', 0, 'r', 3, 1, 10, 9, 1, 1, 1, 1, 1, 'd', "
                              "'{\"baoxiaoed\":\"1\",\"transfee\":\"2.5\",\"tags\":[\"t1\"]}', 'a', 'b', -1, ' 12 ', "
                              "NULL, 0, 'n', 'b'"));
        // Rows that cannot be read: each path skips them.
        insert(QStringLiteral("3001, NULL, 0, 'r', 3, 1, 0, 10, 1, 1, 1, 1, 1, 'd', NULL, 'a', 'b', -1, -1, NULL, 0, "
                              "'n', 'b'"));
        // 1099511627776 is 2^40, which SQLite stores without trouble but a 32-bit type cannot
        // hold. Cutting it to its low 32 bits would give 0, a valid-looking type, so the row has
        // to fail rather than be shortened.
        insert(QStringLiteral("3002, 'u1', 1099511627776, 'r', 3, 1, 0, 11, 1, 1, 1, 1, 1, 'd', NULL, 'a', 'b', -1, -1, "
                              "NULL, 0, 'n', 'b'"));
        // Each of these rows has one bad value and is otherwise ordinary, so a row that is wrongly
        // accepted points to the column at fault. Here it is a time that is not a number.
        insert(QStringLiteral("3003, 'u1', 0, 'r', 3, 1, 0, 'soon', 1, 1, 1, 1, 1, 'd', NULL, 'a', 'b', -1, -1, NULL, "
                              "0, 'n', 'b'"));
        // The extra text is not complete JSON, so it is the parsing that fails and not the type of
        // the column's value.
        insert(QStringLiteral("3004, 'u1', 0, 'r', 3, 1, 0, 12, 1, 1, 1, 1, 1, 'd', '{broken', 'a', 'b', -1, -1, NULL, "
                              "0, 'n', 'b'"));
        // This images text is valid JSON, but its element is a number where a string belongs.
        insert(QStringLiteral("3005, 'u1', 0, 'r', 3, 1, 0, 13, 1, 1, 1, 1, 1, 'd', NULL, 'a', 'b', -1, -1, '[1]', 0, "
                              "'n', 'b'"));
        insert(QStringLiteral("3006, 'u1', 0, 'r', 'much', 1, 0, 14, 1, 1, 1, 1, 1, 'd', NULL, 'a', 'b', -1, -1, NULL, "
                              "0, 'n', 'b'"));
        // Status is null here. Unlike the columns that row 2001 leaves null, this one is required.
        insert(QStringLiteral("3007, 'u1', 0, 'r', 3, NULL, 0, 15, 1, 1, 1, 1, 1, 'd', NULL, 'a', 'b', -1, -1, NULL, 0, "
                              "'n', 'b'"));
        // The remark is a blob, two raw bytes, where text is expected.
        insert(QStringLiteral("3008, 'u1', 0, X'00ff', 3, 1, 0, 16, 1, 1, 1, 1, 1, 'd', NULL, 'a', 'b', -1, -1, NULL, "
                              "0, 'n', 'b'"));
    }

    // The dumps keep the list's order, so comparing two results also checks the sorting and the
    // number of bills.
    static QList<std::string> dumps(const BillDao::List& bills) {
        QList<std::string> out;
        for (const auto& b : bills) out.append(billRowReaderDump(*b));
        return out;
    }

    FakeLoginSession _session;
};

// Loads the same query twice, once from raw JSON rows through _listFromDB and once through
// _listWhere, and expects equal lists. The JSON path is the yardstick: the test states no bill
// contents of its own, only the count.
TEST_F(BillRowReaderTest, StatementReaderGivesTheBillsOfTheJsonPath) {
    const struct {
        const char* name;
        QueryOptions query;
        BillListOptions options;
    } cases[] = {
        {"newest first", {.orderCols = BillDao::billOrderCols()}, {}},
        {"oldest first, with parent categories", {.orderCols = BillDao::billOrderCols(true)}, {.loadParentCategory = true}},
        {"without reimbursement sub-bills", {.orderCols = BillDao::billOrderCols()}, {.loadSubBaoxiaoBills = false}},
        {"filtered", {.orderCols = BillDao::billOrderCols()},
         {.filter = [](const Bill& b) { return b.type != Bill::kTypeRefund; }}},
    };
    const BillDao dao;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs with and without categories, because loading them is a separate step that
        // both paths must do alike.
        for (const bool withCategory : {true, false}) {
            const BillDao::List viaJson = dao._listFromDB(dao.listAllRaw({}, {}, c.query), withCategory, c.options);
            const BillDao::List viaStatement = dao._listWhere({}, {}, c.query, withCategory, c.options);
            // The 13 saved kinds, the 44 repeating rows and the 7 direct
            // rows; the 8 broken rows are left out.
            EXPECT_EQ(viaJson.size(), c.options.filter ? 63 : 64);
            // Only the JSON list's size is checked against a number; this comparison extends it to
            // the other list. With the filter, both must lack exactly the refund bill 1012, hence
            // 63.
            EXPECT_EQ(dumps(viaStatement), dumps(viaJson));
        }
    }
}

// More different extra texts than a reader keeps decoded, and then the
// first ones again: once it has started over, every row still gets its own.
TEST_F(BillRowReaderTest, StatementReaderKeepsTheExtraDataOfManyTextsApart) {
    constexpr int kTexts = 4150;
    BillDao::List bills;
    // The loop makes 4200 rows. Rows 4150 to 4199 reuse the texts of rows 0 to 49, since i %
    // kTexts starts again at 0. The ids run from 5000 to 9199, clear of those from fill().
    for (int i = 0; i < kTexts + 50; ++i) {
        auto b = std::make_shared<Bill>();
        b->id = 5000 + i;
        b->userid = QStringLiteral("u1");
        b->type = Bill::kTypeSpend;
        b->money = 1;
        b->status = Bill::kStatusSynced;
        b->time = 1700000000 + i;
        BillExtra extra;
        // Tag and fee both follow from the text's number, so a mix-up shows in either: rows 7 and
        // 4157 both have tag x7 and fee 0.07, and no other row here does.
        extra.tagIDs = QStringList{QStringLiteral("x%1").arg(i % kTexts)};
        extra.transfee = double(i % kTexts) / 100;
        b->extra = extra;
        bills.append(b);
    }
    BillDao().saveAll(bills);
    const BillDao dao;
    // Oldest first matters: the times rise with i, so the 50 repeated texts are read after all
    // 4150 different ones, when a reader has already had to start over.
    const QueryOptions query{.orderCols = BillDao::billOrderCols(true)};
    const BillDao::List viaJson = dao._listFromDB(dao.listAllRaw({}, {}, query), false);
    const BillDao::List viaStatement = dao._listWhere({}, {}, query, false);
    EXPECT_EQ(viaJson.size(), 64 + kTexts + 50);
    EXPECT_EQ(dumps(viaStatement), dumps(viaJson));
}

// A statement is read directly when it has the required columns and no column that is foreign to
// the table. Otherwise direct() is false, yet the bills and errors must still equal those of the
// JSON path, so the same row checks run for both kinds.
TEST_F(BillRowReaderTest, ReaderTakesColumnsDirectlyOnlyFromPlainBillStatements) {
    const struct {
        const char* sql;
        bool direct;
    } cases[] = {
        {"SELECT * FROM user_bill ORDER BY id", true},
        {"SELECT id, userid, type, money, status, time FROM user_bill ORDER BY id", true},
        {"SELECT *, 'x' AS category FROM user_bill ORDER BY id", false},
        {"SELECT *, 1 AS other FROM user_bill ORDER BY id", false},
        {"SELECT id, userid, type, money, time FROM user_bill ORDER BY id", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        SqliteStatement statement(db(), QString::fromLatin1(c.sql));
        // The reader is made once, before the first step, and then used for every row. It follows
        // the statement, so each step() changes what the next read returns.
        const BillRowReader reader(statement);
        EXPECT_EQ(reader.direct(), c.direct);
        int rows = 0;
        while (statement.step()) {
            ++rows;
            // The JSON path and the reader look at the same current row, as neither moves the
            // statement on. The error strings are new for each row, so nothing carries over from a
            // broken one.
            std::string jsonError;
            const std::optional<Bill> fromJson = jsonPathBill(statement, jsonError);
            std::optional<Bill> direct;
            std::string directError;
            try {
                direct = reader.read();
            } catch (const std::exception& e) {
                directError = e.what();
            }
            // The messages themselves must match, not just the fact that something was thrown. Two
            // empty strings mean that both paths read the row.
            EXPECT_EQ(directError, jsonError);
            // An ASSERT, because the lines after it dereference both values; going on after a
            // mismatch would access an empty optional.
            ASSERT_EQ(direct.has_value(), fromJson.has_value());
            if (direct) {
                EXPECT_EQ(billRowReaderDump(*direct), billRowReaderDump(*fromJson));
            }
            // Read in place, as into a list's new element.
            Bill inPlace;
            // Starts as false so that a throw from readInto() counts as "not read", matching the
            // empty optional on the JSON side.
            bool readInPlace = false;
            std::string inPlaceError;
            try {
                readInPlace = reader.readInto(inPlace);
            } catch (const std::exception& e) {
                inPlaceError = e.what();
            }
            EXPECT_EQ(inPlaceError, jsonError);
            ASSERT_EQ(readInPlace, fromJson.has_value());
            if (readInPlace) {
                EXPECT_EQ(billRowReaderDump(inPlace), billRowReaderDump(*fromJson));
            }
        }
        // 72 is the 64 readable rows plus the 8 broken ones. Errors are caught row by row, so a
        // broken row must not end the loop early, even for the statement without a status column.
        EXPECT_EQ(rows, 72);
    }
}

// A reader reads only the columns its statement has: any choice and order
// of them, a column named twice (the later one counts, as in the JSON form)
// and the statistics' own list give the bills of the JSON path, through
// each of its ways of handing a bill out.
TEST_F(BillRowReaderTest, ReaderGivesTheJsonPathsBillsForAnyColumnsInAnyOrder) {
    // `readable`: the JSON path reads most rows (else it throws on most).
    const struct {
        const char* sql;
        bool readable;
    } cases[] = {
        {"SELECT id, userid, bookid, type, money, status, cateid, time, extra, packid, username, images "
         "FROM user_bill ORDER BY id", true},
        {"SELECT images, username, packid, extra, time, cateid, status, money, type, bookid, userid, id "
         "FROM user_bill ORDER BY id", true},
        {"SELECT time, money, id, type, userid, status, remark, descinfo FROM user_bill ORDER BY id", true},
        {"SELECT *, createtime AS updatetime, descinfo AS remark, status AS platform FROM user_bill ORDER BY id", true},
        {"SELECT *, time AS packid FROM user_bill ORDER BY id", true},
        {"SELECT *, money AS remark FROM user_bill ORDER BY id", false},
        {"SELECT id, userid, type, money, status, time, extra, extra AS images FROM user_bill ORDER BY id", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        SqliteStatement statement(db(), QString::fromLatin1(c.sql));
        const BillRowReader reader(statement);
        // Repeated names and aliases that are themselves bill columns keep the reader direct,
        // whatever the order. It stays direct even where an alias puts unsuitable values in a
        // column, as with money AS remark.
        EXPECT_TRUE(reader.direct());
        int rows = 0;
        int read = 0;
        while (statement.step()) {
            ++rows;
            std::string jsonError;
            const std::optional<Bill> fromJson = jsonPathBill(statement, jsonError);
            // Stays empty when the JSON path threw; the check below then compares only the
            // messages.
            const std::string expected = fromJson ? billRowReaderDump(*fromJson) : std::string();
            read += fromJson ? 1 : 0;
            // Runs one way of reading and turns its result into text, so that an optional, a
            // shared pointer and a filled bill can be checked by the same code. Each way gives an
            // empty text when it hands out no bill, which fails against the expected dump if the
            // JSON path did read the row.
            const auto check = [&](const char* way, auto readBill) {
                SCOPED_TRACE(way);
                std::string got;
                std::string error;
                try {
                    got = readBill();
                } catch (const std::exception& e) {
                    error = e.what();
                }
                EXPECT_EQ(error, jsonError);
                // The bill is compared only if this way did not throw. If it succeeded where the
                // JSON path failed, the message comparison above has already reported it.
                if (error.empty()) {
                    EXPECT_EQ(got, expected);
                }
            };
            check("read", [&] {
                const std::optional<Bill> b = reader.read();
                return b ? billRowReaderDump(*b) : std::string();
            });
            check("readShared", [&] {
                const std::shared_ptr<Bill> b = reader.readShared();
                return b ? billRowReaderDump(*b) : std::string();
            });
            check("readInBlock", [&] {
                const std::shared_ptr<Bill> b = reader.readInBlock();
                return b ? billRowReaderDump(*b) : std::string();
            });
            // The bill is new for every row, so nothing left from an earlier row can hide a field
            // that the reader failed to set.
            check("readInto", [&] {
                Bill b;
                return reader.readInto(b) ? billRowReaderDump(b) : std::string();
            });
        }
        EXPECT_EQ(rows, 72);
        // A lower bound rather than an exact count, because the number depends on the columns
        // chosen: a row such as 3008, whose bad value is in remark, need not fail when remark is
        // not selected. The bound keeps the test from passing merely because both paths throw on
        // nearly every row.
        if (c.readable) {
            EXPECT_GT(read, 60);
        }
    }
}

}  // namespace
