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
#include "bean/key_value.h"
#include "bean/sync_data_set.h"
#include "database/base_dao.h"

class AssetsFilter;
class BookConfig;
class BookFilter;
class CurrencyFilter;
class DateFilter;
class ImageFilter;
class MoneyFilter;
class SourceFilter;
class SqliteConnection;
class SqliteStatement;
class SyncResultPull;
class TagsFilter;
class TypesFilter;

// Which reimbursable bills the reimbursement list shows. (`not` is a word
// of the language, hence the trailing underscore.)
enum class BXFilterType { all, not_, onlyHas };
// "BXFilterType." followed by the value's name.
QString toString(BXFilterType type);

// One period's bills of some books: the core of the time lists.
// A category the bills of a book move from, and the one they take.
struct BillCategoryMove {
    qint64 bookId = -1;
    qint64 from = -1;
    qint64 to = -1;
    bool operator==(const BillCategoryMove&) const = default;
};

struct BillRangeQuery {
    qint64 start = 0;  // first second, included
    qint64 end = 0;    // last second, included
    QList<qint64> bookIds;
    // Only bills in this currency (the source symbol of the bill's currency
    // data, else the base currency).
    std::optional<QString> currency = std::nullopt;
    std::function<bool(const Bill&)> dbFilter = {};
    bool loadParentCategory = false;
    // In a shared book: only this member's bills.
    std::optional<QString> memberId = std::nullopt;
    // The order of a single book's list; columns outside the bill order
    // whitelist are refused. Several books are always merged by time.
    std::optional<QList<OrderByCol>> order = std::nullopt;
    bool sortByTimeDesc = true;
};

// One book's search: the fixed conditions, then the keyword predicate.
struct BillSearchQuery {
    std::optional<QString> keyword = std::nullopt;
    bool allTime = true;
    qint64 start = 0;  // both included, unless allTime
    qint64 end = 0;
    std::optional<QList<int>> types = std::nullopt;  // none: every type
    int source = -1;      // -1 all, 0 by hand, 1 imported, 120 recurring, 121 installment
    double moneyMin = -1;  // -1: no bound
    double moneyMax = -1;
    int image = -1;  // -1 all, 0 without images, 1 with images
    std::optional<QList<qint64>> assetIds = std::nullopt;  // none or empty: any asset
    std::optional<QStringList> tagIds = std::nullopt;      // none or empty: any tags
    bool noAssetOnly = false;
    bool includeSubCategories = true;
    bool desc = true;
};

// The named choices of listByTime.
struct BillTimeListOptions {
    // Only bills in this currency; none for every currency.
    const CurrencyFilter* currencyFilter = nullptr;
    std::function<bool(const Bill&)> dbFilter = {};
    bool loadParentCategory = false;
    // In a shared book: only this member's bills.
    std::optional<QString> memberId = std::nullopt;
    // The order of a single book's list, from the bill order whitelist.
    std::optional<QList<OrderByCol>> order = std::nullopt;
    bool sortByTimeDesc = true;
};

// The filters of the search page. The nullable ones mean "any" when absent.
struct BillSearchFilters {
    std::optional<QString> keyword = std::nullopt;
    const DateFilter* dateFilter = nullptr;  // none: all time
    const MoneyFilter* moneyFilter = nullptr;
    const TypesFilter* typesFilter = nullptr;  // none: every type
    const SourceFilter* sourceFilter = nullptr;
    const ImageFilter* imageFilter = nullptr;
    const AssetsFilter* assetsFilter = nullptr;
    const TagsFilter* tagsFilter = nullptr;
    bool noAssetOnly = false;
    bool includeSubCategories = true;
    bool desc = true;
};

