#include "database/bill_dao.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/database/db_error.h"
#include "core/database/db_provider.h"
#include "core/database/db_schema.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/database/sqlite_transaction.h"
#include "utils/logger.h"

int BillDao::deleteSyncedData() const { return deleteAll({QStringLiteral("status")}, {Bill::kStatusSynced}); }

int BillDao::deleteSyncedData(const QString& userId) const {
    return deleteAll({QStringLiteral("status"), QStringLiteral("userid")}, {Bill::kStatusSynced, userId});
}

int BillDao::deleteWrongDeletedImportBills(SqliteConnection& db, const QString& userId) {
    return DBProvider::deleteWrongDeletedImportBills(db, userId);
}

namespace {

// Whether clearBook drops the index and builds it again when most of the
// bill table goes: every index of the table that holds every bill, but the
// one that finds the rows. The partial indexes (bills with a source, a
// target or a pack) hold a few bills, and taking those out costs less than
// building the index again.
bool clearRebuildsIndex(const DbIndex& index) {
    return QLatin1String(index.table) == QLatin1String("user_bill") && !index.where &&
           QLatin1String(index.name) != QLatin1String("idx_user_bill_book_time");
}

// clearBook's removal with the full secondary indexes dropped and built
// again, when most of the table goes; none when it does not, or when it
// failed (and was rolled back whole).
std::optional<int> clearRebuildingIndexes(SqliteConnection& db, const QStringList& wheres, const SqlArgs& args) {
    // Deleting a bill takes its entry out of every index that holds it, one
    // search each; when most of the table goes (a migrated book), dropping
    // the indexes of every bill (account, category) and building them again
    // over the bills that stay costs about half as much.
    constexpr int kMinBills = 10000;
    const QString where = BillDao::generateWhereAndSQL(wheres, false).value_or(QString());
    // Each count's statement ends before the schema changes.
    const auto countOf = [&db](const QString& sql, const SqlArgs& values) -> qint64 {
        SqliteStatement statement(db, sql);
        statement.bindAll(values);
        return statement.step() ? statement.columnInt64(0) : 0;
    };
    const qint64 count = countOf(QStringLiteral("SELECT count(*) FROM user_bill WHERE ") + where, args);
    if (count < kMinBills) return std::nullopt;
    if (count * 2 <= countOf(QStringLiteral("SELECT count(*) FROM user_bill"), {})) return std::nullopt;
    try {
        SqliteTransaction transaction(db);
        for (const DbIndex& index : DbSchema::indexes())
            if (clearRebuildsIndex(index)) db.exec(QStringLiteral("DROP INDEX IF EXISTS ") + QLatin1String(index.name));
        // The search index too: filling it with the remarks that stay costs
        // less than taking each removed remark's trigrams out of it.
        const bool searchIndex = DBProvider::hasSearchIndex(db);
        if (searchIndex)
            for (const QString& sql : DbSchema::searchIndexDropSql()) db.exec(sql);
        const int removed = db.execute(QStringLiteral("DELETE FROM user_bill WHERE ") + where, args);
        for (const DbIndex& index : DbSchema::indexes())
            if (clearRebuildsIndex(index)) db.exec(index.createSql());
        if (searchIndex) {
            for (const QString& sql : DbSchema::searchIndexCreateSql()) db.exec(sql);
            db.exec(DbSchema::searchIndexFillSql());
        }
        transaction.commit();
        return removed;
    } catch (const DbError& error) {
        // Rolled back whole: the plain delete does it instead.
        logger::loge(QStringLiteral("Clearing the book with its indexes rebuilt failed: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

}  // namespace

int BillDao::clearBook(const QString& userId, qint64 bookId, qint64 startTime, qint64 endTime) const {
    const QStringList wheres = bookId == -1
                                   ? QStringList{QStringLiteral("userid=?"), QStringLiteral("bookid=?"),
                                                 QStringLiteral("time>=?"), QStringLiteral("time<=?")}
                                   : QStringList{QStringLiteral("bookid=?"), QStringLiteral("time>=?"),
                                                 QStringLiteral("time<=?")};
    const SqlArgs args = bookId == -1 ? SqlArgs{userId, -1, startTime, endTime} : SqlArgs{bookId, startTime, endTime};
    if (const std::optional<int> removed = clearRebuildingIndexes(database(), wheres, args)) return *removed;
    return deleteAll(wheres, args, false);
}

int BillDao::adoptOwnerless(const QString& userId, const QList<BillCategoryMove>& categories) const {
    if (userId.isEmpty()) return 0;
    SqliteTransaction transaction(database());
    for (const BillCategoryMove& move : categories) {
        if (move.from == move.to) continue;
        updateFieldsBy({QStringLiteral("userid"), QStringLiteral("bookid"), QStringLiteral("cateid")},
                       {QString(), move.bookId, move.from}, {{QStringLiteral("cateid"), move.to}});
    }
    updateFieldsBy({QStringLiteral("userid"), QStringLiteral("status")}, {QString(), Bill::kStatusSynced},
                   {{QStringLiteral("status"), Bill::kStatusChanged}});
    const int adopted = updateFieldsBy({QStringLiteral("userid")}, {QString()}, {{QStringLiteral("userid"), userId}});
    transaction.commit();
    return adopted;
}

QList<std::pair<qint64, qint64>> BillDao::ownerlessCategories() const {
    SqliteStatement statement(database(), QStringLiteral("SELECT DISTINCT bookid, cateid FROM user_bill "
                                                         "WHERE userid=? AND cateid>0 ORDER BY bookid, cateid"));
    statement.bindAll({QString()});
    QList<std::pair<qint64, qint64>> uses;
    while (statement.step()) uses.append({statement.columnInt64(0), statement.columnInt64(1)});
    return uses;
}

void BillDao::deleteImportList(const QString& userId, qint64 packId) const {
    if (packId <= 0) return;
    deleteAll({QStringLiteral("userid=?"), QStringLiteral("packid=?"), QStringLiteral("packid>0")}, {userId, packId}, false);
}

bool BillDao::deleteBaoxiaoEdBills(const QString& userId, const List& bills) const {
    QSet<qint64> sources;
    for (const Ptr& bill : bills) {
        if (bill) sources.insert(bill->id);
    }
    if (sources.isEmpty()) return true;
    const List received = listAll({QStringLiteral("userid"), QStringLiteral("type")}, {userId, Bill::kTypeBaoxiaoed});
    SqliteTransaction transaction(database());
    for (const Ptr& bill : received) {
        const qint64 source = bill->extra ? bill->extra->bxsid : -1;
        if (source >= 1 && sources.contains(source)) deleteById(bill->id);
    }
    transaction.commit();
    return true;
}
