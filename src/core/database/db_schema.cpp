#include "core/database/db_schema.h"

#include <QStringList>
#include <array>

#include "core/database/db_error.h"

namespace {

using C = DbColumn;
constexpr unsigned PK = C::PrimaryKey;
constexpr unsigned NN = C::NotNull;
constexpr unsigned AI = C::AutoIncrement;

constexpr C kBill[] = {
    {"id", "INTEGER", PK},
    {"userid", "TEXT"},
    {"type", "INTEGER", 0, "0"},
    {"remark", "TEXT"},
    {"money", "NUMBER", NN},
    {"status", "INTEGER"},
    {"cateid", "INTEGER"},
    {"time", "INTEGER"},
    {"createtime", "INTEGER"},
    {"updatetime", "INTEGER"},
    {"assetid", "INTEGER"},
    {"fromid", "INTEGER"},
    {"targetid", "INTEGER"},
    {"descinfo", "TEXT"},
    {"extra", "TEXT"},
    {"fromact", "TEXT"},
    {"targetact", "TEXT"},
    {"packid", "INTEGER", 0, "-1"},
    {"bookid", "INTEGER", 0, "-1"},
    {"images", "TEXT"},
    {"platform", "INTEGER", 0, "0"},
    {"username", "TEXT"},
    {"bookname", "TEXT"},
    {"tags", "TEXT", 0, "NULL"},
};

constexpr C kCategory[] = {
    {"id", "INTEGER", PK},
    {"name", "TEXT"},
    {"type", "INTEGER", 0, "0"},
    {"sort", "INTEGER", 0, "0"},
    {"icon", "TEXT"},
    {"userid", "TEXT"},
    {"parentid", "INTEGER", 0, "-1"},
    {"level", "INTEGER", 0, "1"},
    {"editable", "INTEGER", 0, "1"},
    {"bookid", "INTEGER", 0, "-1"},
};

constexpr C kCategoryIcon[] = {
    {"id", "INTEGER", NN | PK | AI},
    {"groupname", "TEXT"},
    {"name", "TEXT"},
    {"icon", "TEXT"},
};

constexpr C kAssetType[] = {
    {"name", "TEXT"},
    {"type", "TEXT"},
};

constexpr C kAsset[] = {
    {"id", "INTEGER", NN | PK},
    {"userid", "TEXT", NN},
    {"name", "TEXT", NN},
    {"icon", "TEXT", NN},
    {"color", "TEXT"},
    {"money", "NUMBER", NN},
    {"incount", "INTEGER", 0, "1"},
    {"type", "INTEGER", NN},
    {"stype", "INTEGER", NN},
    {"credit", "TEXT"},
    {"createtime", "INTEGER"},
    {"status", "INTEGER", 0, "0"},
    {"extra", "TEXT", 0, "NULL"},
    {"loan", "TEXT", 0, "NULL"},
    {"sort", "INTEGER", 0, "0"},
    {"lastpaytime", "INTEGER", 0, "-1"},
    {"currency", "TEXT", 0, "NULL"},
    {"remark", "TEXT", 0, "NULL"},
};

constexpr C kBank[] = {
    {"name", "TEXT"},
    {"icon", "TEXT"},
    {"c", "TEXT"},
    {"name2", "TEXT", 0, "NULL"},
    {"name3", "TEXT", 0, "NULL"},
    {"type2", "TEXT", 0, "''"},
};

constexpr C kCard[] = {
    {"id", "INTEGER", PK},
    {"userid", "TEXT"},
    {"type", "INTEGER", 0, "0"},
    {"cardno", "TEXT"},
    {"bank", "TEXT"},
    {"owner", "TEXT"},
    {"remark", "TEXT"},
    {"createtime", "INTEGER"},
    {"sort", "INTEGER", 0, "0"},
};

constexpr C kBook[] = {
    {"bookid", "INTEGER", PK},
    {"userid", "TEXT"},
    {"name", "TEXT"},
    {"cover", "TEXT"},
    {"createtime", "INTEGER", 0, "0"},
    {"status", "INTEGER", 0, "0"},
    {"sort", "INTEGER", 0, "0"},
    {"type", "INTEGER", 0, "0"},
    {"visible", "INTEGER", 0, "1"},
    {"membercount", "INTEGER", 0, "1"},
    {"typename", "TEXT"},
    {"memberid", "TEXT"},
    {"config", "TEXT"},
};

constexpr C kBookType[] = {
    {"type", "INTEGER", PK},
    {"name", "TEXT"},
    {"desc", "TEXT"},
    {"icon", "TEXT", 0, "NULL"},
    {"range", "TEXT", 0, "NULL"},
};

constexpr C kKeyValue[] = {
    {"key", "TEXT"},
    {"value", "TEXT"},
};

constexpr C kBudget[] = {
    {"budgetid", "INTEGER", PK},
    {"userid", "TEXT", NN},
    {"bookid", "INTEGER", NN},
    {"type", "INTEGER", NN},
    {"typeinfo", "TEXT", NN},
    {"flag", "INTEGER", NN},
    {"cateid", "INTEGER"},
    {"money", "NUMBER", NN},
    {"createtime", "INTEGER", 0, "0"},
    {"sort", "INTEGER", 0, "0"},
};

constexpr C kInstallment[] = {
    {"id", "INTEGER", PK},
    {"name", "TEXT"},
    {"userid", "TEXT"},
    {"assetid", "INTEGER"},
    {"type", "INTEGER"},
    {"starttime", "INTEGER"},
    {"updatetime", "INTEGER"},
    {"createtime", "INTEGER"},
    {"totalcount", "INTEGER"},
    {"count", "INTEGER"},
    {"totalmoney", "NUMBER", NN},
    {"totalfee", "NUMBER", NN},
    {"money", "NUMBER", NN},
    {"fee", "NUMBER", NN},
    {"status", "INTEGER"},
    {"packid", "INTEGER"},
    {"incount", "INTEGER"},
    {"data", "TEXT", NN},
};

constexpr C kRepeatTask[] = {
    {"id", "INTEGER", PK},
    {"userid", "TEXT"},
    {"updatetime", "INTEGER"},
    {"createtime", "INTEGER"},
    {"type", "INTEGER"},
    {"count", "INTEGER"},
    {"status", "INTEGER"},
    {"packid", "INTEGER"},
    {"data", "TEXT", NN},
};

constexpr C kBookMember[] = {
    {"pkey", "TEXT", PK},
    {"id", "TEXT"},
    {"name", "TEXT"},
    {"avatar", "TEXT"},
    {"bookid", "INTEGER"},
};

constexpr C kCurrency[] = {
    {"symbol", "TEXT", NN | PK},
    {"name", "TEXT"},
    {"sign", "TEXT"},
    {"iscommon", "INTEGER", NN, "0"},
    {"type", "INTEGER", NN},
    {"baseprice", "REAL", NN},
    {"pricetime", "INTEGER", NN},
    {"logo", "TEXT"},
};

// The lower-case "int" keeps logid an ordinary unique key rather than an
// alias of the row id.
constexpr C kUserLog[] = {
    {"logid", "int", NN | PK},
    {"userid", "TEXT"},
    {"time", "INTEGER", NN},
    {"tag", "TEXT", 0, "NULL"},
    {"message", "TEXT"},
};

constexpr C kCommonQuestion[] = {
    {"title", "TEXT", NN},
    {"answer", "TEXT"},
    {"steps", "TEXT"},
    {"keywords", "TEXT"},
    {"url", "TEXT"},
};

constexpr C kAssetSnapshot[] = {
    {"dataid", "TEXT", NN | PK},
    {"time", "INTEGER", NN},
    {"assetid", "INTEGER", NN},
    {"userid", "TEXT", NN},
    {"value", "NUMBER", NN},
    {"curr", "TEXT", 0, "NULL"},
};

constexpr C kGracePeriodDisable[] = {
    {"id", "INTEGER", NN | PK},
};

constexpr C kTagGroup[] = {
    {"id", "TEXT", PK},
    {"name", "TEXT"},
    {"sort", "INTEGER", 0, "0"},
    {"userid", "TEXT"},
    {"bookid", "INTEGER", 0, "-1"},
    {"createtime", "INTEGER", 0, "0"},
};

constexpr C kTag[] = {
    {"id", "TEXT", PK},
    {"groupid", "TEXT"},
    {"name", "TEXT"},
    {"sort", "INTEGER", 0, "0"},
    {"bookid", "INTEGER", 0, "-1"},
    {"userid", "TEXT"},
    {"color", "TEXT", 0, "NULL"},
    {"status", "INTEGER", 0, "1"},
    {"createtime", "INTEGER", 0, "0"},
    {"updatetime", "INTEGER", 0, "0"},
};

constexpr C kSavingPlan[] = {
    {"planid", "TEXT", PK},
    {"userid", "TEXT", NN},
    {"name", "TEXT", NN},
    {"remark", "TEXT"},
    {"createtime", "INTEGER", 0, "0"},
    {"updatetime", "INTEGER", 0, "0"},
    {"sort", "INTEGER", 0, "0"},
    {"mode", "TEXT", NN},
    {"currency", "TEXT", 0, "NULL"},
    {"rule", "TEXT", NN},
    {"icon", "TEXT"},
    {"color", "TEXT"},
    {"status", "INTEGER", 0, "1"},
};

constexpr C kSavingTransaction[] = {
    {"transid", "TEXT", PK},
    {"planid", "TEXT", NN},
    {"userid", "TEXT", NN},
    {"amount", "NUMBER", NN},
    {"time", "INTEGER", 0, "0"},
    {"remark", "TEXT"},
    {"billid", "INTEGER", 0, "NULL"},
};

const std::array<DbTable, 23> kTables = {{
    {"user_bill", kBill},
    {"category", kCategory},
    {"category_icon", kCategoryIcon},
    {"asset_type", kAssetType},
    {"user_asset", kAsset},
    {"bank", kBank},
    {"user_card", kCard},
    {"user_book2", kBook},
    {"book_type", kBookType},
    {"key_value", kKeyValue},
    {"user_budget", kBudget},
    {"user_installment", kInstallment},
    {"user_repeattask", kRepeatTask},
    {"book_member", kBookMember},
    {"currency3", kCurrency},
    {"user_log", kUserLog},
    {"common_question", kCommonQuestion},
    {"asset_snapshot", kAssetSnapshot},
    {"grace_period_disable", kGracePeriodDisable},
    {"bill_tag_groups", kTagGroup},
    {"bill_tags8", kTag},
    {"saving_plan", kSavingPlan},
    {"saving_transaction", kSavingTransaction},
}};

// The bill lists of a period and the search read one book's bills in time
// order (the id, being the row id, ends the index). Deleting a category
// moves its bills to the replacement by category id.
constexpr DbIndex kIndexes[] = {
    {"idx_user_bill_book_time", "user_bill", "bookid, time, packid"},
    {"idx_user_bill_cateid", "user_bill", "cateid"},
    // An asset's bills (its detail page, its records, the removal of a
    // deleted asset), by each of the three asset columns in time order: the
    // detail page merges the three runs newest first without sorting them,
    // and a period's bills are one range of each.
    {"idx_user_bill_asset_time", "user_bill", "assetid, time, packid"},
    // Only transfers and repayments have a source or target account, and
    // only the bills of installments, repeat tasks, reimbursements and
    // imports a pack: those indexes hold just the bills whose column is set
    // (an id above 0; -1, 0 or null is "none"), so the rest of the table
    // pays nothing for them when bills are written or removed.
    {"idx_user_bill_set_from_time", "user_bill", "fromid, time, packid", "fromid>0"},
    {"idx_user_bill_set_target_time", "user_bill", "targetid, time, packid", "targetid>0"},
    // The bills of one installment plan, repeat task, reimbursement or
    // import (their detail pages), in time order.
    {"idx_user_bill_set_pack_time", "user_bill", "packid, time", "packid>0"},
    // The bills a push still has to send (deleted or changed here): a few
    // among a whole history that arrived synced.
    {"idx_user_bill_unsynced", "user_bill", "userid", "status IN (0,2)"},
};

// Indexes older files may still hold that the ones above replace.
constexpr const char* kRetiredIndexes[] = {"idx_user_bill_assetid",   "idx_user_bill_fromid",      "idx_user_bill_targetid",
                                           "idx_user_bill_from_time", "idx_user_bill_target_time", "idx_user_bill_packid"};

constexpr const char* kSearchIndexObjects[] = {"bill_search", "bill_search_insert", "bill_search_replace",
                                               "bill_search_update", "bill_search_delete"};

// The insert trigger of the builds that kept one trigger for every insert;
// with the other parts as they are now, it kept the index in step too.
constexpr const char* kFormerSearchInsertTrigger =
    "CREATE TRIGGER bill_search_insert AFTER INSERT ON user_bill BEGIN "
    "DELETE FROM bill_search WHERE rowid=new.id AND remark IS NOT new.remark; "
    "INSERT INTO bill_search (rowid, remark) SELECT new.id, new.remark "
    "WHERE length(new.remark)>=3 AND NOT EXISTS (SELECT 1 FROM bill_search WHERE rowid=new.id); END";

}  // namespace

