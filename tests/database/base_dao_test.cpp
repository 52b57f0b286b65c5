// The generic DAO: condition and order builders, the keyword escape, and
// reads and writes on a real table, including batch atomicity and the
// difference between "no rows" and "failed".
#include <gtest/gtest.h>

#include <limits>

#include "core/database/db_error.h"
#include "core/database/sqlite_connection.h"
#include "database/base_dao.h"
#include "database/db_test_support.h"
#include "support/qt_printers.h"
#include "utils/logger.h"

namespace {

// A budget-like record with optional fields, written to user_budget, whose
// columns are mostly NOT NULL.
struct TestBudget {
    std::optional<qint64> budgetid;
    std::optional<QString> userid;
    std::optional<qint64> bookid;
    std::optional<QString> typeinfo;
    std::optional<double> money;
    std::optional<qint64> createtime;
    bool poisoned = false;  // writes a column the table does not have

    // The keys of the returned row decide which columns a save names. Five keys are written even
    // when their field is empty, as null, while createtime is left out altogether, so the tests
    // can tell a null value from a column that was not named.
    DbRow toDbJson() const {
        DbRow row = DbRow::object();
        row["budgetid"] = budgetid ? DbRow(*budgetid) : DbRow(nullptr);
        row["userid"] = userid ? DbRow(userid->toStdString()) : DbRow(nullptr);
        row["bookid"] = bookid ? DbRow(*bookid) : DbRow(nullptr);
        row["typeinfo"] = typeinfo ? DbRow(typeinfo->toStdString()) : DbRow(nullptr);
        row["money"] = money ? DbRow(*money) : DbRow(nullptr);
        if (createtime) row["createtime"] = *createtime;
        // The value does not matter. The unknown column name makes the record fail when it is
        // written, after it was built normally.
        if (poisoned) row["nosuchcolumn"] = 1;
        return row;
    }
};

// createtime stays empty, so a record made here names five columns; a test that sets createtime
// afterwards gets a row with six.
std::shared_ptr<TestBudget> budget(qint64 id, const QString& user, double money) {
    auto b = std::make_shared<TestBudget>();
    b->budgetid = id;
    b->userid = user;
    b->bookid = -1;
    b->typeinfo = QStringLiteral("m");
    b->money = money;
    return b;
}

class TestBudgetDao : public BaseDao<TestBudget> {
public:
    QString getTableName() const override { return QStringLiteral("user_budget"); }
    QString getPKName() const override { return QStringLiteral("budgetid"); }
    // Every field is read without a fallback, so a row has to hold each column in the expected
    // type. A null row gives nullptr.
    Ptr parseFromDB(const DbRow& row) const override {
        if (row.is_null()) return nullptr;
        auto b = std::make_shared<TestBudget>();
        b->budgetid = row.at("budgetid").get<qint64>();
        b->userid = QString::fromStdString(row.at("userid").get<std::string>());
        b->bookid = row.at("bookid").get<qint64>();
        b->typeinfo = QString::fromStdString(row.at("typeinfo").get<std::string>());
        // An amount that is not a number makes the row unreadable.
        b->money = row.at("money").get<double>();
        // Records saved without createtime still read back, because the table then holds 0 and not
        // NULL.
        b->createtime = row.at("createtime").get<qint64>();
        return b;
    }
};

// Derives from the untyped core, since the raw reads need no record type and no parseFromDB.
class MissingTableDao : public BaseDaoCore {
public:
    QString getTableName() const override { return QStringLiteral("no_such_table"); }
};

// Keeps the order of the list, so comparing the result checks the order as well as the selection.
// A record without a key shows up as -999 and cannot be mistaken for an expected row; the pointers
// themselves must not be null.
QList<qint64> ids(const TestBudgetDao::List& list) {
    QList<qint64> out;
    for (const auto& b : list) out.append(b->budgetid.value_or(-999));
    return out;
}

class BaseDaoTest : public dbtest::DbFixture {
protected:
    // Gives one string per row with its columns joined by '|', as in "1|11|0". The DAO can be used
    // again afterwards, because the next DBProvider::db() call works on a reopened connection.
    QStringList rows(const QString& sql) {
        DBProvider::db().close();  // read the file as it is on disk
        return dbtest::query(dbPath(), sql);
    }
    TestBudgetDao _dao;
};

TEST(BaseDaoBuilders, ConditionsOrderAndEscape) {
    struct WhereCase {
        QStringList wheres;
        bool whereEquals;
        std::optional<QString> expected;
    };
    // With whereEquals each entry is a column name that gets "=?" appended; without it the entries
    // are finished conditions and are only joined with AND. No entries give nullopt rather than an
    // empty string, so "no condition" stays distinct from any text.
    const WhereCase whereCases[] = {
        {{"status"}, true, QStringLiteral(" status=? ")},
        {{"userid", "type"}, true, QStringLiteral(" userid=? AND type=? ")},
        {{"bookid=?", "time>=?"}, false, QStringLiteral(" bookid=? AND time>=? ")},
        {{"(userid=? OR userid='' )"}, false, QStringLiteral(" (userid=? OR userid='' ) ")},
        {{}, true, std::nullopt},
        {{}, false, std::nullopt},
    };
    for (const WhereCase& c : whereCases) {
        EXPECT_EQ(BaseDaoCore::generateWhereAndSQL(c.wheres, c.whereEquals), c.expected) << c.wheres.join(',').toStdString();
    }

    // The flag means ascending, so false gives DESC. The text starts with a space and does not
    // contain ORDER BY itself.
    EXPECT_EQ(BaseDaoCore::buildOrderSQL({{"time", false}}), QStringLiteral(" time DESC"));
    EXPECT_EQ(BaseDaoCore::buildOrderSQL({{"time", false}, {"packid", false}, {"id", false}}),
              QStringLiteral(" time DESC, packid DESC, id DESC"));
    EXPECT_EQ(BaseDaoCore::buildOrderSQL({{"sort", true}, {"createtime", true}}), QStringLiteral(" sort ASC, createtime ASC"));
    EXPECT_EQ(BaseDaoCore::buildOrderSQL({}), std::nullopt);

    // Only plain names reach the statement text.
    EXPECT_THROW(BaseDaoCore::generateWhereAndSQL({"id=1 OR 1"}, true), DbError);
    EXPECT_THROW(BaseDaoCore::buildOrderSQL({{"id; DROP TABLE user_bill", true}}), DbError);
    // An empty name is refused, unlike an empty list, which simply means no order.
    EXPECT_THROW(BaseDaoCore::buildOrderSQL({{"", true}}), DbError);

    // The escape character has to be escaped too, or a typed '/' would swallow the character after
    // it: "50%_a/b" becomes "50/%/_a//b".
    const std::pair<QString, QString> escapes[] = {
        {QString(), QString()},
        {QStringLiteral(""), QStringLiteral("")},
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("50%_a/b"), QStringLiteral("50/%/_a//b")},
        {QStringLiteral("it's"), QStringLiteral("it/'s")},
        {QStringLiteral("(a)[b]&"), QStringLiteral("/(a/)/[b/]/&")},
    };
    // Qt compares a null and an empty QString as equal, so the first two pairs check that nothing
    // is added, not whether null stays null.
    for (const auto& [in, out] : escapes) EXPECT_EQ(BaseDaoCore::escapeKeyword(in), out) << in.toStdString();
    // The leading space lets the clause follow "LIKE ?" directly, and the character named here
    // must be the one escapeKeyword puts in.
    EXPECT_EQ(BaseDaoCore::escapeValue(), QStringLiteral(" ESCAPE '/'"));
}

