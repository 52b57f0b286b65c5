// The smaller table DAOs on small fixture databases: save, list and delete
// round trips and the rules each adds (user scopes, kept choices, one value
// per key, tag lookups, decimal sums).
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "database/book_member_dao.h"
#include "database/card_dao.h"
#include "database/currency_dao.h"
#include "database/db_test_support.h"
#include "database/installment_dao.h"
#include "database/kv_dao.h"
#include "database/repeat_task_dao.h"
#include "database/saving_plan_dao.h"
#include "database/saving_transaction_dao.h"
#include "database/tag_dao.h"
#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/session_test_support.h"

namespace {

// Saves small hand-made objects through the table DAOs and checks the outcome, partly with the
// DAOs' own reads and partly with plain SQL on the file. A lambda at the top of most tests fills
// in the few fields that matter there, so the ids and users in the calls carry the meaning. The
// fixture gives each test an empty provider state and a login session for u1; rows of u2 or of
// another book serve as the neighbours that a scoped save or delete must leave alone.
class TableDaosTest : public dbtest::DbFixture {
protected:
    // The base reset clears the provider's login user id hook and closes the database, so it runs
    // before the session gets its user.
    void SetUp() override {
        DbFixture::SetUp();
        _session.userId = QStringLiteral("u1");
    }
    // Reads over a separate read-only connection, which sees just what the DAO has committed.
    // Cells are joined by "|", so "1|0" is two columns.
    QStringList rows(const QString& sql) const { return dbtest::query(dbPath(), sql); }
    FakeLoginSession _session;
};

TEST_F(TableDaosTest, BooksByOwnerOrMemberCountsAndOrder) {
    auto book = [](qint64 id, const char* owner, std::optional<QString> member, int visible) {
        auto b = std::make_shared<Book>(*Book::fromJson({{"bookid", id}, {"userid", owner}, {"visible", visible}}));
        b->memberId = member;
        return b;
    };
    // User u1 owns book 1 and is a member of book 2, which is not visible; book 3 has nothing to
    // do with u1.
    BookDao().saveAll({book(1, "u1", std::nullopt, 1), book(2, "u2", QStringLiteral("u1"), 0),
                       book(3, "u2", std::nullopt, 1)});
    const BookDao dao;
    ASSERT_TRUE(dao.findByUserAndId(2, QStringLiteral("u1")));
    EXPECT_FALSE(dao.findByUserAndId(3, QStringLiteral("u1")));
    EXPECT_FALSE(dao.findByUserAndId(std::nullopt, QStringLiteral("u1")));
    // With -1 visibility does not count, so books 1 and 2 give 2. With 1 the hidden book 2 drops
    // out and 1 is left.
    EXPECT_EQ(dao.totalCount(QStringLiteral("u1"), -1), 2);
    EXPECT_EQ(dao.totalCount(QStringLiteral("u1"), 1), 1);
    // The new sort is the position in the list: book 2 gets 0 and book 1 gets 1. Book 3 is not in
    // the list, and the query below leaves it out.
    dao.reOrder({dao.findById(2), dao.findById(1)});
    EXPECT_EQ(rows(QStringLiteral("SELECT bookid, sort FROM user_book2 WHERE bookid<3 ORDER BY bookid")),
              (QStringList{"1|1", "2|0"}));
}

TEST_F(TableDaosTest, MembersAreReplacedPerBook) {
    const BookMemberDao dao;
    auto member = [](qint64 book, const char* user) {
        return std::make_shared<BookMember>(book, QString::fromLatin1(user), QString::fromLatin1(user));
    };
    dao.saveAll({member(1, "a"), member(1, "b")}, 1);
    dao.saveAll({member(2, "c")}, 2);
    // Saving for book 1 again drops a and b before d is written, while c in book 2 stays. The
    // second argument names the book to replace.
    dao.saveAll({member(1, "d")}, 1);
    ASSERT_EQ(dao.listByBook(1).size(), 1);
    EXPECT_EQ(dao.listByBook(1).first()->userId, QStringLiteral("d"));
    EXPECT_EQ(dao.listByBook(2).size(), 1);
}

TEST_F(TableDaosTest, CurrenciesKeepTheUsersChoiceAndSearchLiterally) {
    auto currency = [](const char* symbol, const char* name, int iscommon) {
        auto c = std::make_shared<Currency>();
        c->symbol = QString::fromLatin1(symbol);
        c->name = QString::fromLatin1(name);
        c->iscommon = iscommon;
        return c;
    };
    const CurrencyDao dao;
    dao.saveAll({currency("USD", "Dollar", -1), currency("EUR", "Euro", 1), currency("JPY", "Yen 100%", 0)});
    // The second save brings a different iscommon for each currency. A stored 1 or -1 wins over
    // the incoming value, so EUR stays 1 and USD stays -1; a stored 0 gives way, so JPY becomes 1.
    dao.saveAll({currency("USD", "Dollar", 1), currency("EUR", "Euro", 0), currency("JPY", "Yen 100%", 1)});
    EXPECT_EQ(rows(QStringLiteral("SELECT symbol, iscommon FROM currency3 ORDER BY symbol")),
              (QStringList{"EUR|1", "JPY|1", "USD|-1"}));
    EXPECT_EQ(dao.listSelected().size(), 2);
    struct Case {
        const char* keyword;
        int count;
    };
    // "eu" matches whatever the case. "%" finds just 'Yen 100%' and "_" finds nothing, since
    // neither works as a wildcard; a lone quote is an ordinary character, and an empty keyword
    // returns all three.
    for (const Case& c : {Case{"eu", 1}, Case{"100%", 1}, Case{"%", 1}, Case{"_", 0}, Case{"'", 0}, Case{"", 3}}) {
        EXPECT_EQ(dao.search(QString::fromLatin1(c.keyword)).size(), c.count) << c.keyword;
    }
}

TEST_F(TableDaosTest, InstallmentsByYearInLocalTimeAndUserScopedRefresh) {
    // Must be set before the dates below are turned into seconds and stay in force during the
    // query, as both depend on the local zone. At UTC+8 the year 2024 begins at 16:00 UTC on 31
    // December 2023, so year limits taken in UTC would miss plan 1 and let in plan 2.
    ScopedTimeZone zone("Asia/Shanghai");
    auto plan = [](qint64 id, const char* user, qint64 start) {
        Installment p = Installment::newInstance();
        p.dataId = id;
        p.userid = QString::fromLatin1(user);
        p.assetid = 1;
        p.startInSec = start;
        return std::make_shared<Installment>(p);
    };
    const qint64 y2024 = QDate(2024, 1, 1).startOfDay().toSecsSinceEpoch();
    const qint64 y2025 = QDate(2025, 1, 1).startOfDay().toSecsSinceEpoch();
    const InstallmentDao dao;
    // Plan 3 starts in the last second of 2024 and plan 2 in the first second of 2025: the year
    // includes its start and excludes the start of the next. Plan 4 fits the year but belongs to
    // u2.
    dao.saveAll({plan(1, "u1", y2024), plan(2, "u1", y2025), plan(3, "u1", y2025 - 1), plan(4, "u2", y2024)});
    QList<qint64> ids;
    for (const auto& p : dao.listByYear(QStringLiteral("u1"), 2024)) ids.append(*p->dataId);
    EXPECT_EQ(ids, (QList<qint64>{1, 3}));

    // The list replaces all of u1's plans, so 1, 2 and 3 go whatever their year, and u2's plan 4
    // stays.
    dao.saveUserList(QStringLiteral("u1"), {plan(5, "u1", y2024)});
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM user_installment ORDER BY id")), (QStringList{"4", "5"}));
}

TEST_F(TableDaosTest, RepeatTasksGetTheirTagsWithOneLookupPerId) {
    Tag tag;
    tag.id = QStringLiteral("t1");
    tag.name = QStringLiteral("Rent");
    tag.userid = QStringLiteral("u1");
    // The tag has to be stored before the tasks are listed, because a task holds only tag ids and
    // the names are looked up on reading.
    TagDao().saveAll({std::make_shared<Tag>(tag)});
    auto task = [](qint64 id, const char* user, QStringList tags) {
        RepeatTask t;
        t.taskId = id;
        t.userId = QString::fromLatin1(user);
        t.data = RepeatTaskData();
        t.data->repeat.type = RepeatConfig::kMonth;
        t.data->tags = tags;
        return std::make_shared<RepeatTask>(t);
    };
    const RepeatTaskDao dao;
    dao.saveAll({task(1, "u1", {"t1", "gone"}), task(2, "u1", {"t1"}), task(3, "u2", {})});
    // Column names and values are two lists matched by position.
    const RepeatTaskDao::List tasks = dao.listAll({QStringLiteral("userid")}, {QStringLiteral("u1")});
    ASSERT_EQ(tasks.size(), 2);
    for (const auto& t : tasks) {
        // Task 1 also names "gone", for which no tag is stored; that id is dropped from tagList
        // and leaves no empty entry. Both tasks share t1 and must both receive it.
        ASSERT_EQ(t->data->tagList.size(), 1);
        EXPECT_EQ(t->data->tagList.first().name, QStringLiteral("Rent"));
    }
    // Tasks 1 and 2 are replaced by 4, while task 3 of u2 is untouched.
    dao.saveUserList(QStringLiteral("u1"), {task(4, "u1", {})});
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM user_repeattask ORDER BY id")), (QStringList{"3", "4"}));
}

TEST_F(TableDaosTest, SavedAmountsAreDecimalSumsAndPlanDeletionsTakeTheirBills) {
    auto deposit = [](const char* id, const char* plan, double amount, std::optional<qint64> bill) {
        SavingTransaction t;
        t.transid = QString::fromLatin1(id);
        t.planid = QString::fromLatin1(plan);
        t.userid = QStringLiteral("u1");
        t.amount = amount;
        t.time = 100;
        t.billid = bill;
        return std::make_shared<SavingTransaction>(t);
    };
    // Plan p1 has one deposit with a bill (11) and one without; the deposit of p2 points to bill
    // 12.
    SavingTransactionDao().saveAll(
        {deposit("d1", "p1", 0.1, 11), deposit("d2", "p1", 0.2, std::nullopt), deposit("d3", "p2", 5, 12)});
    Bill bill;
    bill.id = 11;
    bill.userid = QStringLiteral("u1");
    Bill other = bill;
    other.id = 12;
    BillDao().saveAll({std::make_shared<Bill>(bill), std::make_shared<Bill>(other)});

    // The comparison is exact on purpose: 0.1 + 0.2 added as doubles gives 0.30000000000000004,
    // which is not equal to 0.3. A plan with no deposits yields 0.
    EXPECT_EQ(SavingPlanDao().getSavedAmount(QStringLiteral("u1"), QStringLiteral("p1")), 0.3);
    EXPECT_EQ(SavingPlanDao().getSavedAmount(QStringLiteral("u1"), QStringLiteral("none")), 0.0);
    // With true the linked bill 11 goes together with d1 and d2; the missing bill id of d2 does no
    // harm. Plan p2 keeps both its deposit and bill 12.
    SavingTransactionDao().deleteByPlan(QStringLiteral("p1"), true);
    EXPECT_EQ(rows(QStringLiteral("SELECT transid FROM saving_transaction")), QStringList{"d3"});
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM user_bill")), QStringList{"12"});
    // With false the deposit goes but its bill stays.
    SavingTransactionDao().deleteByPlan(QStringLiteral("p2"), false);
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM user_bill")), QStringList{"12"});
}

TEST_F(TableDaosTest, KeyValueHoldsTheLastValueSaved) {
    auto kv = [](const char* value) {
        KeyValue v;
        v.key = QStringLiteral("book_covers");
        v.value = QString::fromLatin1(value);
        return std::make_shared<KeyValue>(v);
    };
    const KVDao dao;
    dao.insertOrReplace(kv("[\"a\"]"));
    dao.insertOrReplace(kv("[\"b\"]"));
    ASSERT_TRUE(dao.findById(QStringLiteral("book_covers")));
    EXPECT_EQ(dao.findById(QStringLiteral("book_covers"))->value, QStringLiteral("[\"b\"]"));
    // Both entries have the same key within one list: the later one wins and a single row remains,
    // just as with two separate saves.
    dao.saveAll({kv("[\"c\"]"), kv("[\"d\"]")});
    EXPECT_EQ(rows(QStringLiteral("SELECT value FROM key_value")), QStringList{"[\"d\"]"});
}

TEST_F(TableDaosTest, CardsReorder) {
    auto card = [](qint64 id) {
        return std::make_shared<Card>(QStringLiteral("Bank"), QStringLiteral("1234"), id, std::nullopt, std::nullopt,
                                      Card::kTypeNormal, QStringLiteral("u1"), 1, 5);
    };
    CardDao().saveAll({card(1), card(2), card(3)});
    // The sort page's copies are older than a change stored since: only the
    // order is written.
    CardDao().updateFieldsBy({QStringLiteral("id")}, {qint64(1)}, {{QStringLiteral("bank"), QStringLiteral("New bank")}});
    // Positions 0, 1 and 2 go to cards 3, 1 and 2. The object passed for card 1 still says "Bank",
    // so writing whole rows here would undo the "New bank" stored above.
    CardDao().reOrder({card(3), card(1), card(2)});
    EXPECT_EQ(rows(QStringLiteral("SELECT id, sort, bank FROM user_card ORDER BY id")),
              (QStringList{"1|1|New bank", "2|2|Bank", "3|0|Bank"}));
}

}  // namespace
