#include "database/bill_dao.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/database/db_error.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_page_cache_limit.h"
#include "core/database/sqlite_statement.h"
#include "core/database/sqlite_transaction.h"
#include "core/functions/functions.h"
#include "core/network/parser/sync_result_pull.h"
#include "database/bill_dao_internal.h"
#include "database/kv_dao.h"
#include "utils/logger.h"

namespace {

using bill_dao_detail::CategoryRows;
using bill_dao_detail::intOf;
using bill_dao_detail::textOf;

using Json = nlohmann::ordered_json;

// Ids whose bill is looked up in one statement at most this many at a time.
constexpr qsizetype kIdsPerStatement = 500;

// The page cache a page of a pull is written through: room for the pages
// one bill changes (its row, its index entries, its words in the search
// index; about 2 KiB for a bill with a short remark) twice over, so that
// the transaction is not spilled into the log before its commit, and never
// less than a few MB for the tree's upper pages that every bill passes.
constexpr qint64 kPullCacheKiBPerRow = 4;
constexpr qint64 kPullCacheMinKiB = 4096;

// The bills still to send: deleted or changed here since the last push. The
// statuses are written out as in the partial index of those bills
// (idx_user_bill_unsynced), which the planner only takes for a condition
// that names its own, so a push reads the few bills it sends rather than
// every bill of the book.
static_assert(Bill::kStatusDeleted == 0 && Bill::kStatusChanged == 2);
const QString kUnSyncCondition = QStringLiteral("(userid=? or userid='' ) AND status IN (0,2) AND type!=?");

// Rewrites the links of a bill's extra data from one bill id to another:
// the keys of the refund and reimbursement maps, the legacy refund id and
// the source ids of refund and reimbursement bills. True when one changed.
bool relinkExtra(Json& extra, qint64 oldId, qint64 newId) {
    bool changed = false;
    for (const char* key : {"rfds", "bxs"}) {
        auto it = extra.find(key);
        if (it == extra.end() || !it->is_object()) continue;
        Json rebuilt = Json::object();
        for (auto entry = it->begin(); entry != it->end(); ++entry) {
            if (BillExtra::parseAsInt(Json(entry.key()), 0) == oldId) {
                rebuilt[std::to_string(newId)] = entry.value();
                changed = true;
            } else {
                rebuilt[entry.key()] = entry.value();
            }
        }
        *it = std::move(rebuilt);
    }
    for (const char* key : {"refundid", "refundsid", "bxsid"}) {
        auto it = extra.find(key);
        if (it == extra.end() || it->is_null()) continue;
        if (BillExtra::parseAsInt(*it, 0) == oldId) {
            *it = newId;
            changed = true;
        }
    }
    return changed;
}

}  // namespace

BillDao::BoundRow BillDao::boundRow(const Bill& bill) const {
    // Bill::toDbJson()'s keys in its order. None of its null values is of
    // a NOT NULL column, and it gives every NOT NULL column without a
    // default, so the row is bound as it is.
    static const QStringList kColumns = {
        QStringLiteral("id"),         QStringLiteral("userid"),     QStringLiteral("bookid"),
        QStringLiteral("type"),       QStringLiteral("remark"),     QStringLiteral("money"),
        QStringLiteral("status"),     QStringLiteral("cateid"),     QStringLiteral("time"),
        QStringLiteral("createtime"), QStringLiteral("updatetime"), QStringLiteral("assetid"),
        QStringLiteral("fromid"),     QStringLiteral("targetid"),   QStringLiteral("descinfo"),
        QStringLiteral("extra"),      QStringLiteral("fromact"),    QStringLiteral("targetact"),
        QStringLiteral("packid"),     QStringLiteral("platform"),   QStringLiteral("username"),
        QStringLiteral("bookname"),   QStringLiteral("images")};
    SqlArgs values;
    values.reserve(kColumns.size());
    values << SqlValue(bill.id) << SqlValue(bill.userid) << SqlValue(bill.bookId) << SqlValue(bill.type)
           << SqlValue(bill.remark) << SqlValue(bill.money) << SqlValue(bill.status) << SqlValue(bill.cateid) << SqlValue(bill.time)
           << SqlValue(bill.createtime) << SqlValue(bill.updatetime) << SqlValue(bill.assetid) << SqlValue(bill.fromid)
           << SqlValue(bill.targetid) << SqlValue(bill.descinfo)
           << SqlValue(bill.extra ? bill.extra->toJson().dump() : std::string("null")) << SqlValue(bill.fromact)
           << SqlValue(bill.targetact) << SqlValue(bill.packId) << SqlValue(bill.platform) << SqlValue(bill.userName)
           << SqlValue(bill.bookName);
    if (bill.hasImages()) {
        Json images = Json::array();
        for (const QString& key : *bill.images) images.push_back(key.toStdString());
        values << SqlValue(images.dump());
    } else {
        values << SqlValue();
    }
    // Checked once the texts are made, as the JSON row is.
    checkFinite(getTableName(), kColumns[5], values[5]);
    return {kColumns, std::move(values)};
}

