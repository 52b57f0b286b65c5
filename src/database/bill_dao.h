#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

#include "bean/bill.h"
#include "bean/category.h"
#include "bean/sync_data_set.h"
#include "database/base_dao.h"

class SqliteConnection;
class SyncResultPull;

// How the bill loader fills the bills it reads.
struct BillListOptions {
    // Bills it does not accept are left out of the result (they can still
    // serve as sub-bills of later rows).
    std::function<bool(const Bill&)> filter = {};
    bool loadParentCategory = false;
    bool loadSubBaoxiaoBills = true;
};

// The DAO of the bill table user_bill: turns rows into bills with their
// category, tags and refund and reimbursement sub-bills, saves bills with
// their categories, and applies what the sync pushes and pulls.
//
// Calls are synchronous; a failing statement throws DbError, so an empty
// result always means "no rows". Writes that touch several rows run in one
// transaction: either all of them stick or none.
class BillDao : public BaseDao<Bill> {
public:
    using SubBillCache = QHash<qint64, Ptr>;

    using ListOptions = BillListOptions;

    QString getTableName() const override;
    // Bill::fromJson of the row; throws for a row it cannot read.
    Ptr parseFromDB(const DbRow& row) const override;

    // time, packid, id, all in one direction: newest first unless asc.
    static QList<OrderByCol> billOrderCols(bool asc = false);
    // " time DESC, packid DESC, id DESC" (or ASC).
    static QString buildOrderCols(bool asc = false);

    // Rows into bills, in row order. Categories, parent categories and tags
    // are read once per distinct id for the whole call; refund and
    // reimbursement bills read earlier in the same rows are reused as
    // sub-bills without another query. A row that cannot be read is skipped
    // and logged.
    List _listFromDB(const QList<DbRow>& rows, bool withCategory, const ListOptions& options = {}) const;
    // The bills of the ids, from the cache or else read one by one (with
    // category and tags); ids without a bill are left out. None for no ids.
    std::optional<QList<Bill>> _loadSubBills(const std::optional<QList<qint64>>& ids, const SubBillCache& cache) const;

    // The bill of the id, optionally with its category and tags; null when
    // there is none.
    Ptr findById(qint64 id, bool withCategory = false, bool withTags = false) const;

    // Writes the bills (null items skipped) with INSERT OR REPLACE and the
    // categories they carry (the first of each id wins), in one transaction.
    void saveAll(const List& bills) const;

    // The user's (and owner-less) bills waiting for the push: changed and
    // deleted, combined reimbursements left out, newest first.
    List listUnSync(const QString& userId, int limit) const;
    int getUnSyncCount(const QString& userId) const;

    // Applies the server's answer to a push, in one transaction: accepted
    // bills become synchronised (unless deleted meanwhile); a clashing bill gets a fresh unused id, and
    // every link to its old id (refund and reimbursement links of other
    // bills, saving deposits) follows it; deleted bills are removed.
    void saveSyncResultV1(const std::optional<SyncDataSet>& result) const;
    // Applies one pulled page, in one transaction: saves the changed bills
    // with their categories, removes the deleted ones, saves the categories.
    // A local bill that waits for the push (changed or deleted) is neither
    // overwritten by a pulled change nor removed by a pulled deletion of a
    // changed bill: the push settles it with the server.
    void savePullResult(const SyncResultPull& result) const;

    // Removes every synchronised bill of every user; the count.
    int deleteSyncedData() const;
    // Removes the user's import bills left with a broken status (above
    // 10086); runs on the given connection, as the schema upgrade needs.
    static int deleteWrongDeletedImportBills(SqliteConnection& db, const QString& userId);
    // Removes the bills of a book in [start, end): for book -1 only the
    // user's, for any other book every member's. The count.
    int clearBook(const QString& userId, qint64 bookId, qint64 startTime, qint64 endTime) const;
    // Removes the user's bills of an import pack; nothing for a pack id <= 0.
    void deleteImportList(const QString& userId, qint64 packId) const;
    // Removes, in one transaction, the user's reimbursement-received bills
    // whose source is one of the given bills.
    bool deleteBaoxiaoEdBills(const QString& userId, const List& bills) const;
    // After an asset was renamed: every description of the asset's bills
    // that names it as a whole name ("Cash", or "Cash" on either side of
    // "Cash->Bank") gets the new name, in one transaction. "Cashback" is
    // another name and stays.
    bool changeAssetName(const QString& userId, qint64 assetId, const QString& oldName, const QString& newName) const;

    // The source asset of the latest transfer or repayment of the book; -1
    // when there is none.
    qint64 findLastBillOfTransfer(const QString& userId, qint64 bookId) const;
    // The asset of the latest past bill of the category, refunds and
    // reimbursements left out; -1 when there is none.
    qint64 findLastBillByCategory(const QString& userId, const Category& category) const;

private:
    void _reId(qint64 oldId) const;
    qint64 _unusedId() const;
    void _rewriteLinks(qint64 oldId, qint64 newId) const;
    // The ids among the given ones whose bill waits for the push.
    QSet<qint64> _unpushedAmong(const QList<qint64>& ids, bool changedOnly) const;
};
