#include "database/bill_row_reader.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <sqlite3.h>
#include <string_view>

#include "bean/json_utils.h"
#include "core/database/sqlite_statement.h"

namespace {

// The bill table's columns as the JSON form names them, in the order of
// BillRowReader::Column.
constexpr const char* kBillRowReaderNames[BillRowReader::kColumnCount] = {
    "id",       "userid",    "bookid",  "type",    "remark",   "money",    "status",   "cateid",
    "time",     "createtime", "updatetime", "assetid", "fromid", "targetid", "descinfo", "extra",
    "fromact",  "targetact", "packid",  "platform", "username", "bookname", "images"};

// Columns the JSON form must have (Bill::fromJson throws without them).
constexpr BillRowReader::Column kBillRowReaderRequired[] = {BillRowReader::kId,    BillRowReader::kUserId,
                                                            BillRowReader::kType,  BillRowReader::kMoney,
                                                            BillRowReader::kStatus, BillRowReader::kTime};

// Columns of the table that the bill does not read.
constexpr const char* kBillRowReaderIgnored[] = {"tags"};

std::string_view billRowText(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? std::string_view(text, size_t(sqlite3_value_bytes(value))) : std::string_view();
}

QString billRowQString(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

bool billRowBlank(std::string_view text) {
    // A JSON text starts with a printable character; only a text that does
    // not needs the full look at its white space.
    if (!text.empty() && text.front() > ' ' && text.front() < 0x7f) return false;
    return billRowQString(text).trimmed().isEmpty();
}

}  // namespace

BillRowReader::BillRowReader(const SqliteStatement& statement) : _statement(statement) {
    _index.fill(-1);
    sqlite3_stmt* stmt = statement.handle();
    const int count = sqlite3_column_count(stmt);
    bool known = true;
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(stmt, i);
        if (!name) {
            known = false;
            continue;
        }
        bool matched = false;
        for (int c = 0; c < kColumnCount; ++c) {
            // A later column of the same name wins, as in the JSON form.
            if (std::strcmp(name, kBillRowReaderNames[c]) == 0) {
                _index[size_t(c)] = i;
                matched = true;
                break;
            }
        }
        for (const char* ignored : kBillRowReaderIgnored) matched = matched || std::strcmp(name, ignored) == 0;
        // Anything else may carry meaning (a joined "category"): the JSON
        // path reads such statements.
        known = known && matched;
    }
    for (const Column c : kBillRowReaderRequired) known = known && _index[size_t(c)] >= 0;
    _direct = known;
}

const QString& BillRowReader::RecentTexts::get(std::string_view text) {
    const size_t hash = std::hash<std::string_view>{}(text);
    for (const Entry& e : entries) {
        if (e.hash == hash && e.text == text) return e.value;
    }
    if (entries.size() < kSize) return entries.emplace_back(Entry{hash, std::string(text), billRowQString(text)}).value;
    Entry& e = entries[next];
    next = (next + 1) % kSize;
    e.hash = hash;
    e.text.assign(text);
    e.value = billRowQString(text);
    return e.value;
}

const QString& BillRowReader::_sharedText(Column c, std::string_view text) const { return _texts[size_t(c)].get(text); }

std::optional<Bill> BillRowReader::read() const {
    if (_direct) {
        Bill bill;
        if (_readDirect(bill)) return bill;
    }
    return Bill::fromJson(_statement.row());
}

std::shared_ptr<Bill> BillRowReader::readShared() const {
    if (_direct) {
        auto bill = std::make_shared<Bill>();
        if (_readDirect(*bill)) return bill;
    }
    std::optional<Bill> bill = Bill::fromJson(_statement.row());
    return bill ? std::make_shared<Bill>(std::move(*bill)) : nullptr;
}

bool BillRowReader::readInto(Bill& bill) const {
    if (_direct) {
        if (_readDirect(bill)) return true;
        bill = Bill();
    }
    std::optional<Bill> read = Bill::fromJson(_statement.row());
    if (!read) return false;
    bill = std::move(*read);
    return true;
}