std::span<const char* const> DbSchema::searchIndexObjects() { return kSearchIndexObjects; }

// A bill written again with the remark it had (a pull of bills already
// there, a save that changed other fields) leaves its entry as it is, as
// rewriting the index is most of the cost of such a write. Any other
// remark takes the entry out first, so an INSERT OR REPLACE of a bill
// (whose removed row fires no delete trigger) leaves nothing of the former
// remark behind; an entry is made only for a remark long enough to hold a
// trigram. The index keeps no column sizes: nothing ranks its matches.
//
// An insert looks for the bill's entry in the index's content table (its
// rowid is "id", the remark "c0"), an ordinary table, and only a bill that
// has an entry with another remark opens the index itself. Every look-up
// through the index table prepares a statement of its own while another
// one is open, which made a new bill's insert cost twice what it does now.
// The two insert triggers never both change the index, in either order.
QStringList DbSchema::searchIndexCreateSql() {
    return {
        QStringLiteral("CREATE VIRTUAL TABLE bill_search USING fts5(remark, tokenize = 'trigram case_sensitive 0', "
                       "columnsize = 0)"),
        QStringLiteral("CREATE TRIGGER bill_search_insert AFTER INSERT ON user_bill "
                       "WHEN NOT EXISTS (SELECT 1 FROM bill_search_content WHERE id=new.id) BEGIN "
                       "INSERT INTO bill_search (rowid, remark) SELECT new.id, new.remark "
                       "WHERE length(new.remark)>=3; END"),
        QStringLiteral("CREATE TRIGGER bill_search_replace AFTER INSERT ON user_bill "
                       "WHEN EXISTS (SELECT 1 FROM bill_search_content WHERE id=new.id AND c0 IS NOT new.remark) BEGIN "
                       "DELETE FROM bill_search WHERE rowid=new.id; "
                       "INSERT INTO bill_search (rowid, remark) SELECT new.id, new.remark "
                       "WHERE length(new.remark)>=3; END"),
        QStringLiteral("CREATE TRIGGER bill_search_update AFTER UPDATE OF id, remark ON user_bill "
                       "WHEN old.id IS NOT new.id OR old.remark IS NOT new.remark BEGIN "
                       "DELETE FROM bill_search WHERE rowid=old.id; "
                       "DELETE FROM bill_search WHERE rowid=new.id; "
                       "INSERT INTO bill_search (rowid, remark) SELECT new.id, new.remark "
                       "WHERE length(new.remark)>=3; END"),
        QStringLiteral("CREATE TRIGGER bill_search_delete AFTER DELETE ON user_bill BEGIN "
                       "DELETE FROM bill_search WHERE rowid=old.id; END"),
    };
}

