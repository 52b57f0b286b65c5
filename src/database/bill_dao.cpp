#include "database/bill_dao.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QStringList>
#include <algorithm>
#include <sqlite3.h>

#include "bean/book_config.h"
#include "bean/filter/assets_filter.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/currency_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/image_filter.h"
#include "bean/filter/money_filter.h"
#include "bean/filter/source_filter.h"
#include "bean/filter/tags_filter.h"
#include "bean/filter/types_filter.h"
#include "bean/tag.h"
#include "core/database/db_error.h"
#include "core/database/db_provider.h"
#include "core/database/db_schema.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/database/sqlite_text_functions.h"
#include "core/database/sqlite_transaction.h"
#include "core/functions/functions.h"
#include "core/config/user_api_configs.h"
#include "core/network/parser/sync_result_pull.h"
#include "database/asset_bill_reader.h"
#include "database/bill_row_reader.h"
#include "database/category_dao.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/login_session.h"
#include "utils/zt_money_formatter.h"

namespace {

using Json = nlohmann::ordered_json;

// The rows of the category and tag tables, as the loader and the saves of
// bills need them.
class CategoryRows : public BaseDao<Category> {
public:
    QString getTableName() const override { return QStringLiteral("category"); }
    Ptr parseFromDB(const DbRow& row) const override {
        std::optional<Category> category = Category::fromJson(row);
        return category ? std::make_shared<Category>(std::move(*category)) : nullptr;
    }
};

class TagRows : public BaseDao<Tag> {
public:
    QString getTableName() const override { return QStringLiteral("bill_tags8"); }
    Ptr parseFromDB(const DbRow& row) const override {
        std::optional<Tag> tag = Tag::fromJson(row);
        return tag ? std::make_shared<Tag>(std::move(*tag)) : nullptr;
    }
};

// Categories and tags read during one load, found or not: each id costs at
// most one query per call, however many bills carry it. The bills of the
// load share each category; tags are handed out as copies.
class Lookups {
public:
    // The entries stay valid only until the next lookup, which may add one.
    const SharedOptional<Category>& category(qint64 id) {
        const auto known = _categories.constFind(id);
        if (known != _categories.constEnd()) return *known;
        return *_categories.insert(id, SharedOptional<Category>(_categoryRows.findById(_categoryLookup, id)));
    }

    const std::optional<Tag>& tag(const QString& id) {
        auto it = _tags.find(id);
        if (it == _tags.end()) {
            const TagRows::Ptr found = _tagRows.findById(_tagLookup, id);
            it = _tags.insert(id, found ? std::optional<Tag>(*found) : std::nullopt);
        }
        return *it;
    }

