/*
 * Keeps typed values in a sorted map and mirrors the whole map into one JSON document. load()
 * reads the document, decodes each entry by its type tag and sets a damaged file aside; set() and
 * remove() change the map and then call persist(), which writes everything anew. The flag
 * _writable links the two halves: load() clears it when the file on disk could neither be used nor
 * moved, and persist() then refuses to replace that file. encode() and decode() must stay mirror
 * images of each other.
 */
#include "core/kv/kv_store.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "utils/clock.h"
#include "utils/logger.h"

namespace {

using Json = nlohmann::ordered_json;

// load() sets aside a document with any other number, so raising this without teaching load() the
// older number makes existing settings start empty.
constexpr int kFormat = 1;
// Preferences are small; anything this large is not a store we wrote.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

// These tags are part of the file format and are matched literally in decode(). Renaming one makes
// the entries already on disk unreadable; a new kind needs a tag here and a branch there.
const char* typeTag(KvStore::Kind kind) {
    switch (kind) {
    case KvStore::Kind::Int: return "int";
    case KvStore::Kind::Double: return "double";
    case KvStore::Kind::Bool: return "bool";
    case KvStore::Kind::String: return "string";
    case KvStore::Kind::StringList: return "stringList";
    }
    return "?";
}

// The length is passed explicitly, so a text with an embedded null character is not cut short.
std::string utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

Json encodeDouble(double d) {
    // JSON has no spelling for these; they are kept as texts.
    if (std::isnan(d)) return "NaN";
    // The JSON library writes a non-finite number as null, which decodeDouble() would refuse, and
    // the entry would be lost at the next load.
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    return d;
}

std::optional<double> decodeDouble(const Json& v) {
    // Accepts any JSON number, so a plain 3 under the tag "double" reads as 3.0.
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
        if (s == "Infinity") return std::numeric_limits<double>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
    }
    return std::nullopt;
}

// Produces one entry such as {"type":"int","value":5}. The tag is what lets the integer 1, the
// double 1.0 and the boolean true come back as different kinds.
Json encode(const KvStore::Value& value) {
    Json entry = Json::object();
    entry["type"] = typeTag(KvStore::kindOf(value));
    std::visit(
        [&entry](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, qint64>) entry["value"] = static_cast<std::int64_t>(v);
            else if constexpr (std::is_same_v<T, double>) entry["value"] = encodeDouble(v);
            else if constexpr (std::is_same_v<T, bool>) entry["value"] = v;
            else if constexpr (std::is_same_v<T, QString>) entry["value"] = utf8(v);
            else {
                Json list = Json::array();
                for (const QString& s : v) list.push_back(utf8(s));
                entry["value"] = std::move(list);
            }
        },
        value);
    return entry;
}

// Reads one stored entry; none when it is not an entry this store writes.
std::optional<KvStore::Value> decode(const Json& entry) {
    if (!entry.is_object()) return std::nullopt;
    const auto type = entry.find("type");
    const auto value = entry.find("value");
    if (type == entry.end() || value == entry.end() || !type->is_string()) return std::nullopt;
    const auto& tag = type->get_ref<const std::string&>();
    const Json& v = *value;
    if (tag == "int") {
        if (!v.is_number_integer()) return std::nullopt;
        // The parser holds non-negative integers as unsigned. 9223372036854775808 is one above the
        // signed maximum and would turn negative in the conversion below, so it is refused.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return KvStore::Value(static_cast<qint64>(v.get<std::int64_t>()));
    }
    if (tag == "double") {
        const auto d = decodeDouble(v);
        if (!d) return std::nullopt;
        return KvStore::Value(*d);
    }
    if (tag == "bool") {
        if (!v.is_boolean()) return std::nullopt;
        return KvStore::Value(v.get<bool>());
    }
    if (tag == "string") {
        if (!v.is_string()) return std::nullopt;
        return KvStore::Value(fromUtf8(v.get_ref<const std::string&>()));
    }
    if (tag == "stringList") {
        if (!v.is_array()) return std::nullopt;
        QStringList list;
        list.reserve(static_cast<qsizetype>(v.size()));
        for (const Json& item : v) {
            // One item that is not a text refuses the whole list; a list silently missing an item
            // would look valid to its reader.
            if (!item.is_string()) return std::nullopt;
            list.append(fromUtf8(item.get_ref<const std::string&>()));
        }
        return KvStore::Value(std::move(list));
    }
    return std::nullopt;
}

