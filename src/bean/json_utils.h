#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string_view>

class IBean;

// JSON helpers of the records: the two functions the records share for
// nested data, the conversions at the QString boundary, and the readers
// that pick typed values out of a record's map.
//
// Readers come in two kinds. The strict ones throw JsonReadError when a value
// has the wrong kind, so a caller (a DAO, a reply parser) can tell a broken
// record from an empty one. The lenient amount readers live in BillExtra.
namespace json_utils {

using Json = nlohmann::ordered_json;

// A record map that cannot be read: names the key and what was wrong.
class JsonReadError : public std::runtime_error {
public:
    JsonReadError(const QString& key, const QString& problem);
    const QString& key() const { return _key; }

private:
    QString _key;
};

// Nested data that may arrive as a map, as the JSON text of a map, or as an
// empty list (servers that write an empty map as []). Gives the map, or none
// for none, null and an empty list; a blank text is none as well. Throws on a
// text that is not JSON, on a non-empty list and on any other kind of value.
std::optional<Json> string_to_map(const Json& value);

// The record's toJson map (null for none); with asText, that map's JSON text
// as a JSON string, and the text "null" for none.
Json convert_to_json(const IBean* record, bool asText = false);

// --- QString boundary ---------------------------------------------------

Json fromQString(const QString& text);
Json nullable(const std::optional<QString>& text);
template <typename T>
Json nullable(const std::optional<T>& value) {
    return value ? Json(*value) : Json();
}
// Compact JSON text of a value.
QString dumpText(const Json& value);
// A double in its shortest round-trip form, always with a fraction or an
// exponent ("12.0", "0.1", "1e+21").
QString numberText(double value);
// An optional text for debug output: the text, or "null".
QString textOrNull(const std::optional<QString>& text);
// The deepest nesting of lists and maps accepted in a JSON text from
// outside: deeper values would exhaust the stack when copied or compared.
inline constexpr int kMaxNesting = 256;
// Whether a JSON text opens more than maxDepth lists and maps inside each
// other (texts inside strings do not count). A quick scan, not a check that
// the text is valid.
bool nestsDeeperThan(std::string_view text, int maxDepth = kMaxNesting);
// Why a JSON text could not be read: the kind of fault and where, never a
// quote of the text (which may hold a secret).
QString describeError(const Json::exception& error);
// Decodes a JSON text; throws JsonReadError naming `key` when the text is
// not JSON, holds a number out of range or nests deeper than kMaxNesting.
Json parseText(std::string_view text, const char* key);

// A decimal integer: optional sign and digits, surrounding blanks allowed.
std::optional<qint64> parseDecimalInt(const QString& text);
// A finite real number written in decimal.
std::optional<double> parseDecimalReal(const QString& text);

// --- reading a record map -------------------------------------------------

// The member under key, or a null value when the key is absent.
const Json& member(const Json& map, const char* key);
bool has(const Json& map, const char* key);
// Throws unless the value is a map.
void requireMap(const Json& value, const char* what);

bool isInteger(const Json& value);

// Present and of the right kind, else JsonReadError. Numbers must also be
// finite (a number too large for a double fails the read).
qint64 requireInt(const Json& map, const char* key);
int requireInt32(const Json& map, const char* key);
QString requireText(const Json& map, const char* key);
double requireNumber(const Json& map, const char* key);

// Absent or null gives none; a value of another kind throws.
std::optional<qint64> optInt(const Json& map, const char* key);
std::optional<int> optInt32(const Json& map, const char* key);
std::optional<QString> optText(const Json& map, const char* key);
std::optional<double> optNumber(const Json& map, const char* key);

// Absent or null gives the default; a value of another kind throws.
qint64 intOr(const Json& map, const char* key, qint64 defaultValue);
int int32Or(const Json& map, const char* key, int defaultValue);

// The value of a JSON integer that fits a qint64; an unsigned one beyond
// the signed range, or any other kind, gives none.
std::optional<qint64> integerOf(const Json& value);

// An id that may come as a number or as the text of a decimal integer;
// absent or null gives the default, anything else throws.
qint64 decimalIntOr(const Json& map, const char* key, qint64 defaultValue);

}  // namespace json_utils
