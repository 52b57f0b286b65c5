/*
 * Builds lists of bills by period, category, tag, pack, asset and reimbursement state. Most list
 * methods put together WHERE conditions, the arguments in placeholder order and a predicate for
 * what the SQL does not test; _listWhere then prepares the statement, while listByAsset hands over
 * to AssetBillReader. Both row sources, statement and DbRow list, feed the loop in _loadBills,
 * which attaches sub-bills, applies the predicate and only then looks up categories and tags. The
 * lookup caches live for one load, so nothing is carried from call to call. Lists joined from
 * several queries are sorted again in memory.
 */
#include "database/bill_dao.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>

#include "bean/book_config.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/currency_filter.h"
#include "bean/tag.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_error.h"
#include "core/database/sqlite_statement.h"
#include "database/asset_bill_reader.h"
#include "database/bill_dao_internal.h"
#include "database/bill_row_reader.h"
#include "database/category_dao.h"
#include "utils/logger.h"

namespace {

using bill_dao_detail::billHasAnyTag;
using bill_dao_detail::CategoryRows;
using bill_dao_detail::kBillQueryLocalBook;
using bill_dao_detail::TagRows;

// Categories and tags read during one load, found or not: each id costs at
// most one query per call, however many bills carry it. The bills of the
// load share each category; tags are handed out as copies.
class Lookups {
public:
    // The entries stay valid only until the next lookup, which may add one.
    const SharedOptional<Category>& category(qint64 id) {
        // Being in the hash, not having a value, is the test: an id without a category is stored
        // as an empty entry, so asking for it again costs no second query.
        const auto known = _categories.constFind(id);
        if (known != _categories.constEnd()) return *known;
        return *_categories.insert(id, SharedOptional<Category>(_categoryRows.findById(_categoryLookup, id)));
    }

    // Works like category(), with a missing tag kept as nullopt. The reference points into the
    // hash, so copy the tag before asking for another one.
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
        // The whole id list in its order is the key, so bills tagged a,b and bills tagged b,a get
        // separate entries, though the tags themselves are still read once.
        const auto known = _tagLists.constFind(ids);
        if (known != _tagLists.constEnd()) return *known;
        std::optional<QList<Tag>> list;
        for (const QString& id : ids) {
            // The reference is used up within this round, before the next tag() call can insert
            // and move the entries. For ids a, b, c with b unknown the list becomes a, c; with
            // none known it stays nullopt.
            const std::optional<Tag>& found = tag(id);
            if (!found) continue;
            if (!list) list.emplace();
            list->append(*found);
        }
        return *_tagLists.insert(ids, std::move(list));
    }

private:
    // The two KeyLookup members are built from these row objects. Members are initialised in the
    // order they are declared, so the rows must stay above the lookups.
    CategoryRows _categoryRows;
    TagRows _tagRows;
    // One statement each for the whole list.
    BaseDaoCore::KeyLookup _categoryLookup{_categoryRows};
    BaseDaoCore::KeyLookup _tagLookup{_tagRows};
    QHash<qint64, SharedOptional<Category>> _categories;
    QHash<QString, std::optional<Tag>> _tags;
    QHash<QStringList, std::optional<QList<Tag>>> _tagLists;
};

// Newest (or oldest) first by time, then pack id, then id; stable.
void sortBillPtrsByTime(BillDao::List& bills, bool desc) {
    // Descending order swaps the operands instead of negating the result, so equal bills still
    // compare as false both ways, as stable_sort requires. With desc, a at time 200 and b at time
    // 100 give x=100 and y=200, so a goes first.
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
    // The conditional yields a temporary optional, which the const reference keeps alive to the
    // end of the function. An empty symbol counts as none: with base currency EUR, a bill without
    // a symbol matches EUR and one marked USD matches only USD.
    const std::optional<QString>& symbol =
        bill.extra && bill.extra->curr ? bill.extra->curr->srcSymbol : std::optional<QString>();
    return (symbol && !symbol->isEmpty() ? *symbol : baseCurrency) == currency;
}

// Adds the currency test behind dbFilter, which runs first. Without a currency the filter is
// returned as it came, possibly empty, and _loadBills takes an empty filter as accepting each
// bill. The base currency is read once here and not per bill, so one load compares against one
// value.
BillDao::BillPredicate withCurrency(const BillDao::BillPredicate& dbFilter, const std::optional<QString>& currency) {
    if (!currency) return dbFilter;
    return [dbFilter, currency = *currency, base = UserApiConfigs::getBaseCurrency()](const Bill& bill) {
        if (dbFilter && !dbFilter(bill)) return false;
        return billInCurrency(bill, currency, base);
    };
}

// Both bounds are inclusive, but their "no bound" values differ: start drops out below 0, end
// already at 0. So start 0 and end 0 add only time>=0. Each term is appended together with its
// argument, which keeps placeholders and values in step.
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

}  // namespace

