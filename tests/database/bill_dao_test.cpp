// The bill DAO on a real database file: saving and loading, the loader's
// companions and per-call caches, what the sync does to the rows, and the
// deletions and renames the features use.
#include <gtest/gtest.h>

#include <optional>

#include <sqlite3.h>

#include <QHash>
#include <algorithm>
#include <functional>
#include <limits>

#include "core/database/db_error.h"
#include "core/database/sqlite_connection.h"
#include "core/functions/functions.h"
#include "core/network/parser/sync_result_pull.h"
#include "database/bill_dao.h"
#include "database/db_test_support.h"
#include "support/qt_printers.h"
#include "core/database/db_schema.h"
#include "utils/clock.h"
#include "utils/logger.h"

namespace {

using Json = nlohmann::ordered_json;

// Gives a bill that waits for the push: owner u1, status changed, money 10, category 0. The money
// shows up as the 10 in the expected rows of several tests, so a new value here changes them too.
// The book is left at the default of Bill, which the clearing test counts on being -1.
Bill makeBill(qint64 id, qint64 time, int type = Bill::kTypeSpend, int status = Bill::kStatusChanged,
              const QString& user = QStringLiteral("u1")) {
    Bill b;
    b.id = id;
    b.userid = user;
    b.type = type;
    b.money = 10;
    b.status = status;
    b.time = time;
    b.cateid = 0;
    return b;
}

// Copies the bill, so a test may go on changing its own value after a save without touching what
// the DAO was handed.
BillDao::Ptr ptr(const Bill& b) { return std::make_shared<Bill>(b); }

BillDao::List ptrs(const QList<Bill>& bills) {
    BillDao::List out;
    for (const Bill& b : bills) out.append(ptr(b));
    return out;
}

QList<qint64> idsOf(const BillDao::List& bills) {
    QList<qint64> out;
    for (const auto& b : bills) out.append(b->id);
    return out;
}

// An unset list and an empty one both give an empty result here, so a test that must tell them
// apart checks the optional itself.
QList<qint64> idsOf(const std::optional<QList<Bill>>& bills) {
    QList<qint64> out;
    if (bills) {
        for (const Bill& b : *bills) out.append(b.id);
    }
    return out;
}

// The level follows from the parent: with the default parent -1 the category is level 1, with a
// parent of 0 or more it is level 2.
Category makeCategory(qint64 id, const QString& name, qint64 parentId = -1) {
    Category c(name, 0);
    c.id = id;
    c.sort = 1;
    c.icon = QStringLiteral("icon_") + name;
    c.userid = QStringLiteral("u1");
    c.parentId = parentId;
    c.editable = 1;
    c.level = parentId >= 0 ? 2 : 1;
    c.bookId = -1;
    return c;
}

// Counts the statements the connection runs whose text contains a piece.
class StatementCounter {
public:
    StatementCounter() {
        // SQLite keeps one trace callback per connection and gets a plain pointer to this object,
        // so only one counter can work at a time and it must stay where it is. It listens to the
        // connection open now; rows() closes that one, so read the counts before calling rows().
        sqlite3_trace_v2(DBProvider::db().database().handle(), SQLITE_TRACE_STMT, &StatementCounter::onStatement, this);
    }
    // An empty mask with a null callback ends the trace, so SQLite holds no pointer to a counter
    // that is gone.
    ~StatementCounter() { sqlite3_trace_v2(DBProvider::db().database().handle(), 0, nullptr, nullptr); }

    // Matches a piece of the SQL as it was prepared: parameters still read as ?, so one piece
    // covers every value looked up with that statement.
    int count(const QString& piece) const { return int(_statements.filter(piece).size()); }

private:
    // For this event SQLite passes the statement third and its SQL text fourth. The text belongs
    // to SQLite and is copied at once.
    static int onStatement(unsigned, void* self, void*, void* sql) {
        static_cast<StatementCounter*>(self)->_statements.append(QString::fromUtf8(static_cast<const char*>(sql)));
        return 0;
    }
    QStringList _statements;
};

class BillDaoTest : public dbtest::DbFixture {
protected:
    // The clock, the random source and the id generator live outside the fixture object. Without
    // the reset a fixed clock or a used id would leak into the next test of the process.
    void TearDown() override {
        zelto::clock::setForTests(nullptr);
        zelto::random::setForTests(nullptr);
        functions::resetIdsForTests();
        dbtest::DbFixture::TearDown();
    }

    // Asked for anew at each use, because rows() closes the provider's connection; a reference
    // kept across such a call would be stale.
    SqliteConnection& db() { return DBProvider::db().database(); }
    // The rows as they are in the file.
    QStringList rows(const QString& sql) {
        // Closing first means that the query sees only what was committed to the file: a
        // transaction left open is rolled back by the close and cannot pass for a finished write.
        DBProvider::db().close();
        return dbtest::query(dbPath(), sql);
    }
    // Takes the batch path, so a failure in one bill concerns all bills of the call.
    void save(const QList<Bill>& bills) { _dao.saveAll(ptrs(bills)); }
    void addTag(const QString& id, const QString& name) {
        db().execute(QStringLiteral("INSERT INTO bill_tags8 (id, name, userid) VALUES (?, ?, 'u1')"), {id, name});
    }
    // Returns the parsed extra of one bill, or a null Json if the bill has no row. Objects of this
    // Json type keep their key order and compare by it, so an expected value must list its keys in
    // the stored order.
    Json extraOf(qint64 id) {
        SqliteStatement s(db(), QStringLiteral("SELECT extra FROM user_bill WHERE id=?"));
        s.bind(1, id);
        return s.step() ? Json::parse(s.columnText(0).toStdString()) : Json();
    }
    // The bills whose folded remark the search index finds the keyword in.
    QList<qint64> indexFinds(const QString& keyword) {
        SqliteStatement s(db(), QStringLiteral("SELECT rowid FROM bill_search WHERE bill_search MATCH ? ORDER BY rowid"));
        // The double quotes make the keyword one FTS5 string, so nothing in it is read as a query
        // operator. It must hold no double quote itself and needs at least three characters to
        // form a trigram.
        s.bind(1, QLatin1Char('"') + keyword + QLatin1Char('"'));
        QList<qint64> ids;
        while (s.step()) ids.append(s.columnInt64(0));
        return ids;
    }
    // The index holds each remark that can hold a trigram under its bill's
    // id, and nothing else.
    void expectSearchIndexInStep() {
        // Reads two columns as "id|text" lines, so that index and table can be compared as plain
        // lists and a mismatch prints readably.
        const auto pairs = [this](const QString& sql) {
            SqliteStatement s(db(), sql);
            QStringList out;
            while (s.step()) out.append(QString::number(s.columnInt64(0)) + QLatin1Char('|') + s.columnText(1));
            return out;
        };
        // This is an FTS5 command, not a row: it checks the index internally and reports damage as
        // an error of the statement. The comparison after it covers what the command may not,
        // entries that are missing or left over against the bills.
        db().exec(QStringLiteral("INSERT INTO bill_search (bill_search) VALUES ('integrity-check')"));
        // A remark of two characters such as "ab" holds no trigram and must have no entry. For a
        // bill without a remark the length is NULL, so the condition drops it as well.
        EXPECT_EQ(pairs(QStringLiteral("SELECT rowid, remark FROM bill_search ORDER BY rowid")),
                  pairs(QStringLiteral("SELECT id, remark FROM user_bill WHERE length(remark)>=3 ORDER BY id")));
    }
    // Gives -99 for a bill without a row, which is none of the statuses in use: 0 is deleted, 1 is
    // synchronised and 2 is changed.
    int statusOf(qint64 id) {
        SqliteStatement s(db(), QStringLiteral("SELECT status FROM user_bill WHERE id=?"));
        s.bind(1, id);
        return s.step() ? int(s.columnInt64(0)) : -99;
    }

