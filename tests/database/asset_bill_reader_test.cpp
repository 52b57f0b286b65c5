// The bills of one asset as its detail page (and BillDao::listByAsset)
// reads them: the same bills in the same order as one OR query over the
// three asset columns sorted by the bill order, each once, whichever of the
// columns name the asset (empty columns too), at the bounds.
#include "database/asset_bill_reader.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "bean/category.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/kv/kv.h"
#include "database/category_dao.h"
#include "database/db_test_support.h"
#include "support/qt_printers.h"

namespace {

QList<qint64> readerIds(const BillDao::List& bills) {
    QList<qint64> out;
    for (const auto& b : bills) out.append(b->id);
    return out;
}

// The ids the plain way: one OR over the asset columns, sorted.
QList<qint64> orQueryIds(const QString& userId, qint64 assetId, qint64 end, qint64 start) {
    QString sql = QStringLiteral("SELECT id FROM user_bill WHERE userid=? AND (assetid=? OR fromid=? OR targetid=?) "
                                 "AND status!=?");
    SqlArgs args = {userId, assetId, assetId, assetId, Bill::kStatusDeleted};
    if (start >= 0) {
        sql += QStringLiteral(" AND time>=?");
        args.append(start);
    }
    if (end > 0) {
        sql += QStringLiteral(" AND time<=?");
        args.append(end);
    }
    SqliteStatement select(DBProvider::db().database(), sql + QStringLiteral(" ORDER BY time DESC, packid DESC, id DESC"));
    select.bindAll(args);
    QList<qint64> out;
    while (select.step()) out.append(sqlite3_column_int64(select.handle(), 0));
    return out;
}

class AssetBillReaderTest : public dbtest::DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        KV::resetForTests();
        KV::init();
        // id, user, status, time, packid, assetid, fromid, targetid, cateid
        DBProvider::db().database().exec(QStringLiteral(
            "INSERT INTO user_bill (id, userid, status, time, packid, assetid, fromid, targetid, cateid, money) VALUES "
            "(1, 'u1', 1, 100, -1, 9, -1, -1, 30, 1),"        // its own asset
            "(2, 'u1', 1, 200, -1, -1, 9, -1, NULL, 1),"      // transferred from it
            "(3, 'u1', 2, 300, -1, -1, -1, 9, NULL, 1),"      // into it, not yet pushed
            "(4, 'u1', 1, 400, -1, 9, 9, -1, NULL, 1),"       // two columns: once
            "(5, 'u1', 1, 500, -1, NULL, 9, 9, NULL, 1),"     // no asset, source and target
            "(6, 'u1', 1, 600, -1, 9, 9, 9, NULL, 1),"        // all three: once
            "(7, 'u1', 1, 700, -1, NULL, NULL, 9, NULL, 1),"  // only the target, the rest empty
            "(8, 'u1', 0, 800, -1, 9, -1, -1, NULL, 1),"      // deleted
            "(9, 'u2', 1, 850, -1, 9, -1, -1, NULL, 1),"      // another user's
            "(10, 'u1', 1, 860, -1, 8, 7, 6, NULL, 1),"       // other assets
            "(11, 'u1', 1, 900, 5, 9, -1, -1, NULL, 1),"      // one second, ordered by pack, then id
            "(12, 'u1', 1, 900, 5, -1, 9, -1, NULL, 1),"
            "(13, 'u1', 1, 900, 7, -1, -1, 9, NULL, 1),"
            "(14, 'u1', 1, 900, NULL, 9, -1, -1, NULL, 1),"   // no pack sorts below every pack
            "(15, 'u1', 1, 0, -1, 9, -1, -1, NULL, 1),"       // time 0
            "(16, 'u1', 1, -5, -1, -1, 9, -1, NULL, 1)"));    // before 1970
        Category food(QStringLiteral("Food"), 0);
        food.id = 30;
        food.userid = QStringLiteral("u1");
        CategoryDao().saveAll({std::make_shared<Category>(food)});
    }
    void TearDown() override {
        KV::resetForTests();
        DbFixture::TearDown();
    }
};

TEST_F(AssetBillReaderTest, ReadsTheBillsOfTheOrQueryInItsOrder) {
    struct Case {
        const char* name;
        qint64 end;
        qint64 start;
        QList<qint64> ids;
    };
    const Case cases[] = {
        {"every bill from 1970 on", 0, 0, {13, 12, 11, 14, 7, 6, 5, 4, 3, 2, 1, 15}},
        {"no bound at all", 0, -1, {13, 12, 11, 14, 7, 6, 5, 4, 3, 2, 1, 15, 16}},
        {"both edge seconds included", 600, 200, {6, 5, 4, 3, 2}},
        {"only an end", 150, -1, {1, 15, 16}},
        {"only a start", 0, 700, {13, 12, 11, 14, 7}},
        {"an empty period", 99, 50, {}},
    };
    const BillDao dao;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BillDao::List read = AssetBillReader::list(QStringLiteral("u1"), 9, c.end, c.start);
        EXPECT_EQ(readerIds(read), c.ids);
        EXPECT_EQ(readerIds(read), orQueryIds(QStringLiteral("u1"), 9, c.end, c.start));
        // listByAsset reads the same way, with the same bills.
        const BillDao::List listed = dao.listByAsset(QStringLiteral("u1"), 9, c.end, c.start);
        EXPECT_EQ(readerIds(listed), c.ids);
    }
    // Bills come with their category; another user's asset is theirs only.
    const BillDao::List all = AssetBillReader::list(QStringLiteral("u1"), 9);
    ASSERT_FALSE(all.isEmpty());
    ASSERT_TRUE(all[10]->category);
    EXPECT_EQ(all[10]->category->name, QStringLiteral("Food"));
    EXPECT_EQ(readerIds(AssetBillReader::list(QStringLiteral("u2"), 9)), QList<qint64>{9});
    EXPECT_TRUE(AssetBillReader::list(QStringLiteral("u1"), 5).isEmpty());
}

}  // namespace
