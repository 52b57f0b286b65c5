// BillDao's methods are spread over bill_dao_*.cpp by concern: the loader
// and the lists (bill_dao_list.cpp), the search (bill_dao_search.cpp), the
// removals and clearing (bill_dao_removal.cpp) and the writes of the sync
// (bill_dao_sync.cpp). This file keeps the table, the row reading, the
// order columns and the single-bill finders.
#include "database/bill_dao.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "core/database/sqlite_transaction.h"
#include "database/bill_dao_internal.h"
#include "utils/clock.h"

namespace {

using bill_dao_detail::CategoryRows;
using bill_dao_detail::intOf;
using bill_dao_detail::TagRows;
using bill_dao_detail::textOf;

// A description that names the asset as a whole name gets the new name: the
// whole description, or one side of a transfer's "from->target". Other names
// that merely begin or end with the old one ("Cashback") stay.
std::optional<QString> renamedDescription(int billType, const std::optional<QString>& descinfo, const QString& oldName,
                                          const QString& newName) {
    // An empty old name has to stop here: as a prefix or suffix it would match next to the
    // separator in every "from->target" text. Null always means "leave the row alone".
    if (oldName.isEmpty() || oldName == newName || !descinfo || descinfo->isEmpty()) return std::nullopt;
    const QString& desc = *descinfo;
    if (desc == oldName) return newName;
    // Only these two types hold a "from->target" description; for other bills an arrow is ordinary
    // text and stays.
    if (billType != Bill::kTypeTransfer && billType != Bill::kTypeCreditRepay) return std::nullopt;
    const QString sep = QStringLiteral("->");
    QString head;
    QString rest = desc;
    // The renamed left side is kept apart in head, so the later steps look only at the original
    // remainder. "Cash->Bank" with Cash renamed to Wallet gives head "Wallet->" and rest "Bank".
    if (desc.startsWith(oldName + sep)) {
        head = newName + sep;
        rest = desc.mid(oldName.size() + sep.size());
    }
    // With the left side cut off, the remainder has lost its separator, so the suffix test below
    // would miss "Cash->Cash"; comparing the whole remainder catches it and yields
    // "Wallet->Wallet".
    if (!head.isEmpty() && rest == oldName) {
        rest = newName;
    } else if (rest.endsWith(sep + oldName)) {
        // Cuts only the old name and keeps the separator: "Bank->Cash" becomes "Bank->" and then
        // "Bank->Wallet".
        rest = rest.chopped(oldName.size()) + newName;
    }
    const QString renamed = head + rest;
    // Neither side matched, so the caller is spared a write that changes nothing.
    if (renamed == desc) return std::nullopt;
    return renamed;
}

}  // namespace

namespace bill_dao_detail {

// A missing column, a null and a real number all give none, so the caller picks the fallback.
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

}  // namespace bill_dao_detail

QString BillDao::getTableName() const { return QStringLiteral("user_bill"); }

// A null result drops the row without a log entry; an exception from fromJson is caught by the
// base class, which logs the row and skips it.
BillDao::Ptr BillDao::parseFromDB(const DbRow& row) const {
    std::optional<Bill> bill = Bill::fromJson(row);
    return bill ? std::make_shared<Bill>(std::move(*bill)) : nullptr;
}

// Bills of the same second are ordered by packid, then by the key id, so the order is fully
// determined. All three columns share one direction, which makes descending the exact reverse of
// ascending.
QList<OrderByCol> BillDao::billOrderCols(bool asc) {
    return {{QStringLiteral("time"), asc}, {QStringLiteral("packid"), asc}, {QStringLiteral("id"), asc}};
}

QString BillDao::buildOrderCols(bool asc) { return buildOrderSQL(billOrderCols(asc)).value_or(QString()); }

// The match is exact and case-sensitive: "Time" is refused.
bool BillDao::isBillOrderColumn(const QString& column) {
    static const QSet<QString> columns = {QStringLiteral("time"),       QStringLiteral("packid"),
                                          QStringLiteral("id"),         QStringLiteral("money"),
                                          QStringLiteral("createtime"), QStringLiteral("updatetime"),
                                          QStringLiteral("type"),       QStringLiteral("cateid")};
    return columns.contains(column);
}