// Lets set() skip a write. Values of different kinds count as different even when they look equal,
// so replacing the integer 1 by the double 1.0 is stored.
bool sameValue(const KvStore::Value& a, const KvStore::Value& b) {
    if (a.index() != b.index()) return false;
    if (const auto* d = std::get_if<double>(&a)) {
        // Compare bit patterns so that -0.0 and 0.0 (and NaNs) are told apart.
        const double e = std::get<double>(b);
        return std::memcmp(d, &e, sizeof(double)) == 0;
    }
    return a == b;
}

}  // namespace

// The message names the key and both kinds but leaves out the value, so logging the exception does
// not reveal a preference.
KVTypeError::KVTypeError(const QString& key, KvStore::Kind wanted, KvStore::Kind stored)
    : std::runtime_error(QStringLiteral("preference \"%1\": stored %2, read as %3")
                             .arg(key, KvStore::kindName(stored), KvStore::kindName(wanted))
                             .toStdString()),
      _key(key) {}

// Relies on Kind listing its members in the same order as the alternatives of Value: index 0 is
// qint64 and Int, index 4 is QStringList and StringList. Change both together.
KvStore::Kind KvStore::kindOf(const Value& value) { return static_cast<Kind>(value.index()); }

QString KvStore::kindName(Kind kind) {
    switch (kind) {
    case Kind::Int: return QStringLiteral("integer");
    case Kind::Double: return QStringLiteral("double");
    case Kind::Bool: return QStringLiteral("boolean");
    case Kind::String: return QStringLiteral("text");
    case Kind::StringList: return QStringLiteral("text list");
    }
    return QStringLiteral("?");
}

KvStore::KvStore(QString path) : _path(std::move(path)) {}

// Starts from a clean state, so it can be called again: an earlier failure does not keep the store
// read-only. Each early exit leaves the map empty, and entries reach _values only once the whole
// document has been walked.
void KvStore::load() {
    _values.clear();
    _keptAside.clear();
    _writable = true;

    QFile file(_path);
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        // Unreadable but present: leave it alone and keep changes in memory.
        _writable = false;
        logger::loge(QStringLiteral("Preference store %1 cannot be read (%2); starting empty, changes will not be saved")
                         .arg(_path, file.errorString()));
        return;
    }
    if (file.size() > kMaxFileSize) {
        // Closed before setAside() because Windows does not rename a file that is still open.
        file.close();
        setAside(QStringLiteral("file too large"));
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    // The last argument turns parse exceptions off, so bad text gives a discarded value. An empty
    // file is bad text too and is set aside, unlike a missing file, which is simply an empty
    // store.
    const Json doc = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (doc.is_discarded()) return setAside(QStringLiteral("not a JSON document"));
    if (!doc.is_object()) return setAside(QStringLiteral("not a JSON object"));
    const auto format = doc.find("format");
    // The kind is checked before the number is fetched, since fetching an integer from a text
    // would throw.
    if (format == doc.end() || !format->is_number_integer() || format->get<std::int64_t>() != kFormat)
        return setAside(QStringLiteral("unknown format"));
    const auto values = doc.find("values");
    if (values == doc.end() || !values->is_object()) return setAside(QStringLiteral("no values"));

    std::map<QString, Value> loaded;
    QStringList unreadable;
    for (auto it = values->begin(); it != values->end(); ++it) {
        auto value = decode(it.value());
        if (!value) {
            // A bad entry is only noted here, so the loop still collects the good ones after it.
            unreadable.append(fromUtf8(it.key()));
            continue;
        }
        loaded.insert_or_assign(fromUtf8(it.key()), std::move(*value));
    }
    _values = std::move(loaded);
    if (unreadable.isEmpty()) return;

    // One bad value costs that one setting: the file is kept aside as it
    // was, and the entries that read correctly are written back at once, so
    // the next start finds them too. Values are never logged, only keys.
    for (const QString& key : unreadable)
        logger::loge(QStringLiteral("Preference store %1: entry \"%2\" cannot be read and is dropped").arg(_path, key));
    setAside(QStringLiteral("%1 unreadable entries").arg(unreadable.size()), true);
    // A non-empty _keptAside means the rename worked and the path is free. If it failed, the
    // damaged file is still in place and must not be overwritten, so the good entries live in
    // memory only.
    if (!_keptAside.isEmpty()) persist();
}