    BillDao _dao;
};

TEST_F(BillDaoTest, SavedBillLoadsBackFieldByField) {
    addTag(QStringLiteral("t1"), QStringLiteral("Trip"));
    addTag(QStringLiteral("t2"), QStringLiteral("Work"));
    // An id of 19 digits lies above 2^53, where a double can no longer hold every whole number. A
    // detour through a double anywhere on the way would change its last digits and fail the test.
    Bill b = makeBill(1709618828000123456, 1700000000);
    b.bookId = 7;
    b.remark = QStringLiteral("lunch 'with' \"quotes\"");
    b.money = 12.35;
    b.cateid = 11;
    b.createtime = 1700000001;
    b.updatetime = 1700000002;
    b.assetid = 3;
    b.fromid = 4;
    b.targetid = 5;
    b.descinfo = QStringLiteral("Cash");
    b.category = makeCategory(11, QStringLiteral("Food"));
    b.category.edit().bookId = 7;
    BillExtra extra;
    extra.transfee = 1.5;
    extra.flag = BillExtra::kFlagNotBudget;
    // No tag row exists for "missing". The ids in the extra must come back as they were saved, all
    // three, while the loaded tag list has just the two tags that exist.
    extra.tagIDs = QStringList{"t1", "missing", "t2"};
    extra.curr = CurrencyExtra{QStringLiteral("USD"), 1.75, QStringLiteral("CNY"), 12.35, QStringLiteral("CNY"), 12.35};
    extra.rfds = BillAmountMap{{1709618828000199999, 2.5}};
    b.extra = extra;
    b.fromact = QStringLiteral("from");
    b.targetact = QStringLiteral("target");
    b.packId = 5;
    b.platform = Bill::kPlatformRepeatTask;
    b.userName = QStringLiteral("Ann");
    b.bookName = QStringLiteral("Home");
    b.images = QStringList{"k1", "k2"};
    save({b});

    const BillDao::Ptr loaded = _dao.findById(b.id, true, true);
    ASSERT_NE(loaded, nullptr);
    // Comparing the JSON forms covers the stored fields in one go, and both forms are printed on
    // failure. The tag list was not set on the saved bill, so it is checked separately.
    EXPECT_EQ(loaded->toJson(), b.toJson()) << loaded->toJson().dump() << "\n" << b.toJson().dump();
    ASSERT_TRUE(loaded->tagList);
    ASSERT_EQ(loaded->tagList->size(), 2);
    EXPECT_EQ(loaded->tagList->at(0).name, QStringLiteral("Trip"));
    EXPECT_EQ(loaded->tagList->at(1).name, QStringLiteral("Work"));

    // Without companions asked for, none are read.
    const BillDao::Ptr bare = _dao.findById(b.id);
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->category);
    EXPECT_FALSE(bare->tagList);
    // An id without a row gives a null pointer, not an error.
    EXPECT_EQ(_dao.findById(42), nullptr);

    // The category went to its own table; the bill row keeps only its id.
    EXPECT_EQ(rows(QStringLiteral("SELECT id, name, bookid FROM category")), QStringList{"11|Food|7"});
    EXPECT_EQ(rows(QStringLiteral("SELECT id, cateid, images FROM user_bill")),
              QStringList{R"(1709618828000123456|11|["k1","k2"])"});
}

TEST_F(BillDaoTest, SaveAllWritesAllBillsAndCategoriesOrNone) {
    // Bill 1 is committed before anything fails. It has to survive each refused batch, which shows
    // that only the failing batch is undone.
    save({makeBill(1, 100)});
    Bill first = makeBill(2, 200);
    first.category = makeCategory(5, QStringLiteral("first"));
    Bill second = makeBill(4, 400);
    // Both categories have id 5 and differ in name only, so the name found in the end tells which
    // of the two was written.
    second.category = makeCategory(5, QStringLiteral("second"));
    db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON user_bill WHEN NEW.id = 3 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    // Bill 2 stands before the refused bill 3 and bill 4 after it. Neither may be left, nor
    // category 5, so the whole call has to be one transaction. The null entry in the list must not
    // be what fails.
    EXPECT_THROW(_dao.saveAll({ptr(first), nullptr, ptr(makeBill(3, 300)), ptr(second)}), DbError);
    EXPECT_EQ(idsOf(_dao.listAll()), (QList<qint64>{1}));
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM category")), QStringList{"0"});

    // A category that cannot be written takes its bills with it.
    db().exec(QStringLiteral("DROP TRIGGER refuse"));
    db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON category BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(_dao.saveAll({ptr(first)}), DbError);
    EXPECT_EQ(idsOf(_dao.listAll()), (QList<qint64>{1}));
    // A transaction left open by the failed save would swallow the writes that follow, so this is
    // asked directly and before rows() closes the connection.
    EXPECT_FALSE(db().inTransaction());

    // The first category of an id wins.
    db().exec(QStringLiteral("DROP TRIGGER refuse"));
    // The null entry is skipped and both bills are saved, though they bring the same category.
    _dao.saveAll({ptr(first), nullptr, ptr(second)});
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM user_bill ORDER BY id")), (QStringList{"1", "2", "4"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT id, name FROM category")), QStringList{"5|first"});
}

TEST_F(BillDaoTest, UnsyncedBillsOfTheUserNewestFirst) {
    save({makeBill(1, 100, Bill::kTypeSpend, Bill::kStatusChanged),
          makeBill(2, 300, Bill::kTypeSpend, Bill::kStatusDeleted),
          makeBill(3, 200, Bill::kTypeIncome, Bill::kStatusChanged, QString()),  // no owner yet
          makeBill(4, 400, Bill::kTypeSpend, Bill::kStatusSynced),
          makeBill(5, 500, Bill::kTypeSpend, Bill::kStatusChanged, QStringLiteral("u2")),
          makeBill(6, 600, Bill::kTypeBaoxiaoPack, Bill::kStatusChanged),
          makeBill(7, 200, Bill::kTypeSpend, Bill::kStatusChanged)});

    // Of u1's view, bill 4 is already synchronised, bill 5 belongs to u2 and bill 6 is of the pack
    // type, so those stay out. The bill without an owner counts for u1 too. Deleted bills are
    // listed, since the deletion has to be pushed. At the equal time 200 the greater id comes
    // first: 7 before 3.
    EXPECT_EQ(idsOf(_dao.listUnSync(QStringLiteral("u1"), 200)), (QList<qint64>{2, 7, 3, 1}));
    // The limit cuts after sorting, so the two newest are the ones kept.
    EXPECT_EQ(idsOf(_dao.listUnSync(QStringLiteral("u1"), 2)), (QList<qint64>{2, 7}));
    EXPECT_EQ(_dao.getUnSyncCount(QStringLiteral("u1")), 4);
    // Bill 5 and the bill without an owner, which is counted for whichever user asks.
    EXPECT_EQ(_dao.getUnSyncCount(QStringLiteral("u2")), 2);
    // The user is bound as a value and not pasted into the SQL. No bill has this text as its
    // owner, so only the bill without an owner is left to count.
    EXPECT_EQ(_dao.getUnSyncCount(QStringLiteral("u1' OR '1'='1")), 1);
}