void BillDao::saveAll(const List& bills) const {
    CategoryRows::List categories;
    QSet<qint64> seen;
    for (const Ptr& bill : bills) {
        // A category without an id would become a new row of its own.
        if (!bill || !bill->category || !bill->category->id) continue;
        if (seen.contains(*bill->category->id)) continue;
        seen.insert(*bill->category->id);
        categories.append(std::make_shared<Category>(*bill->category));
    }
    SqliteTransaction transaction(database());
    BaseDao<Bill>::saveAll(bills, false);
    if (!categories.isEmpty()) CategoryRows().saveAll(categories);
    transaction.commit();
}

BillDao::List BillDao::listUnSync(const QString& userId, int limit) const {
    return _listWhere({kUnSyncCondition}, {userId, Bill::kTypeBaoxiaoPack},
                      {.limit = limit, .orderCols = billOrderCols(), .whereEquals = false}, false);
}

bool BillDao::hasLegacyBaoxiao(const QString& userId) const {
    SqliteStatement statement(database(),
                              QStringLiteral("SELECT 1 FROM user_bill WHERE userid=? AND status!=? AND extra LIKE ? LIMIT 1"));
    statement.bindAll({userId, Bill::kStatusDeleted, QStringLiteral("%\"baoxiaoed\":1%")});
    return statement.step();
}

int BillDao::getUnSyncCount(const QString& userId) const {
    SqliteStatement statement(database(), QStringLiteral("SELECT count(id) FROM user_bill WHERE ") + kUnSyncCondition);
    statement.bindAll({userId, Bill::kTypeBaoxiaoPack});
    if (!statement.step() || statement.columnIsNull(0)) return 0;
    return static_cast<int>(statement.columnInt64(0));
}

void BillDao::saveSyncResultV1(const std::optional<SyncDataSet>& result) const {
    if (!result) return;
    SqliteTransaction transaction(database());
    // Only a bill still waiting as changed becomes synchronised: one deleted
    // while the push was on its way keeps its deletion for the next push.
    for (const auto* accepted : {&result->new_ids, &result->update_ids}) {
        if (!*accepted) continue;
        for (const qint64 id : **accepted) {
            updateFieldsBy({QStringLiteral("id"), QStringLiteral("status")}, {id, Bill::kStatusChanged},
                           {{QStringLiteral("status"), Bill::kStatusSynced}});
        }
    }
    if (result->conf_ids) {
        for (const qint64 id : *result->conf_ids) _reId(id);
    }
    if (result->del_ids && !result->del_ids->isEmpty()) deleteByIds(*result->del_ids);
    transaction.commit();
}

void BillDao::_reId(qint64 oldId) const {
    if (!findItemById(oldId)) {
        logger::logd(QStringLiteral("Conflicting bill %1 is not here; nothing to re-id").arg(oldId));
        return;
    }
    const qint64 newId = _unusedId();
    updateFieldsBy({QStringLiteral("id")}, {oldId}, {{QStringLiteral("id"), newId}});
    _rewriteLinks(oldId, newId);
    logger::logd(QStringLiteral("Conflicting bill %1 now has the id %2").arg(oldId).arg(newId));
}

qint64 BillDao::_unusedId() const {
    // Ids are made from the clock; one already taken (a bill of another
    // device made in the same millisecond) is passed over.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const qint64 id = functions::generateId();
        if (!findItemById(id)) return id;
    }
    throw DbError::misuse(QStringLiteral("No unused bill id could be found"));
}

void BillDao::_rewriteLinks(qint64 oldId, qint64 newId) const {
    // Only bills whose extra data holds the digits can link to the id; the
    // exact check happens on the parsed data.
    const QString pattern = QStringLiteral("%") + escapeKeyword(QString::number(oldId)) + QStringLiteral("%");
    const QList<DbRow> rows =
        listAllRaw({QStringLiteral("extra LIKE ?") + escapeValue()}, {pattern}, {.whereEquals = false});
    for (const DbRow& row : rows) {
        const std::optional<qint64> id = intOf(row, "id");
        const std::optional<QString> text = textOf(row, "extra");
        if (!id || !text) continue;
        Json extra = Json::parse(text->toStdString(), nullptr, false);
        if (extra.is_discarded() || !extra.is_object()) {
            logger::loge(QStringLiteral("Bill %1 has unreadable extra data; its links were not rewritten").arg(*id));
            continue;
        }
        if (!relinkExtra(extra, oldId, newId)) continue;
        SqlFields fields = {{QStringLiteral("extra"), extra.dump()}};
        // A synchronised bill whose links changed goes to the server again,
        // so the server's copy follows and a later pull does not undo it.
        if (intOf(row, "status") == Bill::kStatusSynced) fields.append({QStringLiteral("status"), Bill::kStatusChanged});
        updateFields(*id, fields);
    }
    database().execute(QStringLiteral("UPDATE saving_transaction SET billid=? WHERE billid=?"), {newId, oldId});
}

