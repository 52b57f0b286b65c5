#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bean/bill.h"

class SqliteStatement;

// Reads bills straight from the rows of a prepared statement over the bill
// table: the columns are found by name once, when the reader is made, and
// each row is read column by column into a Bill, without the JSON object per
// row that the generic row reader builds. The extra data and the images are
// JSON texts in the table and are decoded as such.
//
// The result is always the one Bill::fromJson gives for the row's JSON form:
// a value of an unexpected kind (an id stored as text, a time stored as a
// real number, a missing column) makes the reader take the JSON path for that
// row, which reads it or throws as it always did. A statement with a column
// the fast path does not know the meaning of ("category") is read by the JSON
// path throughout.
class BillRowReader {
public:
    explicit BillRowReader(const SqliteStatement& statement);

    // The bill of the statement's current row; none or a throw exactly
    // where Bill::fromJson of the row gives none or throws.
    std::optional<Bill> read() const;
    // The same bill, made in place in its shared handle (null for none),
    // which is what the lists keep.
    std::shared_ptr<Bill> readShared() const;
    // The same bill as readShared, made in a block of bills that the next
    // bills read this way share: one allocation a block instead of one a
    // bill, for a list of many. A block lives while any of its bills does.
    std::shared_ptr<Bill> readInBlock() const;
    // The same bill, read into a bill as Bill() makes it (a list's new
    // element): true, or false where read() gives none, with the bill then
    // left in no particular state. Throws where read() throws.
    bool readInto(Bill& bill) const;

    // Whether the rows are read column by column (false: by the JSON path).
    bool direct() const { return _direct; }

    enum Column {
        kId, kUserId, kBookId, kType, kRemark, kMoney, kStatus, kCateId, kTime, kCreateTime, kUpdateTime,
        kAssetId, kFromId, kTargetId, kDescInfo, kExtra, kFromAct, kTargetAct, kPackId, kPlatform, kUserName,
        kBookName, kImages, kColumnCount
    };

private:
    // The last texts read from one column and the values made of them: the
    // same user, account or book name on many rows is turned into a QString
    // once and then shared. A small ring, each text kept with its hash: a
    // column of ever new texts costs a hash and a few comparisons a row.
    struct RecentTexts {
        static constexpr size_t kSize = 16;
        struct Entry {
            size_t hash;
            std::string text;
            QString value;
        };
        std::vector<Entry> entries;
        size_t next = 0;
        size_t last = 0;  // the entry found or made last

        const QString& get(std::string_view text);
    };

    // False when the row needs the JSON path.
    bool _readDirect(Bill& bill) const;
    const QString& _sharedText(Column c, std::string_view text) const;

    const SqliteStatement& _statement;
    std::array<int, kColumnCount> _index{};
    // The columns the statement has, in the order of Column.
    std::array<Column, kColumnCount> _present{};
    qsizetype _presentCount = 0;
    bool _direct = false;
    mutable std::array<RecentTexts, kColumnCount> _texts;
    // The extra data of the rows read so far by their JSON text (none: a
    // text that holds no extra data). The same few texts (the same tags,
    // the same fee) come back on many rows in any order, so they are all
    // kept, up to kMaxExtras; a read of more different texts starts over.
    static constexpr qsizetype kMaxExtras = 4096;
    mutable QHash<QByteArray, std::optional<BillExtra>> _extras;
    // The block readInBlock fills; its room is never grown, so the bills in
    // it stay where they are.
    static constexpr size_t kBillsPerBlock = 64;
    mutable std::shared_ptr<std::vector<Bill>> _block;
};