TEST_F(BaseDaoTest, NoRowsIsAnEmptyResultAndAFailureThrows) {
    EXPECT_TRUE(_dao.listAll({}, {}, {.limit = 1}).isEmpty());
    EXPECT_EQ(_dao.findById(1), nullptr);
    // A null key is an ordinary miss, so a caller may pass on a key that was never set.
    EXPECT_EQ(_dao.findById(nullptr), nullptr);
    EXPECT_FALSE(_dao.deleteById(1));
    EXPECT_EQ(_dao.deleteAll(), 0);

    EXPECT_THROW(MissingTableDao().listAllRaw(), DbError);
    EXPECT_THROW(MissingTableDao().findItemById(1), DbError);
    // A value missing for a placeholder is an error, not a silent null.
    EXPECT_THROW(_dao.listAll({"userid"}, {}), DbError);
    // Too many values fail just like too few: one column makes one placeholder, and here two
    // values are given.
    EXPECT_THROW(_dao.listAll({"userid"}, {"u1", "u2"}), DbError);
}

TEST_F(BaseDaoTest, ListsFindsAndDeletes) {
    // The null entry is passed over without failing the batch. The amounts 10, 30, 20 do not rise
    // with the keys, so sorting by money gives a different order from sorting by key.
    _dao.saveAll({budget(1, "u1", 10), nullptr, budget(2, "u1", 30), budget(3, "u2", 20)});
    EXPECT_EQ(ids(_dao.listAll()), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(ids(_dao.listAll({"userid"}, {"u1"})), (QList<qint64>{1, 2}));
    // The values bind to the placeholders from left to right, giving 15 <= money < 40. That leaves
    // 30 and 20, and the descending order puts key 2 before key 3.
    EXPECT_EQ(ids(_dao.listAll({"money>=?", "money<?"}, {15, 40}, {.orderCols = {{"money", false}}, .whereEquals = false})),
              (QList<qint64>{2, 3}));
    // Sorting comes before the limit: 10, 20, 30 belong to keys 1, 3, 2, and the first two are
    // kept. A limit applied first would have given 1 and 2.
    EXPECT_EQ(ids(_dao.listAll({}, {}, {.limit = 2, .orderCols = {{"money", true}}})), (QList<qint64>{1, 3}));
    // The predicate sees the parsed record, not the raw row. A record with an empty money would
    // fail it, since an empty optional compares below any number.
    EXPECT_EQ(ids(_dao.listAll({}, {}, {}, [](const TestBudget& b) { return b.money > 15; })), (QList<qint64>{2, 3}));
    // A value that looks like SQL is only a value.
    EXPECT_TRUE(_dao.listAll({"userid"}, {"u1' OR '1'='1"}).isEmpty());

    const auto found = _dao.findById(2);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->money, 30.0);
    EXPECT_EQ(_dao.findItemById(3)->at("userid"), "u2");

    EXPECT_TRUE(_dao.deleteById(2));
    EXPECT_FALSE(_dao.deleteById(2));
    // Row 2 is already gone, so one row of u1 is left to count.
    EXPECT_EQ(_dao.deleteAll({"userid"}, {"u1"}), 1);
    EXPECT_EQ(ids(_dao.listAll()), (QList<qint64>{3}));
}