bool BillRowReader::_readDirect(Bill& b) const {
    sqlite3_stmt* stmt = _statement.handle();
    // Each column's value and kind, fetched from the statement once per
    // row; the value is then read as it is. Both arrays are filled whole by
    // the loop (no zeroing first: it cost more than the rest of the loop).
    std::array<sqlite3_value*, kColumnCount> values;
    std::array<int, kColumnCount> kinds;
    for (size_t c = 0; c < kColumnCount; ++c) {
        values[c] = _index[c] < 0 ? nullptr : sqlite3_column_value(stmt, _index[c]);
        kinds[c] = values[c] ? sqlite3_value_type(values[c]) : SQLITE_NULL;
    }
    const auto type = [&](Column c) { return kinds[size_t(c)]; };
    const auto value = [&](Column c) { return values[size_t(c)]; };
    const auto int64 = [&](Column c) { return qint64(sqlite3_value_int64(value(c))); };
    // A whole number column: the value, the default for null, or false
    // (another kind: the JSON path decides).
    const auto readInt = [&](Column c, qint64& out, qint64 whenNull) {
        switch (type(c)) {
        case SQLITE_INTEGER: out = int64(c); return true;
        case SQLITE_NULL: out = whenNull; return true;
        default: return false;
        }
    };
    const auto readInt32 = [&](Column c, int& out, int whenNull) {
        qint64 v = 0;
        if (!readInt(c, v, whenNull)) return false;
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
        out = int(v);
        return true;
    };
    const auto readText = [&](Column c, std::optional<QString>& out) {
        switch (type(c)) {
        case SQLITE_TEXT: out = _sharedText(c, billRowText(value(c))); return true;
        case SQLITE_NULL: out.reset(); return true;
        default: return false;
        }
    };

    // Required columns may not be null.
    if (type(kId) != SQLITE_INTEGER || type(kType) != SQLITE_INTEGER || type(kStatus) != SQLITE_INTEGER ||
        type(kTime) != SQLITE_INTEGER || type(kUserId) != SQLITE_TEXT) {
        return false;
    }
    b.id = int64(kId);
    b.userid = _sharedText(kUserId, billRowText(value(kUserId)));
    if (!readInt(kBookId, b.bookId, -1)) return false;
    if (!readInt32(kType, b.type, 0) || !readInt32(kStatus, b.status, 0)) return false;
    if (!readText(kRemark, b.remark)) return false;
    switch (type(kMoney)) {
    case SQLITE_INTEGER: b.money = double(int64(kMoney)); break;
    case SQLITE_FLOAT:
        b.money = sqlite3_value_double(value(kMoney));
        if (!std::isfinite(b.money)) return false;
        break;
    default: return false;
    }
    if (type(kCateId) == SQLITE_INTEGER) {
        b.cateid = int64(kCateId);
    } else if (type(kCateId) != SQLITE_NULL) {
        return false;
    }
    b.time = int64(kTime);
    if (!readInt(kCreateTime, b.createtime, 0) || !readInt(kUpdateTime, b.updatetime, 0)) return false;
    if (!readInt(kAssetId, b.assetid, -1) || !readInt(kFromId, b.fromid, -1) || !readInt(kTargetId, b.targetid, -1)) {
        return false;
    }
    if (!readText(kDescInfo, b.descinfo) || !readText(kFromAct, b.fromact) || !readText(kTargetAct, b.targetact)) {
        return false;
    }
    if (!readInt(kPackId, b.packId, -1) || !readInt32(kPlatform, b.platform, 0)) return false;
    if (!readText(kUserName, b.userName) || !readText(kBookName, b.bookName)) return false;

    // The JSON texts: decoded as the JSON form decodes them; any fault is
    // left to the JSON path, which names it.
    try {
        switch (type(kExtra)) {
        case SQLITE_NULL: break;
        case SQLITE_TEXT: {
            const std::string_view text = billRowText(value(kExtra));
            // "null" is what a bill without extra data writes.
            if (text == "null" || billRowBlank(text)) break;
            // Many bills carry the same extra text (the same tags): it is
            // decoded once.
            const auto known = _extras.constFind(QByteArray::fromRawData(text.data(), qsizetype(text.size())));
            if (known != _extras.constEnd()) {
                b.extra = *known;
                break;
            }
            std::optional<BillExtra> extra;
            if (auto map = json_utils::string_to_map(json_utils::parseText(text, "map"))) {
                extra = BillExtra::fromJson(*map);
            }
            b.extra = extra;
            if (_extras.size() >= kMaxExtras) _extras.clear();
            _extras.insert(QByteArray(text.data(), qsizetype(text.size())), std::move(extra));
            break;
        }
        default: return false;
        }
        if (_index[kImages] >= 0) {
            switch (type(kImages)) {
            case SQLITE_NULL: b.images = QStringList(); break;
            case SQLITE_TEXT: {
                const std::string_view text = billRowText(value(kImages));
                if (text == "null" || billRowBlank(text)) {
                    b.images = QStringList();
                    break;
                }
                nlohmann::ordered_json map = nlohmann::ordered_json::object();
                map["images"] = std::string(text);
                b.images = BillExtra::parseJsonImages(map);
                break;
            }
            default: return false;
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