QSet<qint64> BillDao::_unpushedAmong(const QList<qint64>& ids, bool changedOnly) const {
    QSet<qint64> found;
    for (qsizetype start = 0; start < ids.size(); start += kIdsPerStatement) {
        const qsizetype count = std::min(kIdsPerStatement, ids.size() - start);
        SqlArgs args;
        args.reserve(count + 2);
        for (qsizetype i = 0; i < count; ++i) args.append(ids[start + i]);
        args.append(Bill::kStatusChanged);
        if (!changedOnly) args.append(Bill::kStatusDeleted);
        // Kept prepared on the connection: every page of a pull asks this
        // of its bills.
        const QString key = QStringLiteral("user_bill unpushed|%1|%2").arg(count).arg(changedOnly);
        SqliteStatement& statement = database().cachedStatement(key, [&] {
            return QStringLiteral("SELECT id FROM user_bill WHERE id IN (") +
                   QStringList(count, QStringLiteral("?")).join(QLatin1Char(',')) + QStringLiteral(") AND ") +
                   (changedOnly ? QStringLiteral("status=?") : QStringLiteral("(status=? OR status=?)"));
        });
        // Reset however the reading ends, so no read stays open.
        const struct ResetAfter {
            SqliteStatement& statement;
            ~ResetAfter() { statement.reset(); }
        } resetAfter{statement};
        statement.bindAll(args);
        while (statement.step()) found.insert(statement.columnInt64(0));
    }
    return found;
}

void BillDao::savePullResult(const SyncResultPull& result, const std::optional<KeyValue>& progress) const {
    const bool hasChanges = result.changes && !result.changes->isEmpty();
    const bool hasDeletes = result.deletes && !result.deletes->isEmpty();
    // The pages a pull writes are read again only once a list shows their
    // bills: written through the connection's large cache they would stay
    // in memory after the pull, a whole history of them. The cache is held
    // to what one page needs while it is written.
    const qint64 rows = (hasChanges ? result.changes->size() : 0) + (hasDeletes ? result.deletes->size() : 0);
    const SqlitePageCacheLimit cacheLimit(database(), std::max(kPullCacheMinKiB, rows * kPullCacheKiBPerRow));
    SqliteTransaction transaction(database());
    // Both decided on the rows as they were before this page.
    QSet<qint64> keptOverChange;
    if (hasChanges) {
        QList<qint64> ids;
        ids.reserve(result.changes->size());
        for (const Bill& bill : *result.changes) ids.append(bill.id);
        keptOverChange = _unpushedAmong(ids, false);
    }
    const QSet<qint64> keptOverDelete = hasDeletes ? _unpushedAmong(*result.deletes, true) : QSet<qint64>();

    if (hasChanges) {
        List bills;
        bills.reserve(result.changes->size());
        for (const Bill& bill : *result.changes) {
            if (keptOverChange.contains(bill.id)) {
                logger::logd(QStringLiteral("Pulled change of bill %1 waits: the local bill is not pushed yet").arg(bill.id));
                continue;
            }
            bills.append(std::make_shared<Bill>(bill));
        }
        saveAll(bills);
    }
    if (hasDeletes) {
        QList<qint64> ids;
        ids.reserve(result.deletes->size());
        for (const qint64 id : *result.deletes) {
            if (keptOverDelete.contains(id)) {
                logger::logd(QStringLiteral("Pulled deletion of bill %1 waits: the local bill is not pushed yet").arg(id));
                continue;
            }
            ids.append(id);
        }
        if (!ids.isEmpty()) deleteByIds(ids);
    }
    if (result.categories && !result.categories->isEmpty()) {
        CategoryRows::List categories;
        categories.reserve(result.categories->size());
        for (const Category& category : *result.categories) categories.append(std::make_shared<Category>(category));
        CategoryRows().saveAll(categories);
    }
    if (progress) KVDao().insertOrReplace(*progress);
    transaction.commit();
}