// One lookup's statement, run again key after key, gives what findById
// gives for each: a missing or null key between found ones changes nothing,
// and a row written between two keys is seen.
TEST_F(BaseDaoTest, KeyLookupFindsEachKeyInTurn) {
    _dao.saveAll({budget(1, "u1", 10), budget(2, "u2", 20)});
    BaseDaoCore::KeyLookup lookup(_dao);
    // Both a missing row and an empty amount give nullopt. The rows saved here all have an amount,
    // so nullopt means the key was not found.
    const auto money = [&](const SqlValue& key) -> std::optional<double> {
        const auto found = _dao.findById(lookup, key);
        return found ? found->money : std::nullopt;
    };
    EXPECT_EQ(money(2), 20.0);
    EXPECT_EQ(money(7), std::nullopt);
    EXPECT_EQ(money(nullptr), std::nullopt);
    EXPECT_EQ(money(1), 10.0);
    EXPECT_EQ(money(2), 20.0);
    // The lookup stays alive across this write, so a statement first used before row 3 existed has
    // to find it.
    _dao.insertOrReplace(budget(3, "u3", 30));
    EXPECT_EQ(money(3), 30.0);
    // The temporary DAO lives until the end of the full expression, which covers both building the
    // lookup and the find.
    EXPECT_THROW(BaseDaoCore::KeyLookup(MissingTableDao()).find(1), DbError);
}

TEST_F(BaseDaoTest, SavingAnExistingKeyReplacesTheWholeRow) {
    auto first = budget(1, "u1", 10);
    first->createtime = 77;
    ASSERT_TRUE(_dao.insertOrReplace(first));
    // update writes a whole row as well. If it touched only the named columns, createtime would
    // still be 77 below instead of 0.
    ASSERT_TRUE(_dao.update(budget(1, "u1", 11)));  // leaves createtime out
    EXPECT_EQ(rows(QStringLiteral("SELECT budgetid, money, createtime FROM user_budget")), QStringList{"1|11|0"});
    EXPECT_FALSE(_dao.insertOrReplace(TestBudgetDao::Ptr()));
}

TEST_F(BaseDaoTest, EmptyOptionalFieldsOfNotNullColumnsGetNeutralValues) {
    TestBudget bare;
    bare.budgetid = 5;  // every other field empty; type and flag not even written
    ASSERT_TRUE(_dao.insertOrReplace(bare));
    // quote() shows an empty text as '' and would show a null as NULL, which the plain output
    // could blur. The nullable cateid stays NULL, while the NOT NULL columns get '' or 0 by their
    // type.
    EXPECT_EQ(rows(QStringLiteral("SELECT budgetid, quote(userid), bookid, type, quote(typeinfo), flag, cateid, money, "
                                  "createtime, sort FROM user_budget")),
              QStringList{"5|''|0|0|''|0|NULL|0|0|0"});
}