QStringList DbSchema::formerSearchIndexCreateSql() {
    QStringList former = searchIndexCreateSql();
    former.removeAt(2);
    former[1] = QLatin1String(kFormerSearchInsertTrigger);
    return former;
}

QStringList DbSchema::searchIndexTriggerDropSql() {
    QStringList drops;
    for (const char* name : kSearchIndexObjects)
        if (qstrcmp(name, searchIndexTable) != 0) drops.append(QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(name));
    return drops;
}

QString DbSchema::searchIndexFillSql() {
    return QStringLiteral("INSERT INTO bill_search (rowid, remark) SELECT id, remark FROM user_bill "
                          "WHERE length(remark)>=3");
}

QStringList DbSchema::searchIndexDropSql() {
    return searchIndexTriggerDropSql() << QStringLiteral("DROP TABLE IF EXISTS bill_search");
}

QString DbIndex::createSql() const {
    QString sql = QStringLiteral("CREATE INDEX IF NOT EXISTS ") + QLatin1String(name) + QStringLiteral(" ON ") +
                  QLatin1String(table) + QStringLiteral(" (") + QLatin1String(columns) + QLatin1Char(')');
    if (where) sql += QStringLiteral(" WHERE ") + QLatin1String(where);
    return sql;
}

std::span<const DbIndex> DbSchema::indexes() { return kIndexes; }

