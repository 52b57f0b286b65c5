/*
 * Picks typed values out of JSON maps and converts between JSON, Qt texts and numbers, throwing
 * JsonReadError with the key when a value does not fit. Text from outside enters through
 * parseText, which checks the nesting before it decodes. The readers look a key up with member or
 * has, then pass the value to the strict checks in the unnamed namespace. The variants with a
 * default are thin layers over the optional ones, so they share the same errors.
 */
#include "bean/json_utils.h"

#include <cmath>
#include <limits>

#include "bean/i_bean.h"
#include "bean/json_nesting.h"

namespace json_utils {

namespace {

QString kindOf(const Json& value) {
    return QString::fromLatin1(value.type_name());
}

[[noreturn]] void wrongKind(const char* key, const char* expected, const Json& value) {
    throw JsonReadError(QString::fromUtf8(key), QStringLiteral("expected %1, got %2")
                                                    .arg(QLatin1String(expected), kindOf(value)));
}

// A number too large for a double (a 400-digit amount) reads as infinite;
// no amount is ever meant to be that, so it fails the read.
double finiteNumber(const Json& v, const char* key) {
    const double d = v.get<double>();
    if (!std::isfinite(d)) throw JsonReadError(QString::fromUtf8(key), QStringLiteral("not a finite number"));
    return d;
}

qint64 strictInt(const Json& value, const char* key) {
    if (auto v = integerOf(value)) return *v;
    // is_number_integer holds for unsigned values too, so what arrives here is an integer above
    // the qint64 range, such as 9223372036854775808. A 1.0 is a float and is reported below as the
    // wrong kind.
    if (value.is_number_integer()) {
        throw JsonReadError(QString::fromUtf8(key), QStringLiteral("integer out of range"));
    }
    wrongKind(key, "an integer", value);
}

int narrow(qint64 value, const char* key) {
    // 2147483648 is one above the largest int and throws; a bare cast would change the value
    // silently.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        throw JsonReadError(QString::fromUtf8(key), QStringLiteral("integer out of range"));
    }
    return int(value);
}

}  // namespace

std::optional<qint64> integerOf(const Json& value) {
    // Unsigned values are tested first because the signed test below accepts them as well, and
    // reading one above the qint64 range there would turn it into a negative number.
    if (value.is_number_unsigned()) {
        const auto u = value.get<quint64>();
        if (u > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(u);
    }
    if (value.is_number_integer()) return value.get<qint64>();
    return std::nullopt;
}

// For key "id" and problem "missing" the message reads "id": missing, with the quotes. The key is
// also kept apart so that callers need not parse the message.
JsonReadError::JsonReadError(const QString& key, const QString& problem)
    : std::runtime_error(QStringLiteral("\"%1\": %2").arg(key, problem).toStdString()), _key(key) {}

std::optional<Json> string_to_map(const Json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (QString::fromStdString(text).trimmed().isEmpty()) return std::nullopt;
        // The decoded value goes through the same checks again, so the texts "null" and "[]" give
        // none, and a map encoded as text twice is unwrapped twice. The recursion ends because
        // each decoding removes at least one pair of quotes.
        return string_to_map(parseText(text, "map"));
    }
    if (value.is_array()) {
        if (value.empty()) return std::nullopt;
        throw JsonReadError(QStringLiteral("map"), QStringLiteral("expected a map, got a non-empty array"));
    }
    // Returns a copy, so the result does not depend on the lifetime of the argument.
    if (value.is_object()) return value;
    wrongKind("map", "a map", value);
}

Json convert_to_json(const IBean* record, bool asText) {
    if (!asText) return record ? record->toJson() : Json();
    // No record becomes the four-letter string "null" and not a JSON null, so the text form is a
    // string in either case.
    return record ? Json(record->toJson().dump()) : Json("null");
}

Json fromQString(const QString& text) { return Json(text.toStdString()); }

Json nullable(const std::optional<QString>& text) { return text ? fromQString(*text) : Json(); }

QString dumpText(const Json& value) { return QString::fromStdString(value.dump()); }

QString numberText(double value) { return QString::fromStdString(Json(value).dump()); }

QString textOrNull(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("null");
}

// The limit is spelled out in both headers; the build stops if the two values drift apart.
static_assert(kMaxNesting == json_nesting::kMaxNesting);

bool nestsDeeperThan(std::string_view text, int maxDepth) { return json_nesting::nestsDeeperThan(text, maxDepth); }

QString describeError(const Json::exception& error) {
    // The library's own messages quote what it was reading.
    if (const auto* parse = dynamic_cast<const Json::parse_error*>(&error))
        return QStringLiteral("not valid JSON (at byte %1)").arg(parse->byte);
    if (dynamic_cast<const Json::out_of_range*>(&error)) return QStringLiteral("a value out of range (JSON error %1)").arg(error.id);
    if (dynamic_cast<const Json::type_error*>(&error)) return QStringLiteral("a value of the wrong kind (JSON error %1)").arg(error.id);
    // Reached for the library's remaining exception classes, invalid_iterator and other_error.
    return QStringLiteral("unreadable JSON (JSON error %1)").arg(error.id);
}

