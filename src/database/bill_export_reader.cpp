/*
 * Merges the bills of several books into one sorted stream, with a cursor per book that holds a
 * page of sorted rows. next() has _fill reload each cursor that has run dry, then takes the
 * foremost head bill among them until its page is full. count() uses the same conditions but
 * leaves the cursors alone; its total can exceed the bills delivered, since the loader skips
 * unreadable rows.
 */
#include "database/bill_export_reader.h"

#include <QStringList>
#include <tuple>

#include "core/database/sqlite_statement.h"
#include "database/base_dao.h"

namespace {

QString placeholders(qsizetype count) {
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i) marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

}  // namespace

// A page size below 1 would make next() return an empty list at once, which callers take as the
// end.
BillExportReader::BillExportReader(BillExportQuery query, int pageSize)
    : _query(std::move(query)), _pageSize(qMax(1, pageSize)) {
    for (const qint64 bookId : _query.bookIds) {
        BookCursor cursor;
        cursor.bookId = bookId;
        _books.push_back(std::move(cursor));
    }
}

// The marks are positional, so each condition must append its values to args in the order its
// marks appear.
void BillExportReader::_bookConditions(qint64 bookId, QStringList& wheres, SqlArgs& args, qint64 start,
                                       qint64 end) const {
    if (bookId == Book::kDefaultBookId) {
        wheres << QStringLiteral("userid=?");
        args << _query.userId;
    }
    wheres << QStringLiteral("bookid=?") << QStringLiteral("time>=?") << QStringLiteral("time<=?")
           << QStringLiteral("status!=?");
    args << bookId << start << end << Bill::kStatusDeleted;
    // A list that is set but empty gives "type IN ()", which matches no bill, whereas an empty
    // asset list sets no condition.
    if (_query.types) {
        wheres << QStringLiteral("type IN (") + placeholders(_query.types->size()) + QLatin1Char(')');
        for (const int type : *_query.types) args << type;
    }
    if (_query.assetIds && !_query.assetIds->isEmpty()) {
        const QString marks = placeholders(_query.assetIds->size());
        wheres << QStringLiteral("(assetid IN (%1) OR fromid IN (%1) OR targetid IN (%1))").arg(marks);
        // The ids are bound once per column: two assets make six values.
        for (int round = 0; round < 3; ++round)
            for (const qint64 id : *_query.assetIds) args << id;
    }
}

qint64 BillExportReader::count() const {
    qint64 total = 0;
    for (const BookCursor& book : _books) {
        QStringList wheres;
        SqlArgs args;
        _bookConditions(book.bookId, wheres, args, _query.start, _query.end);
        SqliteStatement statement(BaseDaoCore::database(),
                                  QStringLiteral("SELECT count(*) FROM user_bill WHERE ") + wheres.join(QStringLiteral(" AND ")));
        statement.bindAll(args);
        if (statement.step() && !statement.columnIsNull(0)) total += statement.columnInt64(0);
    }
    return total;
}

void BillExportReader::_fill(BookCursor& cursor) const {
    if (cursor.exhausted || cursor.pos < cursor.buffer.size()) return;
    QStringList wheres;
    SqlArgs args;
    // The time range narrowed to the last bill read, so that the index seeks
    // straight to where the page starts instead of walking the bills read.
    qint64 start = _query.start;
    qint64 end = _query.end;
    if (cursor.after) {
        // The bound keeps the last bill's own second, as bills sharing it may be unread. With
        // (100,5,7) read last, newest first, time<=100 lets (100,5,6) through and the key
        // comparison below drops (100,5,7).
        if (_query.newestFirst) end = qMin(end, cursor.after->time);
        else start = qMax(start, cursor.after->time);
    }
    _bookConditions(cursor.bookId, wheres, args, start, end);
    if (cursor.after) {
        // After the last bill read, in the order of the book-and-time index.
        wheres << (_query.newestFirst ? QStringLiteral("(time,packid,id)<(?,?,?)") : QStringLiteral("(time,packid,id)>(?,?,?)"));
        args << cursor.after->time << cursor.after->packId << cursor.after->id;
    }
    BillListOptions options;
    options.loadParentCategory = true;
    options.loadSubBaoxiaoBills = false;
    QueryOptions page;
    page.limit = _pageSize;
    // This order must match the key comparison and _before, or pages would skip or repeat bills.
    page.orderCols = BillDao::billOrderCols(!_query.newestFirst);
    page.whereEquals = false;
    // The loader skips rows it cannot read; the next page starts after the
    // last bill it could.
    cursor.buffer = BillDao()._listWhere(wheres, args, page, true, options);
    cursor.pos = 0;
    if (cursor.buffer.isEmpty()) {
        cursor.exhausted = true;
        return;
    }
    const Bill& last = *cursor.buffer.constLast();
    // The key is copied out because next() lets go of the buffered bills.
    cursor.after = Key{last.time, last.packId, last.id};
}

bool BillExportReader::_before(const Bill& a, const Bill& b) const {
    const auto key = [](const Bill& bill) { return std::tuple(bill.time, bill.packId, bill.id); };
    return _query.newestFirst ? key(b) < key(a) : key(a) < key(b);
}

BillDao::List BillExportReader::next() {
    BillDao::List out;
    while (out.size() < _pageSize) {
        BookCursor* best = nullptr;
        for (BookCursor& book : _books) {
            _fill(book);
            if (book.pos >= book.buffer.size()) continue;
            // On equal keys the earlier book stays ahead, as _before is strict.
            if (!best || _before(*book.buffer.at(book.pos), *best->buffer.at(best->pos))) best = &book;
        }
        if (!best) break;
        out.append(best->buffer.at(best->pos));
        // Only the pointer is dropped, so the bill can be freed with the caller's page while the
        // buffer's size and positions still hold.
        best->buffer[best->pos++].reset();
    }
    return out;
}
