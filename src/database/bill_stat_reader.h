#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>

#include "bean/bill.h"

// Which bills the statistics read: the books (for the local default book
// -1 only the user's own bills, for a shared book every member's), the
// period with both seconds included, and the bills to keep.
struct BillStatQuery {
    QString userId;
    QList<qint64> bookIds;
    qint64 start = 0;
    qint64 end = 0;
    // Bills it refuses are left out (they can still be the refunds or
    // reimbursements of later rows). None: every bill.
    std::function<bool(const Bill&)> filter = {};
    // Whether a bill of a sub-category also gets the parent category (the
    // budget sums need the category alone).
    bool withParentCategory = true;
};

// Reads the bills of a period for the statistics, held as values, book by
// book and each book newest first (time, then pack id, then id; several
// books are not merged). Only the columns that sums, series, categories and
// members read are fetched: id, user, book, type, amount, status, category
// id, time, extra data, pack id, user name and images. Remark, assets,
// account names, dates of change and the tags are left out. Each bill comes
// with its category and (unless the query says otherwise) its parent
// category, each read once per id, and its refund
// and reimbursement bills, as the bill lists give them. Deleted bills are
// left out; a row that cannot be read is logged and skipped. Database
// failures are thrown as DbError.
class BillStatReader {
public:
    static QList<Bill> read(const BillStatQuery& query);
};