BillDao::Ptr BillDao::findById(qint64 id, bool withCategory, bool withTags) const {
    Ptr bill = BaseDao<Bill>::findById(SqlValue(id));
    if (!bill) return nullptr;
    // A category that is not found leaves the bill as it was read; the bill is still returned.
    if (withCategory && bill->cateid && *bill->cateid > 0) {
        if (const CategoryRows::Ptr category = CategoryRows().findById(*bill->cateid)) bill->category = *category;
    }
    if (withTags && bill->extra && bill->extra->tagIDs) {
        const TagRows tags;
        for (const QString& tagId : *bill->extra->tagIDs) {
            const TagRows::Ptr tag = tags.findById(tagId);
            if (!tag) continue;
            // The list is created at the first tag found, so ids that match no tag do not leave an
            // empty list behind. Tags keep the order of tagIDs.
            if (!bill->tagList) bill->tagList.emplace();
            bill->tagList->append(*tag);
        }
    }
    return bill;
}

bool BillDao::changeAssetName(const QString& userId, qint64 assetId, const QString& oldName,
                              const QString& newName) const {
    // The asset id is bound three times because the kAssetColumnsMatch fragment takes three
    // placeholders; the arguments must follow the order of the question marks.
    const QList<DbRow> rows = listAllRaw(
        {QStringLiteral("userid=? AND ") + QLatin1String(BillDao::kAssetColumnsMatch) + QStringLiteral(" AND status!=? AND time>?")},
        {userId, assetId, assetId, assetId, Bill::kStatusDeleted, 0},
        {.orderCols = billOrderCols(), .whereEquals = false});
    SqliteTransaction transaction(database());
    for (const DbRow& row : rows) {
        const std::optional<qint64> id = intOf(row, "id");
        if (!id) continue;
        // A row without an integer type is handled as spending, so only a description equal to the
        // whole old name is changed.
        const int type = static_cast<int>(intOf(row, "type").value_or(Bill::kTypeSpend));
        const std::optional<QString> renamed = renamedDescription(type, textOf(row, "descinfo"), oldName, newName);
        if (renamed) updateFields(*id, {{QStringLiteral("descinfo"), *renamed}});
    }
    transaction.commit();
    // True means that nothing was thrown, even when no description needed the new name.
    return true;
}

qint64 BillDao::findLastBillOfTransfer(const QString& userId, qint64 bookId) const {
    // The parentheses keep each OR inside its own condition; without them, bills with an empty
    // userid would match whatever their book or status.
    const QList<DbRow> rows =
        listAllRaw({QStringLiteral("(userid=? or userid='' ) AND bookid=? AND (type=? OR type=?) AND status!=?")},
                   {userId, bookId, Bill::kTypeTransfer, Bill::kTypeCreditRepay, Bill::kStatusDeleted},
                   {.limit = 1, .orderCols = billOrderCols(), .whereEquals = false});
    const List bills = _listFromDB(rows, false);
    // The query hands over at most one row; if it gives no bill, the result is -1 and no further
    // row is tried.
    return bills.isEmpty() ? -1 : bills.first()->fromid;
}

qint64 BillDao::findLastBillByCategory(const QString& userId, const Category& category) const {
    // Unlike the transfer finder, this one leaves out bills dated later than now, so a bill
    // entered ahead of time does not decide the asset.
    const QList<DbRow> rows = listAllRaw(
        {QStringLiteral("(userid=? or userid='' ) AND bookid=? AND cateid=? AND status!=? AND time<=? AND type!=? AND "
                        "type!=?")},
        {userId, category.bookId, category.id, Bill::kStatusDeleted, zelto::clock::nowSeconds(), Bill::kTypeBaoxiaoed,
         Bill::kTypeRefund},
        {.limit = 1, .orderCols = billOrderCols(), .whereEquals = false});
    const List bills = _listFromDB(rows, false);
    return bills.isEmpty() ? -1 : bills.first()->assetid;
}

QString toString(BXFilterType type) {
    switch (type) {
    case BXFilterType::all:
        return QStringLiteral("BXFilterType.all");
    case BXFilterType::not_:
        return QStringLiteral("BXFilterType.not");
    case BXFilterType::onlyHas:
        return QStringLiteral("BXFilterType.onlyHas");
    }
    // Reached only by a value outside the three enumerators, such as one cast from an integer.
    return QString();
}