namespace bill_dao_detail {

// One shared tag is enough. A bill without tag ids never matches, and neither does any bill when
// tagIds is empty, so callers that mean "any tags" must not use this test.
bool billHasAnyTag(const Bill& bill, const QSet<QString>& tagIds) {
    if (!bill.extra || !bill.extra->tagIDs) return false;
    for (const QString& id : *bill.extra->tagIDs) {
        if (tagIds.contains(id)) return true;
    }
    return false;
}

}  // namespace bill_dao_detail

// The loader behind both row readers: `next` hands out the bills of the
// rows one by one (a null one for a row that gives none or cannot be read)
// and answers false at the end.
template <typename NextBill>
BillDao::List BillDao::_loadBills(qsizetype expected, bool withCategory, const ListOptions& options,
                                  NextBill next) const {
    QElapsedTimer timer;
    timer.start();

    // Both caches belong to this call alone, so a category or tag changed between two loads is
    // read afresh.
    Lookups lookups;
    SubBillCache subBills;
    List result;
    result.reserve(expected);
    Ptr bill;
    while (next(bill)) {
        // A null bill stands for a row that gave none; the loop goes on, since only a false from
        // next ends it.
        if (!bill) continue;
        // Cached before the filter: a refund the filter drops can still
        // belong to a later (older) bill.
        if (bill->type == Bill::kTypeRefund || bill->type == Bill::kTypeBaoxiaoed) subBills.insert(bill->id, bill);
        // Sub-bills are attached before the filter runs, so a filter can look at them. In a
        // newest-first list a refund usually comes before the older bill it belongs to and is
        // found in subBills; otherwise _loadSubBills queries for it.
        if (bill->extra) {
            bill->refundBills = _loadSubBills(bill->extra->getRefundBillIds(), subBills);
            if (options.loadSubBaoxiaoBills) {
                bill->baoxiaoBills = _loadSubBills(bill->extra->getBaoxiaoEDBillIds(), subBills);
            }
        }
        // Placed before the category and tag lookups, so dropped bills cost none of them. A filter
        // therefore cannot rely on the category or tags that the steps below attach.
        if (options.filter && !options.filter(*bill)) continue;

        if (withCategory && bill->cateid && *bill->cateid != 0) {
            if (const SharedOptional<Category>& category = lookups.category(*bill->cateid)) {
                bill->category = category;
                // Copied out before the parent lookup, which may insert into the hash and
                // invalidate the category reference. A missing parent id becomes -1 and is not
                // looked up.
                const qint64 parentId = category->parentId.value_or(-1);
                if (options.loadParentCategory && parentId >= 0) bill->parentCategory = lookups.category(parentId);
            }
        }
        if (bill->extra && bill->extra->tagIDs && !bill->extra->tagIDs->isEmpty()) {
            if (const std::optional<QList<Tag>>& tags = lookups.tagList(*bill->extra->tagIDs)) {
                // Tags the bill already has are kept and the found ones are added behind them.
                if (bill->tagList) {
                    bill->tagList->append(*tags);
                } else {
                    bill->tagList = tags;
                }
            }
        }
        // The move leaves bill null, and next fills it again for the following row. A refund or
        // reimbursement bill is also held by subBills, so the list and the cache share one object.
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
        // Returns false only when the rows run out. A row that throws still returns true with a
        // null bill, so one unreadable row costs just itself and not the rest of the list.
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
    // The number of rows is not known before stepping, hence no space is reserved.
    return _loadBills(0, withCategory, options, [&](Ptr& bill) {
        // Stepping stays outside the try: a failing statement must reach the caller as an error,
        // not pass for an unreadable row and leave a list that looks complete.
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
    // The statement is a local that must outlive the reading, because rows are fetched from it one
    // at a time inside _listFromStatement.
    SqliteStatement statement = prepareList(wheres, args, query);
    return _listFromStatement(statement, withCategory, options);
}

// Keeps the order of the ids, and a repeated id gives its bill twice. No ids give nullopt, while
// ids of which none is found give an empty list. Bills read by query are not added to the cache,
// so a later bill linking to the same id queries again.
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

// --- lists and the reimbursement list ---------------------------------------

BillDao::List BillDao::_listByTimeRange(const QString& userId, const BillRangeQuery& query) const {
    // The default order follows sortByTimeDesc; a non-empty query.order replaces it completely.
    QList<OrderByCol> order = billOrderCols(!query.sortByTimeDesc);
    if (query.order && !query.order->isEmpty()) {
        for (const OrderByCol& col : *query.order) {
            // A column name cannot be bound as an argument, so only names from the whitelist may
            // pass. The check runs before the first book is read, so a refused order does no
            // query.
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
        // Book -1 is the local book that different users can share as an id, so it needs the
        // userid term. Other books are selected by id alone, which brings in every member's bills.
        if (bookId == kBillQueryLocalBook) {
            wheres = {QStringLiteral("userid=?"), QStringLiteral("bookid=?")};
            args = {userId, kBillQueryLocalBook};
        } else {
            wheres = {QStringLiteral("bookid=?")};
            args = {bookId};
        }
        wheres << QStringLiteral("time>=?") << QStringLiteral("time<=?") << QStringLiteral("status!=?");
        args << query.start << query.end << Bill::kStatusDeleted;
        // The member condition applies to shared books only; for book -1 the bills are already
        // limited to userId.
        if (bookId != kBillQueryLocalBook && query.memberId) {
            wheres << QStringLiteral("userid=?");
            args << *query.memberId;
        }
        // The conditions carry their own operators and placeholders, hence whereEquals is false.
        List bills = _listWhere(wheres, args, {.orderCols = order, .whereEquals = false}, true, options);
        // Returning here keeps a custom order, which the sort by time below would undo.
        if (query.bookIds.size() == 1) return bills;
        result.append(std::move(bills));
    }
    // Each book's run is sorted, but the joined list is not. The sort uses time, pack id and id,
    // the same key as billOrderCols, so a custom order does not survive for several books.
    if (query.bookIds.size() > 1) sortBillPtrsByTime(result, query.sortByTimeDesc);
    return result;
}

BillDao::List BillDao::listByTime(const QString& userId, const BookFilter& bookFilter, const DateFilter& dateFilter,
                                  const BookConfig* config, const BillTimeListOptions& options) const {
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(dateFilter, config);
    BillRangeQuery query;
    // value() gives 0 for a missing entry instead of failing, so a range without entries becomes 0
    // to 0.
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

// Reads the bills of exactly this category; subcategories are added by _listByCategoryRange. The
// owner rule is the one of _listByTimeRange: userid for book -1, the book id for the others.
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
    // The guard saves joining the conditions and printing the arguments when logging is off.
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
    // One query per subcategory with the same period, currency and filter. A category with two
    // subcategories takes three queries, whose runs are joined and then sorted newest first;
    // without subcategories the first list is already in order.
    const QList<qint64> subIds = CategoryDao().getSubListIds(cateId);
    for (const qint64 subId : subIds) bills.append(__listByCategory(userId, bookId, subId, start, end, currency, dbFilter));
    if (!subIds.isEmpty()) sortBillPtrsByTime(bills, true);
    return bills;
}

// The end comes before the start in the parameters, both of the same type, so a swapped call
// compiles without complaint.
BillDao::List BillDao::listByTag(const QString& userId, const QSet<QString>& tagIds, qint64 endTime,
                                 qint64 startTime) const {
    QString condition = QStringLiteral("userid=?  AND status!=?");
    SqlArgs args = {userId, Bill::kStatusDeleted};
    appendTimeBounds(condition, args, startTime, endTime);
    ListOptions options;
    // The tags are tested on the parsed bill and not in SQL, so all of the user's bills in the
    // period are read and those without a matching tag are dropped by the loader.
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
    // The packid>0 term makes a pack id of 0 or less find nothing: for 0 the two terms contradict
    // each other, so bills stored with pack id 0 are not listed as a pack.
    QStringList wheres = {QStringLiteral("userid=?"), QStringLiteral("packid=?"), QStringLiteral("packid>0"),
                          QStringLiteral("status!=?")};
    SqlArgs args = {userId, packId, Bill::kStatusDeleted};
    if (assetId) {
        wheres << QStringLiteral("assetid=?");
        args << *assetId;
    }
    return _listWhere(wheres, args, {.orderCols = billOrderCols(!sortByTimeDesc), .whereEquals = false}, true);
}

BillDao::List BillDao::loadBaoxiao(const QString& userId, qint64 bookId, BXFilterType type,
                                   const std::optional<QString>& keyword) const {
    // The order of the arguments follows the placeholders in wheres: two owners, the book, the
    // types, then the status. That makes five for not_ and seven for the other types, so the
    // status must be appended after the type branch.
    SqlArgs args = {userId, QString(), bookId, Bill::kTypeBaoxiao};
    QString typeCondition;
    if (type == BXFilterType::not_) {
        typeCondition = QStringLiteral("(type=?)");
    } else {
        // Reimbursement and refund rows are read along so that _loadBills can cache them and
        // attach them to older bills without a query each. The filter below still keeps only bills
        // for which isBaoXiao() holds.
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
    // Only a missing or empty keyword lists everything. One made of blanks is not empty here but
    // gives no predicate, so the last line of the filter rejects each bill.
    const bool noKeyword = !keyword || keyword->isEmpty();
    ListOptions options;
    // For not_ the filter drops bills that hasBaoxiaoedCompat() reports as reimbursed, so loading
    // their reimbursement bills would be wasted work.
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