Json parseText(std::string_view text, const char* key) {
    // Must come before the parse, so that no value beyond the limit is ever built. 256 levels
    // pass, the 257th throws.
    if (nestsDeeperThan(text))
        throw JsonReadError(QString::fromUtf8(key), QStringLiteral("nested deeper than %1 levels").arg(kMaxNesting));
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        // Numbers beyond the range of a double end here too, as out_of_range.
        throw JsonReadError(QString::fromUtf8(key), describeError(e));
    }
}

std::optional<qint64> parseDecimalInt(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    qsizetype i = (t.front() == u'+' || t.front() == u'-') ? 1 : 0;
    // A sign with no digits after it is no number.
    if (i == t.size()) return std::nullopt;
    for (qsizetype j = i; j < t.size(); ++j) {
        // Refuses "1.0", "1e3" and "1 2", as only the digits 0 to 9 may follow the sign.
        if (t[j] < u'0' || t[j] > u'9') return std::nullopt;
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, 10);
    // With the form already checked, this catches numbers too large for a qint64, such as
    // 9223372036854775808.
    if (!ok) return std::nullopt;
    return v;
}

std::optional<double> parseDecimalReal(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

const Json& member(const Json& map, const char* key) {
    // One shared null lets the function return a reference even when nothing is found. Other
    // results point into the map, which must outlive them. An absent key and an explicit null look
    // the same here; has tells them apart.
    static const Json kNull;
    if (!map.is_object()) return kNull;
    const auto it = map.find(key);
    return it == map.end() ? kNull : *it;
}

bool has(const Json& map, const char* key) { return map.is_object() && map.contains(key); }

void requireMap(const Json& value, const char* what) {
    if (!value.is_object()) wrongKind(what, "a map", value);
}

bool isInteger(const Json& value) { return integerOf(value).has_value(); }

qint64 requireInt(const Json& map, const char* key) {
    // Only an absent key counts as missing. An explicit null passes this test and then fails in
    // strictInt as "expected an integer, got null".
    if (!has(map, key)) throw JsonReadError(QString::fromUtf8(key), QStringLiteral("missing"));
    return strictInt(member(map, key), key);
}

int requireInt32(const Json& map, const char* key) { return narrow(requireInt(map, key), key); }

QString requireText(const Json& map, const char* key) {
    if (!has(map, key)) throw JsonReadError(QString::fromUtf8(key), QStringLiteral("missing"));
    const Json& v = member(map, key);
    if (!v.is_string()) wrongKind(key, "a text", v);
    return QString::fromStdString(v.get_ref<const std::string&>());
}

double requireNumber(const Json& map, const char* key) {
    if (!has(map, key)) throw JsonReadError(QString::fromUtf8(key), QStringLiteral("missing"));
    const Json& v = member(map, key);
    if (!v.is_number()) wrongKind(key, "a number", v);
    return finiteNumber(v, key);
}

std::optional<qint64> optInt(const Json& map, const char* key) {
    const Json& v = member(map, key);
    if (v.is_null()) return std::nullopt;
    return strictInt(v, key);
}

std::optional<int> optInt32(const Json& map, const char* key) {
    // Reads at full width first, so a number outside the int range is reported as out of range and
    // not cut down.
    const auto v = optInt(map, key);
    if (!v) return std::nullopt;
    return narrow(*v, key);
}

std::optional<QString> optText(const Json& map, const char* key) {
    const Json& v = member(map, key);
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) wrongKind(key, "a text", v);
    return QString::fromStdString(v.get_ref<const std::string&>());
}

std::optional<double> optNumber(const Json& map, const char* key) {
    const Json& v = member(map, key);
    if (v.is_null()) return std::nullopt;
    if (!v.is_number()) wrongKind(key, "a number", v);
    return finiteNumber(v, key);
}

qint64 intOr(const Json& map, const char* key, qint64 defaultValue) {
    return optInt(map, key).value_or(defaultValue);
}

int int32Or(const Json& map, const char* key, int defaultValue) {
    return optInt32(map, key).value_or(defaultValue);
}

qint64 decimalIntOr(const Json& map, const char* key, qint64 defaultValue) {
    const Json& v = member(map, key);
    if (v.is_null()) return defaultValue;
    if (v.is_string()) {
        const QString text = QString::fromStdString(v.get_ref<const std::string&>());
        // " 42 " gives 42. An empty text is not treated as absent: it throws and does not give the
        // default.
        if (auto n = parseDecimalInt(text)) return *n;
        throw JsonReadError(QString::fromUtf8(key),
                            QStringLiteral("not a decimal integer: \"%1\"").arg(text));
    }
    // Whole floats are accepted, so 12.0 gives 12 while 12.5 throws. The range is tested before
    // the cast because converting a double outside the qint64 range is undefined; the upper bound
    // is exclusive, as 2^63 itself does not fit.
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        if (std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
            return qint64(d);
        }
        throw JsonReadError(QString::fromUtf8(key), QStringLiteral("not a whole number"));
    }
    // Integers are read here; booleans, lists and maps throw as the wrong kind.
    return strictInt(v, key);
}

}  // namespace json_utils