TEST_F(BaseDaoTest, FailingRecordLeavesNoneOfTheBatchAndKeepsTheOldRows) {
    _dao.saveAll({budget(1, "u1", 10), budget(2, "u2", 20)});
    auto bad = budget(9, "u1", 90);
    bad->poisoned = true;

    // The failing record sits between two good ones, so neither a row written before it nor one
    // written after it may remain.
    EXPECT_THROW(_dao.saveAll({budget(3, "u1", 30), bad, budget(4, "u1", 40)}), DbError);
    EXPECT_EQ(ids(_dao.listAll()), (QList<qint64>{1, 2}));
    // Emptying the table first is part of the same transaction.
    EXPECT_THROW(_dao.saveAll({budget(3, "u1", 30), bad}, true), DbError);
    EXPECT_EQ(ids(_dao.listAll()), (QList<qint64>{1, 2}));
    // So is replacing a scope.
    EXPECT_THROW(_dao.replaceAll({"userid"}, {"u1"}, {budget(5, "u1", 50), bad}), DbError);
    EXPECT_EQ(ids(_dao.listAll()), (QList<qint64>{1, 2}));
    // The connection is usable again afterwards.
    EXPECT_FALSE(DBProvider::db().database().inTransaction());
}

TEST_F(BaseDaoTest, ALargeBatchLandsRowByRowWhateverColumnsItsRowsName) {
    // A batch is written several rows to a statement, rows naming the same
    // columns together: runs of rows that name one column more, groups cut
    // at the statement's bound, a null record and a key given twice (the
    // later row wins) all land as if written one by one.
    TestBudgetDao::List batch;
    QStringList expected;
    for (int i = 1; i <= 1203; ++i) {
        auto b = budget(i, i % 2 ? QStringLiteral("odd") : QStringLiteral("even"), i);
        // True for 1, 2, 400 to 402, 800 to 802 and 1200 to 1202: short runs with a sixth column
        // between long runs with five.
        if (i % 400 < 3) b->createtime = 10000 + i;
        batch.append(b);
        if (i == 600) batch.append(nullptr);
        // The money equals the key, so %1 fills two places: 7 gives "7|odd|7|0" and 400 gives
        // "400|even|400|10400". The null record adds no expected row.
        expected.append(QStringLiteral("%1|%2|%1|%3").arg(i).arg(*b->userid).arg(b->createtime.value_or(0)));
    }
    // Key 7 was first written without createtime and is now written with it, so its two rows name
    // different columns. Grouping by columns must not let the earlier one land last. Its expected
    // text is at index 6, since the list starts at 0.
    auto again = budget(7, QStringLiteral("again"), 70);
    again->createtime = 700;
    batch.append(again);
    expected[6] = QStringLiteral("7|again|70|700");
    _dao.saveAll(batch);
    EXPECT_EQ(rows(QStringLiteral("SELECT budgetid, userid, money, createtime FROM user_budget ORDER BY budgetid")),
              expected);
}

TEST_F(BaseDaoTest, ClearFirstAndScopeReplacement) {
    _dao.saveAll({budget(1, "u1", 10), budget(2, "u2", 20), budget(3, "u1", 30)});
    // Rows 1 and 3 belong to the scope and go, even though neither key is in the new list; row 2
    // belongs to u2 and stays.
    _dao.replaceAll({"userid"}, {"u1"}, {budget(7, "u1", 70)});
    EXPECT_EQ(ids(_dao.listAll()), (QList<qint64>{2, 7}));
    // An empty batch must still clear the table when asked to, not return early.
    _dao.saveAll({}, true);
    EXPECT_TRUE(_dao.listAll().isEmpty());
}

// Every DAO refuses an amount that is not a finite number before it writes:
// a replacement of a scope keeps the scope's old rows.
TEST_F(BaseDaoTest, NonFiniteAmountIsRefusedAndTheScopeKeepsItsRows) {
    _dao.saveAll({budget(1, "u1", 10), budget(2, "u2", 20)});
    for (const double value : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(value);
        try {
            // The valid record comes first, so a check made row by row while writing would already
            // have removed row 1 and added row 7.
            _dao.replaceAll({"userid"}, {"u1"}, {budget(7, "u1", 70), budget(8, "u1", value)});
            ADD_FAILURE() << "the write should be refused";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("user_budget.money is not a finite number"))) << e.what();
        }
        EXPECT_THROW(_dao.insertOrReplace(budget(9, "u1", value)), DbError);
        // A field update bypasses the record type, so it needs the same check on its raw values.
        EXPECT_THROW(_dao.updateFieldsBy({"userid"}, {"u2"}, {{QStringLiteral("money"), value}}), DbError);
        EXPECT_EQ(rows(QStringLiteral("SELECT budgetid, money FROM user_budget ORDER BY budgetid")),
                  (QStringList{"1|10", "2|20"}));
    }
}

