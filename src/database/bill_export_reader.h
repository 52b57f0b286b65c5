#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

#include "core/database/sql_value.h"
#include "database/bill_dao.h"

// Which bills an export reads: the books in the order they were chosen,
// the period (both seconds included), the order, and optionally the bill
// types and the assets a bill must touch.
struct BillExportQuery {
    QString userId;  // for the local default book (-1): only this user's bills
    QList<qint64> bookIds;
    qint64 start = 0;
    qint64 end = 0;
    bool newestFirst = true;
    std::optional<QList<int>> types = std::nullopt;        // none: every type
    std::optional<QList<qint64>> assetIds = std::nullopt;  // none or empty: any asset
};

// Reads the bills of an export page by page, so that a hundred thousand
// bills never sit in memory at once. The order is the bill lists' own:
// time, then pack id, then id, newest first unless asked otherwise; the
// books are merged in that order. Each page is a range of the book-and-time
// index that starts after the last bill read, so reading every page costs
// no more than one query over the same rows. Deleted bills are left out; a
// bill passes the types when its type is one of them, and the assets when
// its asset, its source or its target asset is one of them.
//
// Bills come with their category, parent category and tags. Failures are
// thrown as DbError.
class BillExportReader {
public:
    static constexpr int kPageSize = 2000;

    explicit BillExportReader(BillExportQuery query, int pageSize = kPageSize);

    // How many bills the query matches.
    qint64 count() const;
    // The next bills, at most one page; empty once every bill was read.
    BillDao::List next();

private:
    struct Key {
        qint64 time = 0;
        qint64 packId = 0;
        qint64 id = 0;
    };
    struct BookCursor {
        qint64 bookId = -1;
        BillDao::List buffer;
        qsizetype pos = 0;
        bool exhausted = false;
        std::optional<Key> after;
    };

    // The conditions of one book (count and pages alike).
    void _bookConditions(qint64 bookId, QStringList& wheres, SqlArgs& args, qint64 start, qint64 end) const;
    // Reads the book's next page into its buffer when it has run dry.
    void _fill(BookCursor& cursor) const;
    // Whether a comes before b in the export's order.
    bool _before(const Bill& a, const Bill& b) const;

    BillExportQuery _query;
    int _pageSize;
    std::vector<BookCursor> _books;
};