void KvStore::setAside(const QString& reason, bool keepValues) {
    // load() has already moved the readable entries into _values when it asks to keep them, which
    // is also why their count can be logged below.
    if (!keepValues) _values.clear();
    const QString outcome = keepValues ? QStringLiteral("kept the %1 readable entries").arg(_values.size())
                                       : QStringLiteral("started empty");
    // A name that is not taken yet, so an earlier damaged copy is kept too.
    const QString base = QStringLiteral("%1.damaged-%2").arg(_path).arg(zelto::clock::nowMs());
    QString target = base;
    // With the name "p.damaged-1000" taken, it tries "p.damaged-1000-1", then "p.damaged-1000-2",
    // until one is free.
    for (int n = 1; QFileInfo::exists(target); ++n) target = QStringLiteral("%1-%2").arg(base).arg(n);
    if (QFile::rename(_path, target)) {
        _keptAside = target;
        logger::loge(QStringLiteral("Preference store %1 is damaged (%2); kept it as %3 and %4")
                         .arg(_path, reason, target, outcome));
        return;
    }
    // From here on persist() refuses to write, so the damaged original survives until a later
    // load().
    _writable = false;
    logger::loge(QStringLiteral("Preference store %1 is damaged (%2) and could not be moved aside; "
                                "%3, changes will not be saved")
                     .arg(_path, reason, outcome));
}

bool KvStore::contains(const QString& key) const { return _values.find(key) != _values.end(); }

std::optional<KvStore::Value> KvStore::value(const QString& key) const {
    const auto it = _values.find(key);
    if (it == _values.end()) return std::nullopt;
    return it->second;
}

// The keys come out in the sort order of the map, not in the order they were added.
QStringList KvStore::keys() const {
    QStringList out;
    out.reserve(static_cast<qsizetype>(_values.size()));
    for (const auto& [key, value] : _values) out.append(key);
    return out;
}

// T decides what is read, while kind serves only the error text, so the two must name the same
// type in each caller.
template <typename T>
std::optional<T> KvStore::get(const QString& key, Kind kind) const {
    const auto it = _values.find(key);
    if (it == _values.end()) return std::nullopt;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    throw KVTypeError(key, kind, kindOf(it->second));
}

std::optional<qint64> KvStore::getInt(const QString& key) const { return get<qint64>(key, Kind::Int); }
std::optional<double> KvStore::getDouble(const QString& key) const { return get<double>(key, Kind::Double); }
std::optional<bool> KvStore::getBool(const QString& key) const { return get<bool>(key, Kind::Bool); }
std::optional<QString> KvStore::getString(const QString& key) const { return get<QString>(key, Kind::String); }
std::optional<QStringList> KvStore::getStringList(const QString& key) const {
    return get<QStringList>(key, Kind::StringList);
}

bool KvStore::set(const QString& key, Value value) {
    const auto it = _values.find(key);
    // Each save rewrites the whole document, so storing an equal value is answered without
    // touching the disk.
    if (it != _values.end() && sameValue(it->second, value)) return true;
    _values.insert_or_assign(key, std::move(value));
    return persist();
}

bool KvStore::remove(const QString& key) {
    const auto it = _values.find(key);
    // An absent key already is the wanted result, so it counts as success without a write.
    if (it == _values.end()) return true;
    _values.erase(it);
    return persist();
}

// Writes the complete map, not just the change. On failure the memory copy keeps the new state,
// and false tells the caller that the disk does not have it.
bool KvStore::persist() {
    if (!_writable) {
        logger::loge(QStringLiteral("Preference store %1 is not saved: the file on disk could not be read").arg(_path));
        return false;
    }
    Json values = Json::object();
    for (const auto& [key, value] : _values) values[utf8(key)] = encode(value);
    Json doc = Json::object();
    doc["format"] = kFormat;
    doc["values"] = std::move(values);
    // The replace handler swaps invalid UTF-8 for a substitute character; the default handler
    // would throw and stop the whole save over one text.
    const std::string text = doc.dump(1, '\t', false, Json::error_handler_t::replace);

    // The bytes go to a temporary file that takes the real name in commit(), so a failure before
    // that leaves the previous document intact.
    QSaveFile file(_path);
    if (!file.open(QIODevice::WriteOnly)) {
        logger::loge(QStringLiteral("Preference store %1 cannot be written: %2").arg(_path, file.errorString()));
        return false;
    }
    // Owner-only before any byte is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto size = static_cast<qint64>(text.size());
    // A short write, as on a full disk, counts as failure, and commit() is then not reached.
    if (file.write(text.data(), size) != size || !file.commit()) {
        logger::loge(QStringLiteral("Preference store %1 cannot be written: %2").arg(_path, file.errorString()));
        file.cancelWriting();
        return false;
    }
    return true;
}