TEST_F(BaseDaoTest, UnreadableRowIsSkippedAndLogged) {
    _dao.saveAll({budget(1, "u1", 10), budget(3, "u1", 30)});
    // Written as plain SQL because the record holds money as a double and could not carry the text
    // 'abc'.
    DBProvider::db().database().execute(
        QStringLiteral("INSERT INTO user_budget (budgetid, userid, bookid, type, typeinfo, flag, money) VALUES (2, 'u1', -1, 0, 'm', 0, 'abc')"));
    logger::captureForTests(true);
    EXPECT_EQ(ids(_dao.listAll()), (QList<qint64>{1, 3}));
    EXPECT_EQ(_dao.findById(2), nullptr);
    const QStringList lines = logger::capturedLines();
    logger::captureForTests(false);
    // One line comes from listAll and one from findById, which reports the unreadable row as not
    // found.
    EXPECT_TRUE(lines.filter(QStringLiteral("Skipped an unreadable row of user_budget (budgetid=2)")).size() == 2)
        << lines.join('\n').toStdString();
}

TEST_F(BaseDaoTest, FieldUpdatesCountTheRowsTheyChange) {
    _dao.saveAll({budget(1, "u1", 10), budget(2, "u1", 20), budget(3, "u2", 30)});
    EXPECT_EQ(_dao.updateFieldsBy({"userid"}, {"u1"}, {{"money", 5}, {"typeinfo", "w"}}), 2);
    EXPECT_EQ(_dao.updateFieldsBy({"userid"}, {"nobody"}, {{"money", 5}}), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT budgetid, money, typeinfo FROM user_budget ORDER BY budgetid")),
              (QStringList{"1|5|w", "2|5|w", "3|30|m"}));
    // Field names become part of the statement text, so they must be plain names as well; this one
    // would otherwise slip in a second assignment.
    EXPECT_THROW(_dao.updateFieldsBy({"userid"}, {"u1"}, {{"money = 0, userid", 5}}), DbError);
}

// These calls go through the budget DAO, yet deleteByIds and updateFields work on user_bill
// whatever getTableName returns.
TEST_F(BaseDaoTest, BillOperationsActOnTheBillTable) {
    SqliteConnection& db = DBProvider::db().database();
    db.exec(QStringLiteral("INSERT INTO user_bill (id, money, status) VALUES (2, 1, 2), (5, 1, 2)"));

    EXPECT_FALSE(_dao.deleteByIds({}));
    // Id 1 does not exist; removing one of the two is enough for true.
    EXPECT_TRUE(_dao.deleteByIds({1, 2}));
    EXPECT_TRUE(_dao.updateFields(5, {{"status", 1}}));
    EXPECT_FALSE(_dao.updateFields(99, {{"status", 1}}));
    // A new id for a bill.
    EXPECT_TRUE(_dao.updateFields(5, {{"id", qint64(1709618828000123456)}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT id, status FROM user_bill")), QStringList{"1709618828000123456|1"});
}

TEST_F(BaseDaoTest, LikeSearchWithEscapedKeywordMatchesOnlyTheLiteralText) {
    // The second name would match if % and _ acted as wildcards, the third lacks the slash, and
    // the last contains the text in the middle.
    const QStringList names = {"50%_a/b", "50xxa/b", "50%_ab", "x50%_a/bx"};
    SqliteConnection& db = DBProvider::db().database();
    for (qsizetype i = 0; i < names.size(); ++i) {
        db.execute(QStringLiteral("INSERT INTO bill_tags8 (id, name) VALUES (?, ?)"), {QString::number(i), names[i]});
    }
    // The outer % signs are added after escaping so that they remain wildcards: the pattern is
    // %50/%/_a//b%.
    const QString pattern = QStringLiteral("%") + BaseDaoCore::escapeKeyword("50%_a/b") + QStringLiteral("%");
    SqliteStatement search =
        db.prepare(QStringLiteral("SELECT name FROM bill_tags8 WHERE name LIKE ?") + BaseDaoCore::escapeValue() +
                   QStringLiteral(" ORDER BY id"));
    search.bind(1, pattern);
    QStringList found;
    while (search.step()) found.append(search.columnText(0));
    EXPECT_EQ(found, (QStringList{"50%_a/b", "x50%_a/bx"}));
}

}  // namespace