std::span<const char* const> DbSchema::retiredIndexes() { return kRetiredIndexes; }

QString DbColumn::definition() const {
    QString text = QLatin1String(name) + QLatin1Char(' ') + QLatin1String(type);
    if (has(NotNull)) text += QStringLiteral(" NOT NULL");
    if (has(PrimaryKey)) text += QStringLiteral(" PRIMARY KEY");
    if (has(AutoIncrement)) text += QStringLiteral(" AUTOINCREMENT");
    if (defaultValue) text += QStringLiteral(" DEFAULT ") + QLatin1String(defaultValue);
    return text;
}

const DbColumn* DbTable::column(QStringView columnName) const {
    for (const DbColumn& c : columns) {
        if (columnName == QLatin1String(c.name)) return &c;
    }
    return nullptr;
}

QString DbTable::createSql() const {
    QStringList parts;
    parts.reserve(static_cast<qsizetype>(columns.size()));
    for (const DbColumn& c : columns) parts.append(c.definition());
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + QLatin1String(name) + QStringLiteral(" (") +
           parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

std::span<const DbTable> DbSchema::tables() { return kTables; }

const DbTable* DbSchema::table(QStringView name) {
    for (const DbTable& t : kTables) {
        if (name == QLatin1String(t.name)) return &t;
    }
    return nullptr;
}

QString DbSchema::createSql(QStringView name) {
    const DbTable* t = table(name);
    if (!t) throw DbError::misuse(QStringLiteral("No table %1 in the schema").arg(name));
    return t->createSql();
}
