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
    for (int c = 0; c < kColumnCount; ++c) {
        if (_index[size_t(c)] >= 0) _present[size_t(_presentCount++)] = Column(c);
    }
}

const QString& BillRowReader::RecentTexts::get(std::string_view text) {
    // Most rows repeat the text of the row before.
    if (last < entries.size() && entries[last].text == text) return entries[last].value;
    const size_t hash = std::hash<std::string_view>{}(text);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].hash == hash && entries[i].text == text) {
            last = i;
            return entries[i].value;
        }
    }
    if (entries.size() < kSize) {
        last = entries.size();
        return entries.emplace_back(Entry{hash, std::string(text), billRowQString(text)}).value;
    }
    last = next;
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

std::shared_ptr<Bill> BillRowReader::readInBlock() const {
    if (!_block || _block->size() == _block->capacity()) {
        _block = std::make_shared<std::vector<Bill>>();
        _block->reserve(kBillsPerBlock);
    }
    Bill& bill = _block->emplace_back();
    bool read = false;
    try {
        read = readInto(bill);
    } catch (...) {
        _block->pop_back();
        throw;
    }
    if (read) return std::shared_ptr<Bill>(_block, &bill);
    _block->pop_back();
    return nullptr;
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
    // Only the statement's columns are read, each once, in the order of
    // the columns; the bill is new, so a column the statement lacks keeps
    // the value Bill() gives, which is the one its null reads as.
    const auto int64 = [](sqlite3_value* v) { return qint64(sqlite3_value_int64(v)); };
    // A whole number column: the value, the default for null, or false
    // (another kind: the JSON path decides).
    const auto readInt = [&](sqlite3_value* v, int kind, qint64& out, qint64 whenNull) {
        switch (kind) {
        case SQLITE_INTEGER: out = int64(v); return true;
        case SQLITE_NULL: out = whenNull; return true;
        default: return false;
        }
    };
    const auto readInt32 = [&](sqlite3_value* v, int kind, int& out) {
        qint64 n = 0;
        if (!readInt(v, kind, n, 0)) return false;
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return false;
        out = int(n);
        return true;
    };
    const auto readText = [&](Column c, sqlite3_value* v, int kind, std::optional<QString>& out) {
        switch (kind) {
        case SQLITE_TEXT: out = _sharedText(c, billRowText(v)); return true;
        case SQLITE_NULL: out.reset(); return true;
        default: return false;
        }
    };

    sqlite3_value* extra = nullptr;
    int extraKind = SQLITE_NULL;
    sqlite3_value* images = nullptr;
    int imagesKind = SQLITE_NULL;
    for (qsizetype i = 0; i < _presentCount; ++i) {
        const Column c = _present[size_t(i)];
        sqlite3_value* v = sqlite3_column_value(stmt, _index[size_t(c)]);
        const int kind = sqlite3_value_type(v);
        bool ok = true;
        switch (c) {
        // Required columns may not be null.
        case kId:
            ok = kind == SQLITE_INTEGER;
            b.id = int64(v);
            break;
        case kUserId:
            ok = kind == SQLITE_TEXT;
            if (ok) b.userid = _sharedText(kUserId, billRowText(v));
            break;
        case kType: ok = kind == SQLITE_INTEGER && readInt32(v, kind, b.type); break;
        case kStatus: ok = kind == SQLITE_INTEGER && readInt32(v, kind, b.status); break;
        case kTime:
            ok = kind == SQLITE_INTEGER;
            b.time = int64(v);
            break;
        case kMoney:
            switch (kind) {
            case SQLITE_INTEGER: b.money = double(int64(v)); break;
            case SQLITE_FLOAT:
                b.money = sqlite3_value_double(v);
                ok = std::isfinite(b.money);
                break;
            default: ok = false;
            }
            break;
        case kBookId: ok = readInt(v, kind, b.bookId, -1); break;
        case kCateId:
            if (kind == SQLITE_INTEGER) {
                b.cateid = int64(v);
            } else {
                ok = kind == SQLITE_NULL;
            }
            break;
        case kCreateTime: ok = readInt(v, kind, b.createtime, 0); break;
        case kUpdateTime: ok = readInt(v, kind, b.updatetime, 0); break;
        case kAssetId: ok = readInt(v, kind, b.assetid, -1); break;
        case kFromId: ok = readInt(v, kind, b.fromid, -1); break;
        case kTargetId: ok = readInt(v, kind, b.targetid, -1); break;
        case kPackId: ok = readInt(v, kind, b.packId, -1); break;
        case kPlatform: ok = readInt32(v, kind, b.platform); break;
        case kRemark: ok = readText(c, v, kind, b.remark); break;
        case kDescInfo: ok = readText(c, v, kind, b.descinfo); break;
        case kFromAct: ok = readText(c, v, kind, b.fromact); break;
        case kTargetAct: ok = readText(c, v, kind, b.targetact); break;
        case kUserName: ok = readText(c, v, kind, b.userName); break;
        case kBookName: ok = readText(c, v, kind, b.bookName); break;
        // Decoded last, once the plain columns are known to be sound.
        case kExtra:
            extra = v;
            extraKind = kind;
            break;
        case kImages:
            images = v;
            imagesKind = kind;
            break;
        case kColumnCount: break;
        }
        if (!ok) return false;
    }

    // The JSON texts: decoded as the JSON form decodes them; any fault is
    // left to the JSON path, which names it.
    try {
        switch (extraKind) {
        case SQLITE_NULL: break;
        case SQLITE_TEXT: {
            const std::string_view text = billRowText(extra);
            // "null" is what a bill without extra data writes.
            if (text == "null" || billRowBlank(text)) break;
            // Many bills carry the same extra text (the same tags): it is
            // decoded once.
            const auto known = _extras.constFind(QByteArray::fromRawData(text.data(), qsizetype(text.size())));
            if (known != _extras.constEnd()) {
                b.extra = *known;
                break;
            }
            std::optional<BillExtra> decoded;
            if (auto map = json_utils::string_to_map(json_utils::parseText(text, "map"))) {
                decoded = BillExtra::fromJson(*map);
            }
            b.extra = decoded;
            if (_extras.size() >= kMaxExtras) _extras.clear();
            _extras.insert(QByteArray(text.data(), qsizetype(text.size())), std::move(decoded));
            break;
        }
        default: return false;
        }
        if (images) {
            switch (imagesKind) {
            case SQLITE_NULL: b.images = QStringList(); break;
            case SQLITE_TEXT: {
                const std::string_view text = billRowText(images);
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