TEST_F(BillDaoTest, PushResultMarksReIdsAndDeletes) {
    save({makeBill(1, 100), makeBill(2, 200), makeBill(3, 300, Bill::kTypeSpend, Bill::kStatusDeleted),
          makeBill(4, 400), makeBill(5, 500)});
    // Bill 5 was sent as changed and deleted while the push was on its way.
    _dao.updateFields(5, {{QStringLiteral("status"), Bill::kStatusDeleted}});
    SyncDataSet result;
    result.new_ids = QList<qint64>{1, 5};
    // No bill 99 exists. A confirmation for it must be passed over and must not create a row.
    result.update_ids = QList<qint64>{2, 99};
    result.del_ids = QList<qint64>{3};
    _dao.saveSyncResultV1(result);
    // A push without a result leaves the table as it is.
    _dao.saveSyncResultV1(std::nullopt);

    // Confirmed bills 1 and 2 become synchronised, bill 3 is removed now that its deletion was
    // accepted, and bill 4, which the result does not name, still waits. Bill 5 keeps status 0
    // although it was confirmed; marked as synchronised, its deletion would not be pushed any
    // more.
    EXPECT_EQ(rows(QStringLiteral("SELECT id, status FROM user_bill ORDER BY id")), (QStringList{"1|1", "2|1", "4|2", "5|0"}));
}

TEST_F(BillDaoTest, ConflictGivesAnUnusedIdAndEveryLinkFollows) {
    const qint64 ms = 1709618828000;
    // With the clock fixed and the random part always 0, the generator yields known ids. The reset
    // below makes it start from this clock and not from an id given earlier.
    zelto::clock::setForTests([] { return ms; });
    zelto::random::setForTests([](quint32) { return 0u; });
    functions::resetIdsForTests();
    // The id is the milliseconds times a million plus a tail that starts at 100000, here
    // 1709618828000100000. A bill already holds it, so the first free id ends in 100001.
    const qint64 taken = ms * 1000000 + 100000;  // the first id the clock gives
    const qint64 expectedId = taken + 1;

    // 1001: a refund of 10, conflicting. 2001: a reimbursable bill with its
    // reimbursement 3001, conflicting and deleted locally.
    Bill occupant = makeBill(taken, 50, Bill::kTypeIncome, Bill::kStatusSynced);
    Bill refund = makeBill(1001, 900, Bill::kTypeRefund);
    refund.extra = BillExtra();
    refund.extra->refundsid = 10;
    Bill source = makeBill(10, 100, Bill::kTypeSpend, Bill::kStatusSynced);
    source.extra = BillExtra();
    // The map names two refunds. Only the key 1001 may be replaced; 1009 has no bill here and has
    // to stay with its amount.
    source.extra->rfds = BillAmountMap{{1009, 2.0}, {1001, 5.0}};
    Bill legacy = makeBill(11, 110, Bill::kTypeSpend, Bill::kStatusChanged);
    legacy.extra = BillExtra();
    // The other form of the link: a single refund id with its amount, without a map. It has to
    // follow the new id as well.
    legacy.extra->refundid = 1001;
    legacy.extra->refundv = 3.0;
    Bill decoy = makeBill(12, 120, Bill::kTypeSpend, Bill::kStatusSynced);
    decoy.extra = BillExtra();
    // These ids merely contain the clashing one: 1001 is a part of both 10011 and 21001. A
    // replacement that looks for the digits in the text would damage them, so the links have to be
    // compared as whole ids.
    decoy.extra->rfds = BillAmountMap{{10011, 1.0}};
    decoy.extra->bxsid = 21001;
    Bill baoxiao = makeBill(2001, 200, Bill::kTypeBaoxiao, Bill::kStatusDeleted);
    baoxiao.extra = BillExtra();
    baoxiao.extra->bxs = BillAmountMap{{3001, 10.0}};
    Bill received = makeBill(3001, 800, Bill::kTypeBaoxiaoed, Bill::kStatusSynced);
    received.extra = BillExtra();
    received.extra->bxsid = 2001;
    save({occupant, refund, source, legacy, decoy, baoxiao, received});
    // Plan entries point to bills too. The second one is a decoy again: 20011 begins with 2001 but
    // is another bill.
    db().exec(QStringLiteral("INSERT INTO saving_transaction (transid, planid, userid, amount, billid) "
                             "VALUES ('d1', 'p1', 'u1', 5, 2001), ('d2', 'p1', 'u1', 5, 20011)"));
    // Taken before the result is applied, to show later that the decoy's extra was not touched.
    const Json decoyExtra = extraOf(12);

    SyncDataSet result;
    // Bill 5555 does not exist and must use up no id. The ids are given in the order of this list,
    // so the refund gets the tail 100001 and the reimbursable bill 100002.
    result.conf_ids = QList<qint64>{1001, 2001, 5555};
    _dao.saveSyncResultV1(result);

    const qint64 newRefund = expectedId;
    const qint64 newBaoxiao = expectedId + 1;
    // The bill that held the first id is untouched; the clashing bills keep
    // their status and go out again under fresh ids.
    EXPECT_EQ(rows(QStringLiteral("SELECT id, type, status FROM user_bill WHERE id > 1000000 ORDER BY id")),
              (QStringList{QString::number(taken) + "|1|1", QString::number(newRefund) + "|20|2",
                           QString::number(newBaoxiao) + "|5|0"}));
    // New ids have to keep the form of generated ones: at least 19 digits, with the last six from
    // 100000 to 199999.
    for (const qint64 id : {newRefund, newBaoxiao}) {
        const QString digits = QString::number(id);
        EXPECT_GE(digits.size(), 19);
        EXPECT_GE(digits.right(6).toInt(), 100000);
        EXPECT_LE(digits.right(6).toInt(), 199999);
    }

    // The new key keeps its place behind 1009 and its amount of 5. The key order counts in this
    // comparison.
    EXPECT_EQ(extraOf(10).at("rfds"), Json::parse(R"({"1009":2.0,")" + std::to_string(newRefund) + R"(":5.0})"));
    EXPECT_EQ(extraOf(11).at("refundid"), newRefund);
    EXPECT_EQ(extraOf(3001).at("bxsid"), newBaoxiao);
    EXPECT_EQ(extraOf(12), decoyExtra);
    // Synchronised bills whose links changed are pushed again.
    EXPECT_EQ(statusOf(10), Bill::kStatusChanged);
    EXPECT_EQ(statusOf(3001), Bill::kStatusChanged);
    EXPECT_EQ(statusOf(12), Bill::kStatusSynced);
    EXPECT_EQ(rows(QStringLiteral("SELECT transid, billid FROM saving_transaction ORDER BY transid")),
              (QStringList{"d1|" + QString::number(newBaoxiao), "d2|20011"}));

    // The loader finds the refund under its new id.
    const BillDao::List loaded =
        _dao._listFromDB(_dao.listAllRaw({}, {}, {.orderCols = BillDao::billOrderCols()}), false);
    const auto it = std::find_if(loaded.begin(), loaded.end(), [](const auto& b) { return b->id == 10; });
    // An assertion that stops the test, because the next line dereferences the iterator.
    ASSERT_NE(it, loaded.end());
    // The map of bill 10 still names 1009, but no such bill exists, so the refund with the new id
    // is the only sub-bill.
    EXPECT_EQ(idsOf((*it)->refundBills), (QList<qint64>{newRefund}));
}