// What a search keyword matches besides remarks: category ids, an amount
// (when the keyword reads as one above 0) and tag ids (when tags are on).
struct BillKeywordMatch {
    QString keyword;  // trimmed, not empty
    QSet<qint64> categoryIds;
    double amount = -1;
    std::optional<QSet<QString>> tagIds;
};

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
    // The columns and values of the bill's toDbJson() as a batch write
    // binds them, taken from the bill without the JSON object.
    BoundRow boundRow(const Bill& bill) const override;

    // time, packid, id, all in one direction: newest first unless asc.
    static QList<OrderByCol> billOrderCols(bool asc = false);
    // The bills that touch an asset (three times its id bound): as its
    // account, source or target, each through its own index (the source and
    // target ones hold only the bills with that column set, hence the terms).
    static constexpr const char* kAssetColumnsMatch =
        "(assetid=? OR (fromid=? AND fromid>0) OR (targetid=? AND targetid>0))";
    // " time DESC, packid DESC, id DESC" (or ASC).
    static QString buildOrderCols(bool asc = false);

    // Rows into bills, in row order. Categories, parent categories and tags
    // are read once per distinct id for the whole call; refund and
    // reimbursement bills read earlier in the same rows are reused as
    // sub-bills without another query. A row that cannot be read is skipped
    // and logged.
    List _listFromDB(const QList<DbRow>& rows, bool withCategory, const ListOptions& options = {}) const;
    // The same, reading the rows of a prepared statement over the bill
    // table column by column (BillRowReader), without a JSON object per row.
    List _listFromStatement(SqliteStatement& statement, bool withCategory, const ListOptions& options = {}) const;
    // The bills of listAllRaw's statement, read by _listFromStatement.
    List _listWhere(const QStringList& wheres, const SqlArgs& args, const QueryOptions& query, bool withCategory,
                    const ListOptions& options = {}) const;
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
    // changed bill: the push settles it with the server. `progress`, when
    // given, is written to the key-value table in the same transaction, so
    // it holds exactly what the stored pages brought.
    void savePullResult(const SyncResultPull& result, const std::optional<KeyValue>& progress = std::nullopt) const;

    // Removes every synchronised bill of every user; the count.
    int deleteSyncedData() const;
    // Removes the user's synchronised bills only (a reset of the user's
    // sync pulls them again); bills waiting for the push stay. The count.
    int deleteSyncedData(const QString& userId) const;
    // Removes the user's import bills left with a broken status (above
    // 10086); runs on the given connection, as the schema upgrade needs.
    static int deleteWrongDeletedImportBills(SqliteConnection& db, const QString& userId);
    // Removes the bills of a book in [start, end], both seconds included: for book -1 only the
    // user's, for any other book every member's. The count.
    int clearBook(const QString& userId, qint64 bookId, qint64 startTime, qint64 endTime) const;
    // Makes the bills recorded while nobody was logged in (owner id empty)
    // the user's, in one transaction; those already sent without an owner
    // wait for the push again, so the server learns it. In the same
    // transaction those bills of each move's book and category take its new
    // category. The count.
    int adoptOwnerless(const QString& userId, const QList<BillCategoryMove>& categories = {}) const;
    // The books and categories (above 0) that the bills without an owner
    // use, each pair once.
    QList<std::pair<qint64, qint64>> ownerlessCategories() const;
    // Removes the user's bills of an import pack; nothing for a pack id <= 0.
    void deleteImportList(const QString& userId, qint64 packId) const;
    // Removes, in one transaction, the user's reimbursement-received bills
    // whose source is one of the given bills.
    bool deleteBaoxiaoEdBills(const QString& userId, const List& bills) const;
    // Whether the user keeps a bill reimbursed the legacy way (the flag on
    // the bill itself), which the reimbursement upgrade moves.
    bool hasLegacyBaoxiao(const QString& userId) const;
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

    // --- lists, search and the reimbursement list ---------------------------
    // Every list leaves out deleted bills and takes both ends of its range.

    // The bills of the filter's period (the book month of a month filter)
    // in the chosen books: for book -1 the user's own, for a shared book
    // every member's (or options.memberId's). One book keeps the query's
    // order; several are merged by time, newest first unless asked
    // otherwise. An order column outside the whitelist throws DbError.
    List listByTime(const QString& userId, const BookFilter& bookFilter, const DateFilter& dateFilter,
                    const BookConfig* config, const BillTimeListOptions& options = {}) const;
    // The calendar day: listByTime without a book configuration.
    List listByDay(const QString& userId, const DateFilter& dateFilter, const BookFilter& bookFilter,
                   const CurrencyFilter* currencyFilter = nullptr) const;
    // One member's bills of the period in the books.
    List listByMember(const QString& userId, const QString& memberId, const DateFilter& dateFilter,
                      const BookFilter& bookFilter, const CurrencyFilter* currencyFilter = nullptr,
                      const std::function<bool(const Bill&)>& dbFilter = {}) const;
    // The bills of a category in the period, with its subcategories' bills
    // merged newest first when withSub.
    List listByCategory(const QString& userId, qint64 bookId, qint64 cateId, const DateFilter& dateFilter,
                        const BookConfig* config, bool withSub, const CurrencyFilter* currencyFilter = nullptr,
                        const std::function<bool(const Bill&)>& dbFilter = {}) const;
    // The longest keyword the bill searches take, in characters: a remark
    // holds at most 500, so any remark is found by pasting it whole. The
    // search boxes cut what passes it.
    static constexpr int kSearchKeywordMaxLength = 500;
    // Every chosen book's search, joined in book order.
    List search(const QString& userId, const BookFilter& bookFilter, const BillSearchFilters& filters) const;
    // The fixed conditions of the search filters (keyword included).
    static BillSearchQuery buildSearchQuery(const BillSearchFilters& filters);

    // The period's bills of the books: for book -1 the user's own, for a
    // shared book every member's (or the given member's). One book keeps
    // the query's order; several are merged by time (then pack id, id).
    List _listByTimeRange(const QString& userId, const BillRangeQuery& query) const;
    // The bills of a category in the period (of a top-level category with
    // its subcategories' bills, merged newest first, when asked).
    List _listByCategoryRange(const QString& userId, qint64 bookId, qint64 cateId, qint64 start, qint64 end,
                              bool withSub, const std::optional<QString>& currency = std::nullopt,
                              const std::function<bool(const Bill&)>& dbFilter = {}) const;
    List __listByCategory(const QString& userId, qint64 bookId, qint64 cateId, qint64 start, qint64 end,
                          const std::optional<QString>& currency, const std::function<bool(const Bill&)>& dbFilter) const;
    // The user's bills carrying any of the tags (every bill for no tags),
    // from start (when 0 or more) to end (when above 0).
    List listByTag(const QString& userId, const QSet<QString>& tagIds, qint64 endTime, qint64 startTime) const;
    // The user's bills that take money from or put money into the asset
    // (as its own asset, the source or the target), newest first, from start
    // (when 0 or more) to end (when above 0); read by AssetBillReader.
    List listByAsset(const QString& userId, qint64 assetId, qint64 endTimeInSec = 0, qint64 startTimeInSec = 0) const;
    // The user's bills of a pack, optionally of one asset.
    List listByPackId(const QString& userId, qint64 packId, std::optional<qint64> assetId = std::nullopt,
                      bool sortByTimeDesc = true) const;
    // One book's search.
    List _searchInner(const QString& userId, qint64 bookId, const BillSearchQuery& query) const;
    // The book's synchronised reimbursable bills of the user (or without
    // owner), reimbursed or not as asked, matching the keyword.
    List loadBaoxiao(const QString& userId, qint64 bookId, BXFilterType type,
                     const std::optional<QString>& keyword) const;

    using BillPredicate = std::function<bool(const Bill&)>;
    // A bill matches a keyword by category name (and a top-level
    // category's subcategories, when asked), amount, tag name or remark.
    // None for a keyword that is empty once trimmed.
    std::optional<BillPredicate> _buildSearchDBFilter(const QString& userId, qint64 bookId,
                                                      const std::optional<QString>& keyword, bool includeSub) const;
    // None for a keyword that is empty once trimmed.
    std::optional<BillKeywordMatch> _matchKeyword(const QString& userId, qint64 bookId,
                                                  const std::optional<QString>& keyword, bool includeSub) const;
    // The ids of the book's categories whose name contains the trimmed
    // keyword in any case (and their subcategories', when asked).
    QSet<qint64> _searchCategoryIds(const QString& userId, qint64 bookId, const QString& keyword,
                                    bool includeSub) const;
    std::optional<QSet<QString>> _searchTags(const QString& userId, const QString& escapedKeyword) const;
    // Columns a list may be ordered by.
    static bool isBillOrderColumn(const QString& column);

private:
    template <typename NextBill>
    List _loadBills(qsizetype expected, bool withCategory, const ListOptions& options, NextBill next) const;
    void _reId(qint64 oldId) const;
    qint64 _unusedId() const;
    void _rewriteLinks(qint64 oldId, qint64 newId) const;
    // The ids among the given ones whose bill waits for the push.
    QSet<qint64> _unpushedAmong(const QList<qint64>& ids, bool changedOnly) const;
};