    // The tags found of these ids, in their order (none: not one found).
    // Bills with the same ids share one list.
    const std::optional<QList<Tag>>& tagList(const QStringList& ids) {
        const auto known = _tagLists.constFind(ids);
        if (known != _tagLists.constEnd()) return *known;
        std::optional<QList<Tag>> list;
        for (const QString& id : ids) {
            const std::optional<Tag>& found = tag(id);
            if (!found) continue;
            if (!list) list.emplace();
            list->append(*found);
        }
        return *_tagLists.insert(ids, std::move(list));
    }

private:
    CategoryRows _categoryRows;
    TagRows _tagRows;
    // One statement each for the whole list.
    BaseDaoCore::KeyLookup _categoryLookup{_categoryRows};
    BaseDaoCore::KeyLookup _tagLookup{_tagRows};
    QHash<qint64, SharedOptional<Category>> _categories;
    QHash<QString, std::optional<Tag>> _tags;
    QHash<QStringList, std::optional<QList<Tag>>> _tagLists;
};

// Ids whose bill is looked up in one statement at most this many at a time.
constexpr qsizetype kIdsPerStatement = 500;

const QString kUnSyncCondition = QStringLiteral("(userid=? or userid='' ) AND (status=? OR status=?) AND type!=?");

// A description that names the asset as a whole name gets the new name: the
// whole description, or one side of a transfer's "from->target". Other names
// that merely begin or end with the old one ("Cashback") stay.
std::optional<QString> renamedDescription(int billType, const std::optional<QString>& descinfo, const QString& oldName,
                                          const QString& newName) {
    if (oldName.isEmpty() || oldName == newName || !descinfo || descinfo->isEmpty()) return std::nullopt;
    const QString& desc = *descinfo;
    if (desc == oldName) return newName;
    if (billType != Bill::kTypeTransfer && billType != Bill::kTypeCreditRepay) return std::nullopt;
    const QString sep = QStringLiteral("->");
    QString head;
    QString rest = desc;
    if (desc.startsWith(oldName + sep)) {
        head = newName + sep;
        rest = desc.mid(oldName.size() + sep.size());
    }
    if (!head.isEmpty() && rest == oldName) {
        rest = newName;
    } else if (rest.endsWith(sep + oldName)) {
        rest = rest.chopped(oldName.size()) + newName;
    }
    const QString renamed = head + rest;
    if (renamed == desc) return std::nullopt;
    return renamed;
}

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

std::optional<qint64> intOf(const DbRow& row, const char* column) {
    const auto it = row.find(column);
    if (it == row.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<qint64>();
}

std::optional<QString> textOf(const DbRow& row, const char* column) {
    const auto it = row.find(column);
    if (it == row.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

QString BillDao::getTableName() const { return QStringLiteral("user_bill"); }

BillDao::Ptr BillDao::parseFromDB(const DbRow& row) const {
    std::optional<Bill> bill = Bill::fromJson(row);
    return bill ? std::make_shared<Bill>(std::move(*bill)) : nullptr;
}

QList<OrderByCol> BillDao::billOrderCols(bool asc) {
    return {{QStringLiteral("time"), asc}, {QStringLiteral("packid"), asc}, {QStringLiteral("id"), asc}};
}

QString BillDao::buildOrderCols(bool asc) { return buildOrderSQL(billOrderCols(asc)).value_or(QString()); }

// The loader behind both row readers: `next` hands out the bills of the
// rows one by one (a null one for a row that gives none or cannot be read)
// and answers false at the end.
template <typename NextBill>
BillDao::List BillDao::_loadBills(qsizetype expected, bool withCategory, const ListOptions& options,
                                  NextBill next) const {
    QElapsedTimer timer;
    timer.start();

    Lookups lookups;
    SubBillCache subBills;
    List result;
    result.reserve(expected);
    Ptr bill;
    while (next(bill)) {
        if (!bill) continue;
        // Cached before the filter: a refund the filter drops can still
        // belong to a later (older) bill.
        if (bill->type == Bill::kTypeRefund || bill->type == Bill::kTypeBaoxiaoed) subBills.insert(bill->id, bill);
        if (bill->extra) {
            bill->refundBills = _loadSubBills(bill->extra->getRefundBillIds(), subBills);
            if (options.loadSubBaoxiaoBills) {
                bill->baoxiaoBills = _loadSubBills(bill->extra->getBaoxiaoEDBillIds(), subBills);
            }
        }
        if (options.filter && !options.filter(*bill)) continue;

        if (withCategory && bill->cateid && *bill->cateid != 0) {
            if (const SharedOptional<Category>& category = lookups.category(*bill->cateid)) {
                bill->category = category;
                const qint64 parentId = category->parentId.value_or(-1);
                if (options.loadParentCategory && parentId >= 0) bill->parentCategory = lookups.category(parentId);
            }
        }
        if (bill->extra && bill->extra->tagIDs && !bill->extra->tagIDs->isEmpty()) {
            if (const std::optional<QList<Tag>>& tags = lookups.tagList(*bill->extra->tagIDs)) {
                if (bill->tagList) {
                    bill->tagList->append(*tags);
                } else {
                    bill->tagList = tags;
                }
            }
        }
        result.append(std::move(bill));
    }
    logger::logd(QStringLiteral("listFromDB count=%1 time-cost=%2ms").arg(result.size()).arg(timer.elapsed()));
    return result;
}

BillDao::List BillDao::_listFromDB(const QList<DbRow>& rows, bool withCategory, const ListOptions& options) const {
    logger::logd(QStringLiteral("listFromDB isEmpty=%1  count=%2")
                     .arg(rows.isEmpty() ? QStringLiteral("true") : QStringLiteral("false"))
                     .arg(rows.size()));
    if (rows.isEmpty()) return {};
    qsizetype i = 0;
    return _loadBills(rows.size(), withCategory, options, [&](Ptr& bill) {
        if (i >= rows.size()) return false;
        const DbRow& row = rows[i++];
        try {
            bill = parseFromDB(row);
        } catch (const std::exception& e) {
            logUnreadableRow(row, e);
            bill = nullptr;
        }
        return true;
    });
}

BillDao::List BillDao::_listFromStatement(SqliteStatement& statement, bool withCategory,
                                          const ListOptions& options) const {
    const BillRowReader reader(statement);
    return _loadBills(0, withCategory, options, [&](Ptr& bill) {
        if (!statement.step()) return false;
        try {
            bill = reader.readInBlock();
        } catch (const std::exception& e) {
            logUnreadableRow(statement.row(), e);
            bill = nullptr;
        }
        return true;
    });
}

BillDao::List BillDao::_listWhere(const QStringList& wheres, const SqlArgs& args, const QueryOptions& query,
                                  bool withCategory, const ListOptions& options) const {
    SqliteStatement statement = prepareList(wheres, args, query);
    return _listFromStatement(statement, withCategory, options);
}

std::optional<QList<Bill>> BillDao::_loadSubBills(const std::optional<QList<qint64>>& ids,
                                                  const SubBillCache& cache) const {
    if (!ids || ids->isEmpty()) return std::nullopt;
    QList<Bill> bills;
    bills.reserve(ids->size());
    for (const qint64 id : *ids) {
        if (const Ptr cached = cache.value(id)) {
            bills.append(*cached);
        } else if (const Ptr found = findById(id, true, true)) {
            bills.append(*found);
        }
    }
    return bills;
}

BillDao::Ptr BillDao::findById(qint64 id, bool withCategory, bool withTags) const {
    Ptr bill = BaseDao<Bill>::findById(SqlValue(id));
    if (!bill) return nullptr;
    if (withCategory && bill->cateid && *bill->cateid > 0) {
        if (const CategoryRows::Ptr category = CategoryRows().findById(*bill->cateid)) bill->category = *category;
    }
    if (withTags && bill->extra && bill->extra->tagIDs) {
        const TagRows tags;
        for (const QString& tagId : *bill->extra->tagIDs) {
            const TagRows::Ptr tag = tags.findById(tagId);
            if (!tag) continue;
            if (!bill->tagList) bill->tagList.emplace();
            bill->tagList->append(*tag);
        }
    }
    return bill;
}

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
    return _listWhere({kUnSyncCondition}, {userId, Bill::kStatusDeleted, Bill::kStatusChanged, Bill::kTypeBaoxiaoPack},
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
    statement.bindAll({userId, Bill::kStatusDeleted, Bill::kStatusChanged, Bill::kTypeBaoxiaoPack});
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

void BillDao::savePullResult(const SyncResultPull& result) const {
    const bool hasChanges = result.changes && !result.changes->isEmpty();
    const bool hasDeletes = result.deletes && !result.deletes->isEmpty();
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
    transaction.commit();
}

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

int BillDao::adoptOwnerless(const QString& userId) const {
    if (userId.isEmpty()) return 0;
    SqliteTransaction transaction(database());
    updateFieldsBy({QStringLiteral("userid"), QStringLiteral("status")}, {QString(), Bill::kStatusSynced},
                   {{QStringLiteral("status"), Bill::kStatusChanged}});
    const int adopted = updateFieldsBy({QStringLiteral("userid")}, {QString()}, {{QStringLiteral("userid"), userId}});
    transaction.commit();
    return adopted;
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

bool BillDao::changeAssetName(const QString& userId, qint64 assetId, const QString& oldName,
                              const QString& newName) const {
    const QList<DbRow> rows = listAllRaw(
        {QStringLiteral("userid=? AND ") + QLatin1String(BillDao::kAssetColumnsMatch) + QStringLiteral(" AND status!=? AND time>?")},
        {userId, assetId, assetId, assetId, Bill::kStatusDeleted, 0},
        {.orderCols = billOrderCols(), .whereEquals = false});
    SqliteTransaction transaction(database());
    for (const DbRow& row : rows) {
        const std::optional<qint64> id = intOf(row, "id");
        if (!id) continue;
        const int type = static_cast<int>(intOf(row, "type").value_or(Bill::kTypeSpend));
        const std::optional<QString> renamed = renamedDescription(type, textOf(row, "descinfo"), oldName, newName);
        if (renamed) updateFields(*id, {{QStringLiteral("descinfo"), *renamed}});
    }
    transaction.commit();
    return true;
}

qint64 BillDao::findLastBillOfTransfer(const QString& userId, qint64 bookId) const {
    const QList<DbRow> rows =
        listAllRaw({QStringLiteral("(userid=? or userid='' ) AND bookid=? AND (type=? OR type=?) AND status!=?")},
                   {userId, bookId, Bill::kTypeTransfer, Bill::kTypeCreditRepay, Bill::kStatusDeleted},
                   {.limit = 1, .orderCols = billOrderCols(), .whereEquals = false});
    const List bills = _listFromDB(rows, false);
    return bills.isEmpty() ? -1 : bills.first()->fromid;
}

qint64 BillDao::findLastBillByCategory(const QString& userId, const Category& category) const {
    const QList<DbRow> rows = listAllRaw(
        {QStringLiteral("(userid=? or userid='' ) AND bookid=? AND cateid=? AND status!=? AND time<=? AND type!=? AND "
                        "type!=?")},
        {userId, category.bookId, category.id, Bill::kStatusDeleted, zelto::clock::nowSeconds(), Bill::kTypeBaoxiaoed,
         Bill::kTypeRefund},
        {.limit = 1, .orderCols = billOrderCols(), .whereEquals = false});
    const List bills = _listFromDB(rows, false);
    return bills.isEmpty() ? -1 : bills.first()->assetid;
}

// --- lists, search and the reimbursement list -------------------------------

namespace {

constexpr qint64 kBillQueryLocalBook = -1;

// Newest (or oldest) first by time, then pack id, then id; stable.
void sortBillPtrsByTime(BillDao::List& bills, bool desc) {
    std::stable_sort(bills.begin(), bills.end(), [desc](const BillDao::Ptr& a, const BillDao::Ptr& b) {
        const Bill& x = desc ? *b : *a;
        const Bill& y = desc ? *a : *b;
        if (x.time != y.time) return x.time < y.time;
        if (x.packId != y.packId) return x.packId < y.packId;
        return x.id < y.id;
    });
}

// The bill's currency: the source symbol of its currency data, else the
// user's base currency.
bool billInCurrency(const Bill& bill, const QString& currency, const QString& baseCurrency) {
    const std::optional<QString>& symbol =
        bill.extra && bill.extra->curr ? bill.extra->curr->srcSymbol : std::optional<QString>();
    return (symbol && !symbol->isEmpty() ? *symbol : baseCurrency) == currency;
}

BillDao::BillPredicate withCurrency(const BillDao::BillPredicate& dbFilter, const std::optional<QString>& currency) {
    if (!currency) return dbFilter;
    return [dbFilter, currency = *currency, base = UserApiConfigs::getBaseCurrency()](const Bill& bill) {
        if (dbFilter && !dbFilter(bill)) return false;
        return billInCurrency(bill, currency, base);
    };
}

bool billHasAnyTag(const Bill& bill, const QSet<QString>& tagIds) {
    if (!bill.extra || !bill.extra->tagIDs) return false;
    for (const QString& id : *bill.extra->tagIDs) {
        if (tagIds.contains(id)) return true;
    }
    return false;
}

void appendTimeBounds(QString& condition, SqlArgs& args, qint64 start, qint64 end) {
    if (start >= 0) {
        condition += QStringLiteral(" AND time>=?");
        args.append(start);
    }
    if (end > 0) {
        condition += QStringLiteral(" AND time<=?");
        args.append(end);
    }
}

QString likePattern(const QString& escaped) { return QStringLiteral("%") + escaped + QStringLiteral("%"); }

// A bill matches a keyword by category, amount (its own or its currency's
// source amount), tag, or by its remark containing the keyword in any case.
BillDao::BillPredicate keywordPredicateOf(const BillKeywordMatch& match) {
    return [categoryIds = match.categoryIds, amount = match.amount, tagIds = match.tagIds,
            trimmed = match.keyword](const Bill& bill) {
        if (bill.cateid && categoryIds.contains(*bill.cateid)) return true;
        if (amount > 0) {
            if (bill.money == amount) return true;
            if (bill.extra && bill.extra->curr && bill.extra->curr->srcValue == amount) return true;
        }
        if (tagIds && !tagIds->isEmpty() && billHasAnyTag(bill, *tagIds)) return true;
        return bill.remark.value_or(QString()).contains(trimmed, Qt::CaseInsensitive);
    };
}

// The search index's query of the bills whose remark contains the keyword
// in any case: the phrase of the keyword's trigrams, which the index folds
// as it folds the remarks (one letter for one, in every script, as the
// program compares them). None for a keyword shorter than a trigram, or a
// file without the index: the remarks are read then.
std::optional<QString> searchIndexPhrase(SqliteConnection& db, const QString& keyword) {
    if (keyword.toUcs4().size() < 3 || keyword.contains(QChar::Null) || !DBProvider::hasSearchIndex(db)) return std::nullopt;
    return QLatin1Char('"') + QString(keyword).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The condition of a remark that contains the keyword in any case.
QString remarkContainsSql(SqliteConnection& db, const QString& keyword, SqlArgs& args) {
    if (const std::optional<QString> phrase = searchIndexPhrase(db, keyword)) {
        args << *phrase;
        return QStringLiteral("id IN (SELECT rowid FROM bill_search WHERE bill_search MATCH ?)");
    }
    args << keyword;
    return QStringLiteral("zt_contains(remark, ?)");
}

// Whether only a remark can match the keyword (no category, amount or tag
// does).
bool onlyRemarksMatch(const BillKeywordMatch& match) {
    return match.categoryIds.isEmpty() && match.amount <= 0 && (!match.tagIds || match.tagIds->isEmpty());
}

// " AND (...)": a condition every bill the keyword predicate accepts
// passes, so that only those rows (and few others) are read; the predicate
// still decides. Category and amount matches are exact; bills with currency
// data or tags are passed on when the amount or the tags could match.
QString keywordPrefilterSql(SqliteConnection& db, const BillKeywordMatch& match, SqlArgs& args) {
    QStringList terms;
    if (!match.categoryIds.isEmpty()) {
        QStringList marks;
        for (const qint64 id : match.categoryIds) {
            marks << QStringLiteral("?");
            args << id;
        }
        terms << QStringLiteral("cateid IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    if (match.amount > 0) {
        terms << QStringLiteral("money=?") << QStringLiteral("extra LIKE ?");
        args << match.amount << QStringLiteral("%\"curr\"%");
    }
    if (match.tagIds && !match.tagIds->isEmpty()) {
        terms << QStringLiteral("extra LIKE ?");
        args << QStringLiteral("%\"tags\"%");
    }
    terms << remarkContainsSql(db, match.keyword, args);
    return QStringLiteral(" AND (") + terms.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
}

}  // namespace

QString toString(BXFilterType type) {
    switch (type) {
    case BXFilterType::all:
        return QStringLiteral("BXFilterType.all");
    case BXFilterType::not_:
        return QStringLiteral("BXFilterType.not");
    case BXFilterType::onlyHas:
        return QStringLiteral("BXFilterType.onlyHas");
    }
    return QString();
}

bool BillDao::isBillOrderColumn(const QString& column) {
    static const QSet<QString> columns = {QStringLiteral("time"),       QStringLiteral("packid"),
                                          QStringLiteral("id"),         QStringLiteral("money"),
                                          QStringLiteral("createtime"), QStringLiteral("updatetime"),
                                          QStringLiteral("type"),       QStringLiteral("cateid")};
    return columns.contains(column);
}

BillDao::List BillDao::_listByTimeRange(const QString& userId, const BillRangeQuery& query) const {
    QList<OrderByCol> order = billOrderCols(!query.sortByTimeDesc);
    if (query.order && !query.order->isEmpty()) {
        for (const OrderByCol& col : *query.order) {
            if (!isBillOrderColumn(col.column)) {
                throw DbError::misuse(QStringLiteral("Bills cannot be ordered by \"%1\"").arg(col.column));
            }
        }
        order = *query.order;
    }
    const BillPredicate predicate = withCurrency(query.dbFilter, query.currency);
    ListOptions options;
    options.filter = predicate;
    options.loadParentCategory = query.loadParentCategory;

    List result;
    for (const qint64 bookId : query.bookIds) {
        QStringList wheres;
        SqlArgs args;
        if (bookId == kBillQueryLocalBook) {
            wheres = {QStringLiteral("userid=?"), QStringLiteral("bookid=?")};
            args = {userId, kBillQueryLocalBook};
        } else {
            wheres = {QStringLiteral("bookid=?")};
            args = {bookId};
        }
        wheres << QStringLiteral("time>=?") << QStringLiteral("time<=?") << QStringLiteral("status!=?");
        args << query.start << query.end << Bill::kStatusDeleted;
        if (bookId != kBillQueryLocalBook && query.memberId) {
            wheres << QStringLiteral("userid=?");
            args << *query.memberId;
        }
        List bills = _listWhere(wheres, args, {.orderCols = order, .whereEquals = false}, true, options);
        if (query.bookIds.size() == 1) return bills;
        result.append(std::move(bills));
    }
    if (query.bookIds.size() > 1) sortBillPtrsByTime(result, query.sortByTimeDesc);
    return result;
}

BillDao::List BillDao::listByTime(const QString& userId, const BookFilter& bookFilter, const DateFilter& dateFilter,
                                  const BookConfig* config, const BillTimeListOptions& options) const {
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(dateFilter, config);
    BillRangeQuery query;
    query.start = range.value(0);
    query.end = range.value(1);
    query.bookIds = bookFilter.ids();
    if (options.currencyFilter) query.currency = options.currencyFilter->currency;
    query.dbFilter = options.dbFilter;
    query.loadParentCategory = options.loadParentCategory;
    query.memberId = options.memberId;
    query.order = options.order;
    query.sortByTimeDesc = options.sortByTimeDesc;
    return _listByTimeRange(userId, query);
}

BillDao::List BillDao::listByDay(const QString& userId, const DateFilter& dateFilter, const BookFilter& bookFilter,
                                 const CurrencyFilter* currencyFilter) const {
    return listByTime(userId, bookFilter, dateFilter, nullptr, {.currencyFilter = currencyFilter});
}

BillDao::List BillDao::listByMember(const QString& userId, const QString& memberId, const DateFilter& dateFilter,
                                    const BookFilter& bookFilter, const CurrencyFilter* currencyFilter,
                                    const BillPredicate& dbFilter) const {
    return listByTime(userId, bookFilter, dateFilter, nullptr,
                      {.currencyFilter = currencyFilter, .dbFilter = dbFilter, .memberId = memberId});
}

BillDao::List BillDao::listByCategory(const QString& userId, qint64 bookId, qint64 cateId, const DateFilter& dateFilter,
                                      const BookConfig* config, bool withSub, const CurrencyFilter* currencyFilter,
                                      const BillPredicate& dbFilter) const {
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(dateFilter, config);
    const std::optional<QString> currency =
        currencyFilter ? std::optional<QString>(currencyFilter->currency) : std::nullopt;
    return _listByCategoryRange(userId, bookId, cateId, range.value(0), range.value(1), withSub, currency, dbFilter);
}

BillSearchQuery BillDao::buildSearchQuery(const BillSearchFilters& filters) {
    BillSearchQuery query;
    query.keyword = filters.keyword;
    if (filters.dateFilter && !filters.dateFilter->isAll()) {
        query.allTime = false;
        query.start = filters.dateFilter->getStartDayInSec();
        query.end = filters.dateFilter->getEndDayInSec();
    }
    // A types filter with nothing chosen restricts nothing, like one that
    // chose every type.
    if (filters.typesFilter && !filters.typesFilter->isAll() && !filters.typesFilter->types.isEmpty()) {
        query.types = filters.typesFilter->types;
    }
    if (filters.sourceFilter) query.source = filters.sourceFilter->source;
    if (filters.moneyFilter) {
        query.moneyMin = filters.moneyFilter->min;
        query.moneyMax = filters.moneyFilter->max;
    }
    if (filters.imageFilter) query.image = filters.imageFilter->value;
    if (filters.assetsFilter) query.assetIds = filters.assetsFilter->ids();
    if (filters.tagsFilter) query.tagIds = filters.tagsFilter->getTagIds();
    query.noAssetOnly = filters.noAssetOnly;
    query.includeSubCategories = filters.includeSubCategories;
    query.desc = filters.desc;
    return query;
}

BillDao::List BillDao::search(const QString& userId, const BookFilter& bookFilter,
                              const BillSearchFilters& filters) const {
    const BillSearchQuery query = buildSearchQuery(filters);
    List result;
    for (const qint64 bookId : bookFilter.ids()) result.append(_searchInner(userId, bookId, query));
    return result;
}

BillDao::List BillDao::__listByCategory(const QString& userId, qint64 bookId, qint64 cateId, qint64 start, qint64 end,
                                        const std::optional<QString>& currency,
                                        const BillPredicate& dbFilter) const {
    QStringList wheres;
    SqlArgs args;
    if (bookId == kBillQueryLocalBook) {
        wheres = {QStringLiteral("userid=?")};
        args = {userId};
    } else {
        wheres = {QStringLiteral("bookid=?")};
        args = {bookId};
    }
    wheres << QStringLiteral("cateid=?") << QStringLiteral("time>=?") << QStringLiteral("time<=?")
           << QStringLiteral("status!=?");
    args << cateId << start << end << Bill::kStatusDeleted;
    if (logger::enabled()) {
        logger::logd(QStringLiteral("BillDao-__listByCategory: wheres: ") + wheres.join(QStringLiteral(" AND ")) +
                     QLatin1Char(' ') + ::toString(args));
        logger::logd(QStringLiteral("BillDao-__listByCategory: start=%1 end=%2").arg(start).arg(end));
    }
    ListOptions options;
    options.filter = withCurrency(dbFilter, currency);
    List bills = _listWhere(wheres, args, {.orderCols = billOrderCols(), .whereEquals = false}, true, options);
    logger::logd(QStringLiteral("BillDao-__listByCategory: result=%1").arg(bills.size()));
    return bills;
}

BillDao::List BillDao::_listByCategoryRange(const QString& userId, qint64 bookId, qint64 cateId, qint64 start,
                                            qint64 end, bool withSub, const std::optional<QString>& currency,
                                            const BillPredicate& dbFilter) const {
    List bills = __listByCategory(userId, bookId, cateId, start, end, currency, dbFilter);
    logger::logd(QString::fromUtf8("=======加载分类账单 cateId=%1  %2").arg(cateId).arg(bills.size()));
    if (!withSub) return bills;
    const QList<qint64> subIds = CategoryDao().getSubListIds(cateId);
    for (const qint64 subId : subIds) bills.append(__listByCategory(userId, bookId, subId, start, end, currency, dbFilter));
    if (!subIds.isEmpty()) sortBillPtrsByTime(bills, true);
    return bills;
}

BillDao::List BillDao::listByTag(const QString& userId, const QSet<QString>& tagIds, qint64 endTime,
                                 qint64 startTime) const {
    QString condition = QStringLiteral("userid=?  AND status!=?");
    SqlArgs args = {userId, Bill::kStatusDeleted};
    appendTimeBounds(condition, args, startTime, endTime);
    ListOptions options;
    if (!tagIds.isEmpty()) options.filter = [tagIds](const Bill& bill) { return billHasAnyTag(bill, tagIds); };
    return _listWhere({condition}, args, {.orderCols = billOrderCols(), .whereEquals = false}, true, options);
}

BillDao::List BillDao::listByAsset(const QString& userId, qint64 assetId, qint64 endTimeInSec,
                                   qint64 startTimeInSec) const {
    // One run per asset column through its asset-and-time index, merged,
    // rather than an OR over the three columns and a sort of its rows.
    return AssetBillReader::list(userId, assetId, endTimeInSec, startTimeInSec);
}

BillDao::List BillDao::listByPackId(const QString& userId, qint64 packId, std::optional<qint64> assetId,
                                    bool sortByTimeDesc) const {
    QStringList wheres = {QStringLiteral("userid=?"), QStringLiteral("packid=?"), QStringLiteral("packid>0"),
                          QStringLiteral("status!=?")};
    SqlArgs args = {userId, packId, Bill::kStatusDeleted};
    if (assetId) {
        wheres << QStringLiteral("assetid=?");
        args << *assetId;
    }
    return _listWhere(wheres, args, {.orderCols = billOrderCols(!sortByTimeDesc), .whereEquals = false}, true);
}

BillDao::List BillDao::_searchInner(const QString& userId, qint64 bookId, const BillSearchQuery& query) const {
    const std::optional<BillKeywordMatch> match =
        _matchKeyword(userId, bookId, query.keyword, query.includeSubCategories);
    // When only remarks can match, the bills are the few the search index
    // finds, each looked up by its id; the index is read first, as the
    // planner would otherwise walk the book's bills checking each id.
    const std::optional<QString> phrase =
        match && onlyRemarksMatch(*match) ? searchIndexPhrase(database(), match->keyword) : std::nullopt;
    QString sql;
    SqlArgs args;
    if (phrase) {
        sql = QStringLiteral("SELECT user_bill.* FROM bill_search CROSS JOIN user_bill ON user_bill.id=bill_search.rowid "
                             "WHERE bill_search MATCH ? AND ");
        args = {*phrase};
    } else {
        sql = QStringLiteral("SELECT * from user_bill WHERE ");
    }
    if (bookId == kBillQueryLocalBook) {
        sql += QStringLiteral("userid=? AND bookid=?");
        args << LoginSession::current().loginUserId() << kBillQueryLocalBook;
    } else {
        sql += QStringLiteral("bookid=?");
        args << bookId;
    }
    if (!query.allTime) {
        sql += QStringLiteral(" AND time>=? AND time<=? ");
        args << query.start << query.end;
    }
    if (query.types && !query.types->isEmpty() && !query.types->contains(TypesFilter::kAllTypes)) {
        QStringList parts;
        for (const int type : *query.types) {
            parts << QStringLiteral(" type=? ");
            args << type;
        }
        sql += QStringLiteral(" AND (") + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    if (query.source == 120) {
        sql += QStringLiteral(" AND (platform=? OR platform=?)");
        args << 120 << 1;
    } else if (query.source == 1) {
        sql += QStringLiteral(" AND (platform>? AND platform!=? AND platform!=? AND platform!=?)");
        args << 0 << 120 << 1 << 121;
    } else if (query.source != -1) {
        sql += QStringLiteral(" AND platform=? ");
        args << query.source;
    }
    const double low = query.moneyMin;
    const double high = query.moneyMax;
    if (low >= 0 && high < 0) {
        sql += QStringLiteral(" AND money>=? ");
        args << low;
    } else if (low < 0 && high > 0) {
        sql += QStringLiteral(" AND money<=? ");
        args << high;
    } else if (low >= 0 && high >= low) {
        sql += QStringLiteral(" AND money>=? AND money<=? ");
        args << low << high;
    }
    if (query.image == 1) {
        sql += QStringLiteral(" AND images IS NOT NULL AND images!=? ");
        args << QStringLiteral("[]");
    } else if (query.image == 0) {
        sql += QStringLiteral(" AND (images IS NULL OR images==?) ");
        args << QStringLiteral("[]");
    }
    sql += QStringLiteral(" AND status!=?");
    args << Bill::kStatusDeleted;
    if (query.noAssetOnly) {
        sql += QStringLiteral(" AND assetid<=? and fromid<=? and targetid<=? ");
        args << 0 << 0 << 0;
    }
    if (match && !phrase) sql += keywordPrefilterSql(database(), *match, args);
    sql += QStringLiteral(" ORDER BY ") + buildOrderCols(!query.desc) + QLatin1Char(';');

    SqliteStatement statement(database(), sql);
    statement.bindAll(args);

    const std::optional<BillPredicate> keywordFilter =
        match ? std::optional<BillPredicate>(keywordPredicateOf(*match)) : std::nullopt;
    const bool emptyKeyword = !match;
    QSet<qint64> assetIds;
    if (query.assetIds) assetIds = QSet<qint64>(query.assetIds->begin(), query.assetIds->end());
    QSet<QString> tagIds;
    if (query.tagIds) tagIds = QSet<QString>(query.tagIds->begin(), query.tagIds->end());

    ListOptions options;
    options.filter = [assetIds, tagIds, emptyKeyword, keywordFilter](const Bill& bill) {
        if (!assetIds.isEmpty() && !assetIds.contains(bill.assetid) && !assetIds.contains(bill.fromid) &&
            !assetIds.contains(bill.targetid)) {
            return false;
        }
        if (!tagIds.isEmpty() && !billHasAnyTag(bill, tagIds)) return false;
        if (emptyKeyword) return true;
        return keywordFilter && (*keywordFilter)(bill);
    };
    return _listFromStatement(statement, true, options);
}

std::optional<BillKeywordMatch> BillDao::_matchKeyword(const QString& userId, qint64 bookId,
                                                       const std::optional<QString>& keyword, bool includeSub) const {
    BillKeywordMatch match;
    match.keyword = keyword.value_or(QString()).trimmed();
    const QString escaped = escapeKeyword(match.keyword);
    if (escaped.isEmpty()) return std::nullopt;
    match.categoryIds = _searchCategoryIds(userId, bookId, match.keyword, includeSub);
    match.amount = ZTMoneyFormatter::string2Double(match.keyword, -1);
    if (UserApiConfigs::isTagEnabled()) match.tagIds = _searchTags(userId, escaped);
    return match;
}

std::optional<BillDao::BillPredicate> BillDao::_buildSearchDBFilter(const QString& userId, qint64 bookId,
                                                                     const std::optional<QString>& keyword,
                                                                     bool includeSub) const {
    const std::optional<BillKeywordMatch> match = _matchKeyword(userId, bookId, keyword, includeSub);
    return match ? std::optional<BillPredicate>(keywordPredicateOf(*match)) : std::nullopt;
}

QSet<qint64> BillDao::_searchCategoryIds(const QString& userId, qint64 bookId, const QString& keyword,
                                         bool includeSub) const {
    QString sql = QStringLiteral("SELECT id, parentid, level, type FROM category WHERE ");
    SqlArgs args;
    if (bookId == kBillQueryLocalBook) {
        sql += QStringLiteral("userid=? AND bookid=? AND ");
        args = {userId, kBillQueryLocalBook};
    } else {
        sql += QStringLiteral("bookid=? AND ");
        args = {bookId};
    }
    // Names are compared as remarks are: in any case, beyond ASCII too.
    sql += QStringLiteral("zt_contains(name, ?)");
    args << keyword;

    QSet<qint64> ids;
    QList<qint64> parents;
    {
        SqliteStatement statement(database(), sql);
        statement.bindAll(args);
        while (statement.step()) {
            if (statement.columnIsNull(0)) continue;
            const qint64 id = statement.columnInt64(0);
            const qint64 parentId = statement.columnIsNull(1) ? 0 : statement.columnInt64(1);
            const qint64 level = statement.columnIsNull(2) ? 0 : statement.columnInt64(2);
            if (includeSub && level == 1 && parentId == -1) parents.append(id);
            ids.insert(id);
        }
    }
    for (const qint64 parent : parents) {
        SqliteStatement children(database(), QStringLiteral("SELECT id FROM category WHERE parentid=? AND level=?"));
        children.bindAll({parent, 2});
        while (children.step()) {
            if (!children.columnIsNull(0)) ids.insert(children.columnInt64(0));
        }
    }
    return ids;
}

std::optional<QSet<QString>> BillDao::_searchTags(const QString& userId, const QString& escapedKeyword) const {
    if (escapedKeyword.isEmpty()) return std::nullopt;
    SqliteStatement statement(database(),
                              QStringLiteral("SELECT id FROM bill_tags8 WHERE userid=? AND name LIKE ?") + escapeValue());
    statement.bindAll({userId, likePattern(escapedKeyword)});
    QSet<QString> ids;
    while (statement.step()) {
        if (!statement.columnIsNull(0)) ids.insert(statement.columnText(0));
    }
    return ids;
}

BillDao::List BillDao::loadBaoxiao(const QString& userId, qint64 bookId, BXFilterType type,
                                   const std::optional<QString>& keyword) const {
    SqlArgs args = {userId, QString(), bookId, Bill::kTypeBaoxiao};
    QString typeCondition;
    if (type == BXFilterType::not_) {
        typeCondition = QStringLiteral("(type=?)");
    } else {
        typeCondition = QStringLiteral("(type=? OR type=? OR type=?)");
        args << Bill::kTypeBaoxiaoed << Bill::kTypeRefund;
    }
    args << Bill::kStatusSynced;
    const QStringList wheres = {QStringLiteral("(userid=? OR userid=?)"), QStringLiteral("bookid=?"), typeCondition,
                                QStringLiteral("status=?")};
    if (logger::enabled()) {
        logger::logd(QStringLiteral("=====whereSQL ") + generateWhereAndSQL(wheres, false).value_or(QString()) +
                     QLatin1Char(' '));
        logger::logd(QStringLiteral("=====args ") + ::toString(args));
    }
    const std::optional<BillPredicate> keywordFilter = _buildSearchDBFilter(userId, bookId, keyword, false);
    const bool noKeyword = !keyword || keyword->isEmpty();
    ListOptions options;
    options.loadSubBaoxiaoBills = type != BXFilterType::not_;
    options.filter = [type, noKeyword, keywordFilter](const Bill& bill) {
        if (!bill.isBaoXiao()) return false;
        if (type == BXFilterType::not_ && bill.hasBaoxiaoedCompat()) return false;
        if (type == BXFilterType::onlyHas && !bill.hasBaoxiaoedCompat()) return false;
        if (noKeyword) return true;
        return keywordFilter && (*keywordFilter)(bill);
    };
    return _listWhere(wheres, args, {.orderCols = billOrderCols(), .whereEquals = false}, true, options);
}