TEST_F(BillDaoTest, PullDoesNotOverwriteLocalBillsThatWaitForThePush) {
    Bill edited = makeBill(1, 100, Bill::kTypeSpend, Bill::kStatusChanged);
    edited.money = 10;
    Bill deleted = makeBill(2, 200, Bill::kTypeSpend, Bill::kStatusDeleted);
    deleted.money = 20;
    save({edited, deleted, makeBill(3, 300, Bill::kTypeSpend, Bill::kStatusSynced),
          makeBill(5, 500, Bill::kTypeSpend, Bill::kStatusSynced), makeBill(6, 600, Bill::kTypeSpend, Bill::kStatusDeleted),
          makeBill(8, 800, Bill::kTypeSpend, Bill::kStatusChanged)});

    SyncResultPull pull;
    QList<Bill> changes;
    // Bills 1 and 2 wait for the push here, 3 is synchronised, 4 and 7 are new. Bill 7 is also
    // among the deletions of the same page, so it shows that they are applied after the changes.
    for (const qint64 id : {1, 2, 3, 4, 7}) {
        Bill b = makeBill(id, 1000 + id, Bill::kTypeSpend, Bill::kStatusSynced);
        b.money = 99;
        changes.append(b);
    }
    // The fourth change is bill 4. Its category arrives with the bill, the other one in the page's
    // own list; both have to be stored.
    changes[3].category = makeCategory(40, QStringLiteral("pulled"));
    pull.changes = changes;
    // Bill 5 is synchronised and goes. Bill 6 was deleted here as well, so nothing is lost by
    // removing it. Bill 8 has a local edit that waits for the push and must survive the deletion.
    pull.deletes = QList<qint64>{5, 6, 7, 8};
    pull.categories = QList<Category>{makeCategory(41, QStringLiteral("listed"))};
    _dao.savePullResult(pull);

    // Money 99 marks a row taken from the page. Bills 1 and 2 keep their own 10 and 20 and their
    // status, so the local edit and the local deletion can still be pushed.
    EXPECT_EQ(rows(QStringLiteral("SELECT id, money, status FROM user_bill ORDER BY id")),
              (QStringList{"1|10|2", "2|20|0", "3|99|1", "4|99|1", "8|10|2"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM category ORDER BY id")), (QStringList{"40", "41"}));

    // An empty page changes nothing.
    _dao.savePullResult(SyncResultPull());
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM user_bill")), QStringList{"5"});
}

// An amount that is not a finite number is refused by every write, naming
// the column, and nothing of that write is left: stored, the bill could not
// be read back, so it would be gone without a word and never pushed.
TEST_F(BillDaoTest, NonFiniteAmountsAreRefusedByEveryWriteAndNothingOfItIsWritten) {
    // One way of writing: a name for the failure message and a call that writes the bad bill or
    // its amount.
    struct Write {
        const char* name;
        std::function<void(BillDao&, const Bill&)> run;
    };
    const Write writes[] = {
        {"saveAll", [](BillDao& dao, const Bill& bad) { dao.saveAll({ptr(makeBill(2, 200)), ptr(bad)}); }},
        {"insertOrReplace", [](BillDao& dao, const Bill& bad) { dao.insertOrReplace(bad); }},
        {"updateFields", [](BillDao& dao, const Bill& bad) { dao.updateFields(1, {{QStringLiteral("money"), bad.money}}); }},
        {"updateFieldsBy",
         [](BillDao& dao, const Bill& bad) {
             // The condition matches bill 1, and a valid status stands beside the bad amount. If
             // the fields were written one by one, the status would already be 0 when the money is
             // refused.
             dao.updateFieldsBy({QStringLiteral("userid")}, {QStringLiteral("u1")},
                                {{QStringLiteral("status"), 0}, {QStringLiteral("money"), bad.money}});
         }},
        {"savePullResult",
         [](BillDao& dao, const Bill& bad) {
             SyncResultPull pull;
             // A good change comes before the bad one, and a deletion of bill 1 is part of the
             // page. Neither may have any effect once the bad amount is refused.
             pull.changes = QList<Bill>{makeBill(2, 200, Bill::kTypeSpend, Bill::kStatusSynced), bad};
             pull.deletes = QList<qint64>{1};
             dao.savePullResult(pull);
         }},
    };
    const double values[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (const double value : values) {
        for (const Write& write : writes) {
            SCOPED_TRACE(std::string(write.name) + " " + std::to_string(value));
            // Each round starts from the same single bill, so that a leftover of one write cannot
            // be blamed on the next.
            _dao.deleteAll();
            save({makeBill(1, 100, Bill::kTypeSpend, Bill::kStatusSynced)});
            Bill bad = makeBill(3, 300);
            bad.money = value;
            try {
                write.run(_dao, bad);
                // Reached only if nothing was thrown, so a write that silently accepts the amount
                // fails the test.
                ADD_FAILURE() << "the write should be refused";
            } catch (const DbError& e) {
                EXPECT_TRUE(e.message().contains(QLatin1String("user_bill.money is not a finite number"))) << e.what();
            }
            // Asked before rows(), which closes the connection and would hide a transaction left
            // open.
            EXPECT_FALSE(db().inTransaction());
            EXPECT_EQ(rows(QStringLiteral("SELECT id, money, status FROM user_bill")), QStringList{"1|10|1"});
        }
    }
}

TEST_F(BillDaoTest, PullPageIsAllOrNothing) {
    save({makeBill(1, 100, Bill::kTypeSpend, Bill::kStatusSynced)});
    // Only the category is refused. The page's bill and deletion are valid by themselves, so if
    // either took effect, the page was not written as one transaction.
    db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON category BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    SyncResultPull pull;
    pull.changes = QList<Bill>{makeBill(2, 200, Bill::kTypeSpend, Bill::kStatusSynced)};
    pull.deletes = QList<qint64>{1};
    pull.categories = QList<Category>{makeCategory(41, QStringLiteral("listed"))};
    EXPECT_THROW(_dao.savePullResult(pull), DbError);
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM user_bill")), QStringList{"1"});
}

TEST_F(BillDaoTest, RenamingAnAssetRenamesWholeNamesOnly) {
    // One bill before the rename and its description after it. The defaults are a synchronised
    // bill of u1, so only the rows that test the owner or the status name them.
    struct Case {
        qint64 id;
        int type;
        std::optional<QString> desc;
        QString expected;  // "NULL" for none
        QString user = QStringLiteral("u1");
        int status = Bill::kStatusSynced;
    };
    // A description "from->to" is compared side by side as whole names, so neither "Cashback" nor
    // "Petty Cash" counts as "Cash". Bills of another user and deleted ones keep their text. In
    // the last case both sides read "Cash" and both are renamed, though only one of the two assets
    // has the renamed id.
    const Case cases[] = {
        {1, Bill::kTypeTransfer, QStringLiteral("Cash->Bank"), QStringLiteral("Wallet->Bank")},
        {2, Bill::kTypeCreditRepay, QStringLiteral("Bank->Cash"), QStringLiteral("Bank->Wallet")},
        {3, Bill::kTypeTransfer, QStringLiteral("Cashback->Bank"), QStringLiteral("Cashback->Bank")},
        {4, Bill::kTypeTransfer, QStringLiteral("Bank->Petty Cash"), QStringLiteral("Bank->Petty Cash")},
        {5, Bill::kTypeTransfer, QStringLiteral(""), QStringLiteral("")},
        {6, Bill::kTypeTransfer, std::nullopt, QStringLiteral("NULL")},
        {7, Bill::kTypeSpend, QStringLiteral("Cash"), QStringLiteral("Wallet")},
        {8, Bill::kTypeSpend, QStringLiteral("Cashback"), QStringLiteral("Cashback")},
        {9, Bill::kTypeSpend, QStringLiteral("Cash"), QStringLiteral("Cash"), QStringLiteral("u2")},
        {10, Bill::kTypeSpend, QStringLiteral("Cash"), QStringLiteral("Cash"), QStringLiteral("u1"), Bill::kStatusDeleted},
        {11, Bill::kTypeTransfer, QStringLiteral("Cash->Cash"), QStringLiteral("Wallet->Wallet")},
    };
    QList<Bill> bills;
    for (const Case& c : cases) {
        Bill b = makeBill(c.id, 100 + c.id, c.type, c.status, c.user);
        b.descinfo = c.desc;
        if (c.type == Bill::kTypeTransfer || c.type == Bill::kTypeCreditRepay) {
            // Bill 2 has the renamed asset 7 as its target, the other transfers have it as their
            // source, so both ends of the link are tried.
            b.fromid = c.id == 2 ? 8 : 7;
            b.targetid = c.id == 2 ? 7 : 8;
        } else {
            b.assetid = 7;
        }
        bills.append(b);
    }
    // Asset 8 happens to have the same name in its description. It shows that bills are chosen by
    // the asset's id and not by the text alone.
    Bill unrelated = makeBill(20, 120);
    unrelated.assetid = 8;
    unrelated.descinfo = QStringLiteral("Cash");
    bills.append(unrelated);
    save(bills);

    EXPECT_TRUE(_dao.changeAssetName(QStringLiteral("u1"), 7, QStringLiteral("Cash"), QStringLiteral("Wallet")));
    const QStringList got = rows(QStringLiteral("SELECT id, ifnull(descinfo, 'NULL') FROM user_bill ORDER BY id"));
    QStringList expected;
    for (const Case& c : cases) expected.append(QString::number(c.id) + "|" + c.expected);
    expected.append(QStringLiteral("20|Cash"));
    EXPECT_EQ(got, expected);

    // A failed write leaves every description as it was, and is reported.
    db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF descinfo ON user_bill WHEN NEW.id = 7 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The trigger refuses bill 7 only, while other bills such as 1 and 2 would be renamed by the
    // same call. They have to keep "Wallet" too.
    EXPECT_THROW(_dao.changeAssetName(QStringLiteral("u1"), 7, QStringLiteral("Wallet"), QStringLiteral("Purse")), DbError);
    EXPECT_EQ(rows(QStringLiteral("SELECT id, ifnull(descinfo, 'NULL') FROM user_bill ORDER BY id")), expected);
}

TEST_F(BillDaoTest, LoaderReadsEachCategoryAndTagOncePerCall) {
    // Three situations for the parent: none (-1), one that exists (1) and one without a row (9).
    db().exec(QStringLiteral("INSERT INTO category (id, name, parentid, level) VALUES "
                             "(1, 'Food', -1, 1), (2, 'Lunch', 1, 2), (3, 'Fuel', 9, 2)"));
    addTag(QStringLiteral("t1"), QStringLiteral("Trip"));
    QList<Bill> bills;
    for (int i = 0; i < 60; ++i) {
        Bill b = makeBill(100 + i, 1000 + i);
        // Each of the five values falls on 12 of the 60 bills, so a lookup per bill would show at
        // once in the statement counts.
        b.cateid = QList<qint64>{1, 2, 3, -1, 0}[i % 5];
        b.extra = BillExtra();
        b.extra->tagIDs = QStringList{"t1", "gone"};
        bills.append(b);
    }
    save(bills);
    // The raw rows are read before the counter exists, so that it sees only the statements of the
    // loader.
    const QList<DbRow> raw = _dao.listAllRaw({}, {}, {.orderCols = BillDao::billOrderCols()});

    StatementCounter counter;
    const BillDao::List loaded = _dao._listFromDB(raw, true, {.loadParentCategory = true});
    ASSERT_EQ(loaded.size(), 60);
    // 1, 2, 3, -1 and the missing parent 9: five reads; 0 is never looked up.
    EXPECT_EQ(counter.count(QStringLiteral("FROM \"category\"")), 5);
    // One read for "t1" and one for "gone". A tag that was not found has to be remembered as well,
    // or it would be looked up 60 times.
    EXPECT_EQ(counter.count(QStringLiteral("FROM \"bill_tags8\"")), 2);
    // The bills of the load hold one value per category, a parent included.
    QHash<qint64, const Category*> held;
    for (const auto& b : loaded) {
        const qint64 cate = *b->cateid;
        // The values -1 and 0 give no category. The assertion stops the test here, as the lines
        // below dereference it.
        ASSERT_EQ(bool(b->category), cate > 0) << b->id;
        if (cate > 0) {
            EXPECT_EQ(b->category->id, cate);
            // For a category not met before, the lookup falls back to the bill's own pointer and
            // the check passes; from the second bill on it compares with the pointer kept from the
            // first.
            EXPECT_EQ(held.value(cate, b->category.get()), b->category.get()) << b->id;
            held.insert(cate, b->category.get());
        }
        // Only category 2 has a parent to show: 1 is at the top, and the parent of 3 does not
        // exist.
        EXPECT_EQ(bool(b->parentCategory), cate == 2) << b->id;
        if (cate == 2) {
            EXPECT_EQ(b->parentCategory->name, QStringLiteral("Food"));
            // The parent of "Lunch" has to be the very object that bills of "Food" hold as their
            // category, whichever of the two came first.
            EXPECT_EQ(held.value(1, b->parentCategory.get()), b->parentCategory.get()) << b->id;
            held.insert(1, b->parentCategory.get());
        }
        ASSERT_TRUE(b->tagList);
        // The id "gone" has no tag and is left out of the list.
        ASSERT_EQ(b->tagList->size(), 1);
        EXPECT_EQ(b->tagList->constFirst().name, QStringLiteral("Trip"));
        // Bills of the same tags share one list.
        EXPECT_EQ(b->tagList->constData(), loaded.first()->tagList->constData()) << b->id;
    }
}

TEST_F(BillDaoTest, SubBillsComeFromTheSameLoad) {
    db().exec(QStringLiteral("INSERT INTO category (id, name) VALUES (7, 'Refunds')"));
    Bill source = makeBill(1, 100, Bill::kTypeBaoxiao);
    source.extra = BillExtra();
    // One refund that is read before the source, one id without a bill, and one refund that is
    // read after it.
    source.extra->rfds = BillAmountMap{{2, 1.0}, {404, 1.0}, {5, 1.0}};
    source.extra->bxs = BillAmountMap{{3, 4.0}};
    Bill refund = makeBill(2, 300, Bill::kTypeRefund);  // newer: read first
    refund.cateid = 7;
    Bill received = makeBill(3, 200, Bill::kTypeBaoxiaoed);
    Bill older = makeBill(5, 50, Bill::kTypeRefund);  // older than its source: read by id
    Bill noExtra = makeBill(6, 60);
    Bill emptyMap = makeBill(8, 80);
    emptyMap.extra = BillExtra();
    // A map that is present but empty has to give the same as no map: unset sub-bills and not an
    // empty list.
    emptyMap.extra->bxs = BillAmountMap{};
    save({source, refund, received, older, noExtra, emptyMap});
    // Newest first the rows come as 2, 3, 1, 8, 6, 5. When the loader gets to bill 1, it has met 2
    // and 3 already but not 5.
    const QList<DbRow> raw = _dao.listAllRaw({}, {}, {.orderCols = BillDao::billOrderCols()});

    StatementCounter counter;
    // The filter drops the sub-bills from the result; they still serve.
    const BillDao::List loaded = _dao._listFromDB(
        raw, true, {.filter = [](const Bill& b) { return b.type != Bill::kTypeRefund && b.type != Bill::kTypeBaoxiaoed; }});
    EXPECT_EQ(idsOf(loaded), (QList<qint64>{1, 8, 6}));
    const Bill& s = *loaded[0];
    // The id 404 is dropped without an error, and the refund found by its own query stands beside
    // the one from the load.
    EXPECT_EQ(idsOf(s.refundBills), (QList<qint64>{2, 5}));
    EXPECT_EQ(idsOf(s.baoxiaoBills), (QList<qint64>{3}));
    // Only the older refund and the missing one cost a query.
    EXPECT_EQ(counter.count(QStringLiteral("FROM \"user_bill\" WHERE \"id\" = ?")), 2);
    // Index 1 is bill 8 with the empty map, index 2 is bill 6 without any extra.
    EXPECT_FALSE(loaded[1]->refundBills);
    EXPECT_FALSE(loaded[1]->baoxiaoBills);
    EXPECT_FALSE(loaded[2]->refundBills);
    EXPECT_FALSE(loaded[2]->baoxiaoBills);

    // Without reimbursement sub-bills asked for, they stay unset.
    const BillDao::List plain = _dao._listFromDB(raw, false, {.loadSubBaoxiaoBills = false});
    EXPECT_FALSE(plain[2]->baoxiaoBills);  // bill 1 comes after 2 and 3
    EXPECT_EQ(plain[2]->id, 1);
    // No rows give an empty list.
    EXPECT_TRUE(_dao._listFromDB({}, true).isEmpty());
}

TEST_F(BillDaoTest, UnreadableRowIsSkippedAndLoggedAndNeverPushed) {
    // A money of 400 digits is stored by SQLite as an infinite real.
    const QString huge = QStringLiteral("1") + QString(400, QLatin1Char('0'));
    // Raw column values for one row, and a word that the log line has to contain, so that the row
    // is skipped for the expected reason and not for another.
    struct Case {
        const char* name;
        SqlValue type;
        SqlValue money;
        const char* extra;
        const char* reason;
    };
    // Each case spoils one value and keeps the others readable. The last one has valid columns;
    // the amount inside its JSON text is too large for a double and is refused on parsing.
    const Case cases[] = {
        {"type is a text", QStringLiteral("abc"), 1, nullptr, "type"},
        {"money of 400 digits", 0, huge, nullptr, "money"},
        {"negative money of 400 digits", 0, SqlValue(QStringLiteral("-") + huge), nullptr, "money"},
        {"extra amount beyond a double", 0, 1, R"({"transfee":1e400})", "out of range"},
    };
    // The unreadable row gets time 200 and so falls between these two. If reading stopped at it,
    // bill 1 would be missing from the list.
    save({makeBill(1, 100), makeBill(3, 300)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written with plain SQL, since the DAO refuses an amount that is not finite. Row 2 is
        // replaced in each round, so there is one unreadable row at a time.
        db().execute(QStringLiteral("INSERT OR REPLACE INTO user_bill (id, userid, type, money, status, time, extra) "
                                    "VALUES (2, 'u1', ?, ?, 2, 200, ?)"),
                     {c.type, c.money, SqlValue(c.extra)});
        // Only the lines of this one call are captured, so the count below cannot pick up others.
        logger::captureForTests(true);
        const BillDao::List unsynced = _dao.listUnSync(QStringLiteral("u1"), 200);
        const QStringList lines = logger::capturedLines();
        logger::captureForTests(false);
        EXPECT_EQ(idsOf(unsynced), (QList<qint64>{3, 1}));
        const QStringList skipped = lines.filter(QStringLiteral("Skipped an unreadable row of user_bill (id=2)"));
        // Exactly one line for the row: a skip without a word would hide the loss, and the
        // assertion guards the access to the first element below.
        ASSERT_EQ(skipped.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(skipped[0].contains(QLatin1String(c.reason))) << skipped[0].toStdString();
    }
}

TEST_F(BillDaoTest, DeletionsRemoveOnlyTheirScope) {
    QList<Bill> bills = {makeBill(1, 100, Bill::kTypeSpend, Bill::kStatusSynced),  // book -1, start
                         makeBill(2, 199),                                           // book -1, inside
                         makeBill(3, 201),                                           // book -1, after the end: stays
                         makeBill(4, 150, Bill::kTypeSpend, Bill::kStatusSynced, QStringLiteral("u2")),
                         makeBill(5, 150), makeBill(6, 150, Bill::kTypeSpend, Bill::kStatusChanged, QStringLiteral("u2"))};
    // These are bills 5 and 6, of two different users in the same book 9.
    bills[4].bookId = 9;
    bills[5].bookId = 9;
    save(bills);
    // Bills 1 and 2. The start of the range belongs to it, bill 3 at 201 lies past the end, and
    // for book -1 the owner counts, so bill 4 of u2 stays.
    EXPECT_EQ(_dao.clearBook(QStringLiteral("u1"), -1, 100, 200), 2);
    EXPECT_EQ(_dao.clearBook(QStringLiteral("u1"), 9, 100, 200), 2);  // every member's
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM user_bill ORDER BY id")), (QStringList{"3", "4"}));

    QList<Bill> packs = {makeBill(10, 10), makeBill(11, 11), makeBill(12, 12, 0, 2, QStringLiteral("u2")),
                         makeBill(13, 13)};
    // Pack 0 stands for no pack. Bill 13 keeps it, so a deletion of pack 0 taken literally would
    // remove it; the call below must remove nothing.
    for (Bill& b : packs) b.packId = 0;
    // Bills 10 to 12 share pack 77, but 12 belongs to u2 and has to outlive the deletion for u1.
    packs[0].packId = packs[1].packId = packs[2].packId = 77;
    save(packs);
    _dao.deleteImportList(QStringLiteral("u1"), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM user_bill WHERE id >= 10")), QStringList{"4"});
    _dao.deleteImportList(QStringLiteral("u1"), 77);
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM user_bill WHERE id >= 10 ORDER BY id")), (QStringList{"12", "13"}));

    EXPECT_EQ(_dao.deleteSyncedData(), 1);  // bill 4
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM user_bill ORDER BY id")), (QStringList{"3", "12", "13"}));
}

// Clearing most of the table (a migrated book) takes the way of the indexes
// built again; a small clear, and one whose schema change the connection
// refuses (a read still open), the plain delete. Each removes exactly the
// book's bills of the range and leaves every index of the table in place
// and in step with the rows.
TEST_F(BillDaoTest, ClearingMostOfTheTableKeepsEveryIndex) {
    // The sizes decide which way the clear takes: 12000 of 16000 bills are three quarters of the
    // table, 3000 of 7000 are less than half.
    struct Case {
        const char* name;
        int bookBills;     // bills of book 9 in the range
        bool readOpen;     // a statement on the table is still reading
    } cases[] = {{"most of the table", 12000, false}, {"a small part", 3000, false}, {"a read open", 12000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM user_bill"));
        QList<Bill> bills;
        for (int i = 0; i < c.bookBills; ++i) {
            // The times run from 1000 without a gap, so the range cleared below covers these bills
            // exactly, both ends included. The owners alternate, as clearing a shared book takes
            // every member's bills.
            Bill b = makeBill(100000 + i, 1000 + i, Bill::kTypeSpend, Bill::kStatusSynced, i % 2 ? QStringLiteral("u2") : QStringLiteral("u1"));
            b.bookId = 9;
            b.cateid = 1 + i % 7;
            b.assetid = 1 + i % 3;
            // Every third bill has a remark, so the clear has entries to take out of the search
            // index as well.
            if (i % 3 == 0) b.remark = QStringLiteral("gone %1").arg(i);
            bills.append(b);
        }
        // Kept: book 9 after the range, and other books.
        for (int i = 0; i < 4000; ++i) {
            // The first hundred belong to book 9 but lie one second past the end of the range, and
            // the others are kept by their book alone when their time falls into it. An error in
            // either condition changes the counts.
            Bill b = makeBill(500000 + i, i < 100 ? 1000 + c.bookBills : 1000 + i, Bill::kTypeSpend, Bill::kStatusSynced);
            b.bookId = i < 100 ? 9 : (i % 2 ? -1 : 5);
            b.cateid = 1 + i % 7;
            b.assetid = 1 + i % 3;
            if (i % 2 == 0) b.remark = QStringLiteral("kept %1").arg(i);
            bills.append(b);
        }
        save(bills);
        // Optional, so that the statement can be ended at a chosen moment, before rows() closes
        // the connection.
        std::optional<SqliteStatement> reading;
        if (c.readOpen) {
            reading.emplace(db(), QStringLiteral("SELECT id FROM user_bill"));
            // One step and no more: the statement stays in the middle of its read while the clear
            // runs.
            ASSERT_TRUE(reading->step());
        }
        // The number returned has to be right on every path, whether or not the indexes are built
        // again.
        EXPECT_EQ(_dao.clearBook(QStringLiteral("u1"), 9, 1000, 1000 + c.bookBills - 1), c.bookBills);
        reading.reset();
        EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM user_bill")), QStringList{QString::number(4000)});
        EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM user_bill WHERE bookid=9")), QStringList{QStringLiteral("100")});
        // Taken from the schema and not written out here, so an index added there is expected
        // without a change to this test.
        QStringList expectedIndexes;
        for (const DbIndex& index : DbSchema::indexes())
            if (QLatin1String(index.table) == QLatin1String("user_bill")) expectedIndexes.append(QLatin1String(index.name));
        expectedIndexes.sort();
        // Indexes that SQLite makes by itself for a constraint have no SQL text and are not in the
        // schema's list, so they are left out.
        EXPECT_EQ(rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='user_bill' "
                                      "AND sql IS NOT NULL ORDER BY name")),
                  expectedIndexes);
        // Read through the rebuilt indexes, the counts agree with the table.
        EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM user_bill INDEXED BY idx_user_bill_cateid WHERE cateid=3")),
                  rows(QStringLiteral("SELECT count(*) FROM user_bill NOT INDEXED WHERE cateid=3")));
        // Compares the entries of the ordinary indexes with the rows, which a check of their names
        // alone could not do.
        EXPECT_EQ(rows(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
        expectSearchIndexInStep();
    }
}

// The search index changes with the bills in the transaction of each
// write: a new remark, a bill saved over (also with a remark too short to
// index), a field update, a new id and a deletion.
TEST_F(BillDaoTest, SearchIndexFollowsEveryWrite) {
    Bill lake = makeBill(1, 100);
    lake.remark = QStringLiteral("Weekend at the LAKE");
    Bill shortRemark = makeBill(2, 200);
    shortRemark.remark = QStringLiteral("ab");
    save({lake, shortRemark, makeBill(3, 300)});
    // The keyword is lower case and the remark has "LAKE", so the index has to ignore the case.
    EXPECT_EQ(indexFinds(QStringLiteral("lake")), QList<qint64>{1});
    expectSearchIndexInStep();

    // Saved again with its remark in other letters: the same entry.
    lake.remark = QStringLiteral("weekend AT the lake");
    save({lake});
    EXPECT_EQ(indexFinds(QStringLiteral("lake")), QList<qint64>{1});
    expectSearchIndexInStep();

    // The new remark is too short to be indexed. The old entry still has to go, or the search
    // would find a remark that is no longer there.
    lake.remark = QStringLiteral("ok");
    save({lake});
    EXPECT_TRUE(indexFinds(QStringLiteral("lake")).isEmpty());
    expectSearchIndexInStep();

    // The other way round: "ab" had no entry to update, so one has to be added.
    _dao.updateFields(2, {{QStringLiteral("remark"), QStringLiteral("Lake house")}});
    EXPECT_EQ(indexFinds(QStringLiteral("lake")), QList<qint64>{2});
    // The entry is kept under the bill's id and has to move with it; left under 2, it would point
    // to no bill.
    _dao.updateFields(2, {{QStringLiteral("id"), 7}});
    EXPECT_EQ(indexFinds(QStringLiteral("lake")), QList<qint64>{7});
    expectSearchIndexInStep();

    // Deleted with plain SQL and not through the DAO; the index has to follow such a write too.
    db().execute(QStringLiteral("DELETE FROM user_bill WHERE id=7"));
    EXPECT_TRUE(indexFinds(QStringLiteral("lake")).isEmpty());
    expectSearchIndexInStep();
}

// A bill saved over another (INSERT OR REPLACE) leaves the index holding
// the new remark, whatever the two remarks are: none, too short to index,
// the same, the same in other letters, or another one; also when one batch
// writes the bill twice.
TEST_F(BillDaoTest, SearchIndexFollowsEveryRemarkABillIsSavedOverWith) {
    // Every remark is saved over every other and over itself, 36 pairs. The fourth and fifth
    // differ only in letter case, which gives the same entry in an index that ignores case.
    const std::optional<QString> remarks[] = {std::nullopt, QString(), QStringLiteral("ab"), QStringLiteral("Lake trip"),
                                              QStringLiteral("LAKE trip"), QStringLiteral("Sea trip")};
    qint64 id = 0;
    for (const std::optional<QString>& from : remarks) {
        for (const std::optional<QString>& to : remarks) {
            SCOPED_TRACE((from.value_or("(none)") + QStringLiteral(" -> ") + to.value_or("(none)")).toStdString());
            // Each pair uses fresh ids, so no pair inherits an index entry from an earlier one.
            Bill bill = makeBill(++id, 100);
            bill.remark = from;
            save({bill});
            bill.remark = to;
            save({bill});
            expectSearchIndexInStep();
            // Twice in one batch: the second row is the one kept.
            Bill twice = makeBill(++id, 100);
            twice.remark = to;
            Bill first = twice;
            first.remark = from;
            // Another bill stands between the two writes of the same id, so they are not next to
            // each other in the batch. Two ids are used per pair, 72 in all, so 1000 + id does not
            // meet any of them.
            save({first, makeBill(1000 + id, 100), twice});
            expectSearchIndexInStep();
        }
    }
}

// A batch write binds a bill's values straight from the bill; the row it
// stores is the row of its JSON form (written through insertOrReplace),
// value for value and type for type, whatever the bill holds, and a bill
// with an amount that is not finite is refused by both with the same error.
TEST_F(BillDaoTest, BatchWriteStoresTheRowOfTheBillsJsonForm) {
    const QString columns = QStringLiteral("id, userid, type, remark, money, status, cateid, time, createtime, updatetime, "
                                           "assetid, fromid, targetid, descinfo, extra, fromact, targetact, packid, bookid, "
                                           "images, platform, username, bookname, tags");
    QString quotedColumns;
    // Builds one expression that prints each column as its type and its literal, such as
    // integer:7001|text:'u1'. The type tells a whole number from a real, and quote() turns NULL
    // into a word; without it one NULL would make the whole line NULL.
    for (const QString& c : columns.split(QStringLiteral(", ")))
        quotedColumns += (quotedColumns.isEmpty() ? QString() : QStringLiteral(" || '|' || ")) + QStringLiteral("typeof(") +
                         c + QStringLiteral(") || ':' || quote(") + c + QLatin1Char(')');
    const auto stored = [&](qint64 id) {
        SqliteStatement s(db(), QStringLiteral("SELECT ") + quotedColumns + QStringLiteral(" FROM user_bill WHERE id=?"));
        s.bind(1, id);
        return s.step() ? s.columnText(0) : QStringLiteral("(none)");
    };
    // Half a surrogate pair at each end, which is not valid UTF-16 and has no exact UTF-8 form.
    // Both ways of writing have to store the same replacement.
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDFFF);
    // Characters that JSON has to escape, a NUL in the middle of the text and one character
    // outside the basic plane. A conversion that stops at the NUL would cut the rest off.
    const QString controls = QStringLiteral("a\"b\\c") + QChar(0) + QChar(0x1F) + QChar(0x2028) + QStringLiteral("\U0001F600");
    struct Case {
        const char* name;
        // Applied to a plain bill, so each case shows only what it changes.
        std::function<void(Bill&)> change;
    };
    const Case cases[] = {
        {"defaults", [](Bill&) {}},
        {"extreme numbers",
         [](Bill& b) {
             b.money = -0.0;
             b.type = std::numeric_limits<int>::min();
             b.status = std::numeric_limits<int>::max();
             b.time = std::numeric_limits<qint64>::min();
             b.createtime = std::numeric_limits<qint64>::max();
             b.packId = 0;
             b.cateid = 0;
             b.platform = -1;
         }},
        {"a whole amount", [](Bill& b) { b.money = 3.0; b.assetid = 5; b.updatetime = 1; }},
        {"smallest amount", [](Bill& b) { b.money = std::numeric_limits<double>::denorm_min(); }},
        {"largest amount", [](Bill& b) { b.money = std::numeric_limits<double>::max(); }},
        {"empty texts",
         [](Bill& b) {
             b.userid = QString();
             b.remark = QString();
             b.descinfo = QStringLiteral("");
             b.fromact = QString();
             // An empty list, as opposed to images that are not set at all; both ways have to
             // treat it alike.
             b.images = QStringList{};
         }},
        {"hostile texts",
         [&](Bill& b) {
             b.userid = controls;
             b.remark = lone + controls;
             b.descinfo = lone;
             b.fromact = controls;
             // Has to arrive as plain text, which holds as long as the values are bound.
             b.targetact = QStringLiteral("'); DROP TABLE user_bill; --");
             b.userName = QString(5000, QLatin1Char('w'));
             b.bookName = QStringLiteral("\u4E66");
             b.images = QStringList{controls, lone, QString()};
         }},
        {"extra data and a category",
         [](Bill& b) {
             BillExtra extra;
             extra.transfee = 0.1;
             extra.tagIDs = QStringList{"t1", "t\"2"};
             b.extra = extra;
             // The category itself has no column in the bill's row. Its presence must not alter
             // what is stored beside the id.
             b.category = makeCategory(11, QStringLiteral("Food"));
             b.cateid = 11;
         }},
    };
    qint64 id = 7000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bill bill = makeBill(++id, 1700000000);
        c.change(bill);
        _dao.insertOrReplace(bill);
        const QString jsonRow = stored(bill.id);
        // The row of the first way is removed, so what is read next can only come from the batch
        // write.
        db().execute(QStringLiteral("DELETE FROM user_bill WHERE id=?"), {bill.id});
        save({bill});
        EXPECT_EQ(stored(bill.id), jsonRow);
        // Without this the comparison above would also pass if neither way had stored a row.
        EXPECT_NE(jsonRow, QStringLiteral("(none)"));
    }
    for (const double money : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()}) {
        Bill bill = makeBill(++id, 1700000000);
        bill.money = money;
        // Gives the message of the refusal, or "(saved)" if the write went through, so that both
        // ways can be compared as texts.
        const auto errorOf = [](const std::function<void()>& write) {
            try {
                write();
            } catch (const DbError& e) {
                return QString::fromUtf8(e.what());
            }
            return QStringLiteral("(saved)");
        };
        const QString single = errorOf([&] { _dao.insertOrReplace(bill); });
        EXPECT_TRUE(single.contains(QLatin1String("user_bill.money is not a finite number"))) << single.toStdString();
        // A good bill with a new id goes first and the bad one second. The call raises id, so
        // afterwards id names the good bill, and the last check shows that it was not kept either.
        EXPECT_EQ(errorOf([&] { save({makeBill(++id, 1700000000), bill}); }), single);
        EXPECT_EQ(stored(bill.id), QStringLiteral("(none)"));
        EXPECT_EQ(stored(id), QStringLiteral("(none)"));
    }
}

TEST_F(BillDaoTest, CancelledReimbursementsGoWithTheirSources) {
    // A reimbursement received for the given source; a source of 0 leaves the bill without a link.
    auto received = [](qint64 id, qint64 source, const QString& user = QStringLiteral("u1")) {
        Bill b = makeBill(id, id, Bill::kTypeBaoxiaoed, Bill::kStatusSynced, user);
        if (source != 0) {
            b.extra = BillExtra();
            b.extra->bxsid = source;
        }
        return b;
    };
    // Of the received bills only 11 belongs to source 1 and to u1. Bill 12 has another source, 13
    // another owner, 14 no link and 15 a source that has no row.
    save({makeBill(1, 1, Bill::kTypeBaoxiao), makeBill(2, 2, Bill::kTypeBaoxiao), received(11, 1), received(12, 2),
          received(13, 1, QStringLiteral("u2")), received(14, 0), received(15, 3)});
    // The null entry is passed over. The source bill in the list is not deleted itself, only the
    // bill that refers to it.
    EXPECT_TRUE(_dao.deleteBaoxiaoEdBills(QStringLiteral("u1"), {ptr(makeBill(1, 1, Bill::kTypeBaoxiao)), nullptr}));
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM user_bill ORDER BY id")), (QStringList{"1", "2", "12", "13", "14", "15"}));
}

TEST_F(BillDaoTest, LatestAssetOfTransfersAndOfACategory) {
    // Now is second 1000, while the bills' times are in seconds, so the bill at time 2000 lies in
    // the future.
    zelto::clock::setForTests([] { return qint64(1000) * 1000; });
    auto withAssets = [](Bill b, qint64 asset, qint64 from) {
        b.assetid = asset;
        b.fromid = from;
        return b;
    };
    // The newest transfer of its book but deleted, so its asset 31 must not be offered.
    Bill deletedTransfer = withAssets(makeBill(1, 900, Bill::kTypeTransfer, Bill::kStatusDeleted), -1, 31);
    // A credit repayment counts as a transfer here: it is the newest one left in book -1 and gives
    // asset 32.
    Bill transfer = withAssets(makeBill(2, 800, Bill::kTypeCreditRepay), -1, 32);
    Bill otherBook = withAssets(makeBill(3, 950, Bill::kTypeTransfer), -1, 33);
    otherBook.bookId = 5;
    Bill spend = withAssets(makeBill(4, 700), 41, -1);
    spend.cateid = 6;
    Bill future = withAssets(makeBill(5, 2000), 42, -1);
    future.cateid = 6;
    // At 990 it is newer than the spending at 700 and has the same category, but a refund does not
    // count.
    Bill refund = withAssets(makeBill(6, 990, Bill::kTypeRefund), 43, -1);
    refund.cateid = 6;
    save({deletedTransfer, transfer, otherBook, spend, future, refund});

    EXPECT_EQ(_dao.findLastBillOfTransfer(QStringLiteral("u1"), -1), 32);
    EXPECT_EQ(_dao.findLastBillOfTransfer(QStringLiteral("u1"), 5), 33);
    // Book 6 has no transfer, which gives -1 and not the asset of another book.
    EXPECT_EQ(_dao.findLastBillOfTransfer(QStringLiteral("u1"), 6), -1);
    Category category = makeCategory(6, QStringLiteral("Food"));
    // The future bill and the refund are passed over, so the spending's asset 41 is the answer.
    EXPECT_EQ(_dao.findLastBillByCategory(QStringLiteral("u1"), category), 41);
    // The category's own book limits the search. Book 5 has no bill of category 6, so nothing is
    // found.
    category.bookId = 5;
    EXPECT_EQ(_dao.findLastBillByCategory(QStringLiteral("u1"), category), -1);
}

}  // namespace
