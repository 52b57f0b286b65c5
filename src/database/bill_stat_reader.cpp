#include "database/bill_stat_reader.h"

#include <QHash>
#include <array>
#include <exception>
#include <optional>

#include "bean/book.h"
#include "bean/category.h"
#include "bean/shared_optional.h"
#include "core/database/sqlite_statement.h"
#include "database/base_dao.h"
#include "database/bill_dao.h"
#include "database/bill_row_reader.h"
#include "database/category_dao.h"
#include "utils/logger.h"

namespace {

// The columns the statistics read, under the names of the bill's row form.
constexpr const char* kBillStatColumns =
    "id, userid, bookid, type, money, status, cateid, time, extra, packid, username, images";

// The categories of one read, found or not: one query per id.
class BillStatCategories {
public:
    const SharedOptional<Category>& category(qint64 id) {
        // Bills name a few dozen categories in no order: a slot per low
        // bits of the id answers most of them without hashing.
        Recent& recent = _recent[size_t(id) % kRecentSlots];
        if (recent.category && recent.id == id) return *recent.category;
        auto known = _categories.constFind(id);
        if (known == _categories.constEnd()) {
            // A new entry can move the others: the slots start over.
            _recent.fill(Recent());
            known = _categories.insert(id, SharedOptional<Category>(_rows.findById(_lookup, SqlValue(id))));
        }
        recent = {id, &*known};
        return *known;
    }

private:
    static constexpr size_t kRecentSlots = 64;
    struct Recent {
        qint64 id = 0;
        const SharedOptional<Category>* category = nullptr;
    };
    CategoryDao _rows;
    BaseDaoCore::KeyLookup _lookup{_rows};
    QHash<qint64, SharedOptional<Category>> _categories;
    std::array<Recent, kRecentSlots> _recent{};
};

// The refund and reimbursement bills of one book read so far, by id; a
// bill linked to one not among them is read by its id.
class BillStatSubBills {
public:
    void keep(const Bill& bill) {
        if (bill.type == Bill::kTypeRefund || bill.type == Bill::kTypeBaoxiaoed) _bills.insert(bill.id, bill);
    }

    std::optional<QList<Bill>> of(const QList<qint64>& ids) const {
        if (ids.isEmpty()) return std::nullopt;
        QList<Bill> bills;
        bills.reserve(ids.size());
        for (const qint64 id : ids) {
            const auto cached = _bills.constFind(id);
            if (cached != _bills.constEnd()) {
                bills.append(*cached);
            } else if (const BillDao::Ptr found = BillDao().findById(id, true, true)) {
                bills.append(*found);
            }
        }
        return bills;
    }

private:
    QHash<qint64, Bill> _bills;
};

// The conditions of one book's bills, in front of the query's own.
QString billStatConditions(const BillStatQuery& query, qint64 bookId, SqlArgs& args) {
    QString where = QStringLiteral(" FROM user_bill WHERE ");
    if (bookId == Book::kDefaultBookId) {
        where += QStringLiteral("userid=? AND ");
        args << query.userId;
    }
    args << bookId << query.start << query.end;
    return where + QStringLiteral("bookid=? AND time>=? AND time<=?");
}

void billStatReadBook(const BillStatQuery& query, qint64 bookId, BillStatCategories& categories,
                      QList<Bill>& out) {
    SqlArgs args;
    QString sql = QStringLiteral("SELECT ") + QLatin1String(kBillStatColumns) + billStatConditions(query, bookId, args) +
                  QStringLiteral(" AND status!=? ORDER BY") + BillDao::buildOrderCols(false);
    args << Bill::kStatusDeleted;
    SqliteStatement statement(BaseDaoCore::database(), sql);
    statement.bindAll(args);

    const BillRowReader reader(statement);
    BillStatSubBills subBills;
    while (statement.step()) {
        // Read in place: a bill is large, and moving it costs.
        Bill& bill = out.emplaceBack();
        try {
            if (!reader.readInto(bill)) {
                out.removeLast();
                continue;
            }
        } catch (const std::exception& e) {
            out.removeLast();
            logger::loge(QStringLiteral("Skipped an unreadable bill (id=%1): %2")
                             .arg(statement.columnInt64(0))
                             .arg(QString::fromUtf8(e.what())));
            continue;
        }
        if (bill.extra) {
            bill.refundBills = subBills.of(bill.extra->getRefundBillIds());
            bill.baoxiaoBills = subBills.of(bill.extra->getBaoxiaoEDBillIds());
        }
        const bool kept = !query.filter || query.filter(bill);
        if (kept && bill.cateid && *bill.cateid != 0) {
            if (const SharedOptional<Category>& category = categories.category(*bill.cateid)) {
                bill.category = category;
                const qint64 parentId = category->parentId.value_or(-1);
                if (query.withParentCategory && parentId >= 0) bill.parentCategory = categories.category(parentId);
            }
        }
        // A refund the filter drops can still belong to a later (older) bill.
        subBills.keep(bill);
        if (!kept) out.removeLast();
    }
}

}  // namespace

QList<Bill> BillStatReader::read(const BillStatQuery& query) {
    QList<Bill> bills;
    BillStatCategories categories;
    for (const qint64 bookId : query.bookIds) billStatReadBook(query, bookId, categories, bills);
    // The statistics keep their bills: room for the bills left out goes.
    if (bills.size() < bills.capacity() / 4 * 3) bills.squeeze();
    return bills;
}
