/*
 * Reads JSON in two manners. Values from a request throw FieldError naming the entry when their
 * kind is wrong, while values from stored records quietly give the fallback. Text is measured for
 * nesting before it is parsed, and the entry readers then look up values in the result by key. The
 * request readers take a missing or null entry as absent, and one shared test decides what counts
 * as an integer for them and for the stored reader.
 */
#include "json_fields.h"

#include <cmath>

#include "bean/json_nesting.h"

namespace {

// The name an error message gives the entry: key "did" within "v" becomes "v.did", and with an
// empty prefix it stays "did".
QString jsonFieldsName(const QString& within, const char* key) {
    return within.isEmpty() ? QString::fromUtf8(key) : within + QLatin1Char('.') + QString::fromUtf8(key);
}

bool jsonFieldsIsInteger(const nlohmann::ordered_json& value) {
    if (value.is_number_integer()) return true;
    // 12.0 is an integer written as a real number.
    if (!value.is_number_float()) return false;
    const double number = value.get<double>();
    // The bound lies below 2^53 (about 9.007e15), up to which a double holds each integer exactly,
    // so the readers' cast to qint64 loses nothing. 12.5 fails the truncation test; 1e16 is whole
    // but fails the bound.
    return std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9.0e15;
}

}  // namespace

std::optional<JsonFields::Json> JsonFields::parse(std::string_view text) {
    if (json_nesting::nestsDeeperThan(text)) return std::nullopt;
    // The null callback and the false make the library report bad text as a discarded value
    // instead of throwing its own exception.
    Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return json;
}

JsonFields::Json JsonFields::parseField(std::string_view text, const QString& name) {
    if (json_nesting::nestsDeeperThan(text))
        throw FieldError(QStringLiteral("%1 is nested deeper than %2 levels").arg(name).arg(json_nesting::kMaxNesting));
    Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) throw FieldError(QStringLiteral("%1 must be JSON").arg(name));
    return json;
}

// Gives back the reference it was given, so the result lives no longer than the caller's value.
const JsonFields::Json& JsonFields::object(const Json& value, const QString& name) {
    if (!value.is_object()) throw FieldError(QStringLiteral("%1 must be a JSON object").arg(name));
    return value;
}

std::optional<QString> JsonFields::text(const Json& object, const char* key) {
    // The library's find gives the end for a value that is no object, so a list passed here reads
    // as having no entry. Callers that need an object check with object() first.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw FieldError(QStringLiteral("%1 must be a text").arg(QString::fromUtf8(key)));
    return QString::fromStdString(it->get<std::string>());
}

QString JsonFields::text(const Json& object, const char* key, const QString& fallback) {
    return text(object, key).value_or(fallback);
}

std::optional<qint64> JsonFields::integer(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (!jsonFieldsIsInteger(*it)) throw FieldError(QStringLiteral("%1 must be an integer").arg(QString::fromUtf8(key)));
    // 12 is read directly and 12.0 through a double; both give 12.
    return it->is_number_integer() ? it->get<qint64>() : qint64(it->get<double>());
}

std::optional<double> JsonFields::number(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (!it->is_number() || !std::isfinite(it->get<double>()))
        throw FieldError(QStringLiteral("%1 must be a number").arg(QString::fromUtf8(key)));
    return it->get<double>();
}

void JsonFields::check(const Json& object, std::initializer_list<std::pair<const char*, const char*>> kinds,
                       const QString& within) {
    for (const auto& [key, kind] : kinds) {
        const auto it = object.find(key);
        // Absence passes, so a caller must still handle a missing entry after this check.
        if (it == object.end() || it->is_null()) continue;
        const Json& value = *it;
        const QString name = jsonFieldsName(within, key);
        // The first letter of the kind decides, and a letter without a case lets the value pass.
        switch (kind[0]) {
        case 's':
            if (!value.is_string()) throw FieldError(name + QStringLiteral(" must be a text"));
            break;
        case 'i':
            if (!jsonFieldsIsInteger(value)) throw FieldError(name + QStringLiteral(" must be an integer"));
            break;
        case 'n':
            if (!value.is_number() || !std::isfinite(value.get<double>()))
                throw FieldError(name + QStringLiteral(" must be a number"));
            break;
        case 'o':
            if (!value.is_object()) throw FieldError(name + QStringLiteral(" must be a JSON object"));
            break;
        case 'a':
            if (!value.is_array()) throw FieldError(name + QStringLiteral(" must be a list"));
            break;
        case 'b':
            if (!value.is_boolean()) throw FieldError(name + QStringLiteral(" must be true or false"));
            break;
        case 't':
            // The text is parsed as a trial and the result dropped. It may hold any JSON, so "[1]"
            // passes as well as "{}".
            if (!value.is_object() && !(value.is_string() && parse(value.get<std::string>())))
                throw FieldError(name + QStringLiteral(" must be a JSON object or its text"));
            break;
        default:
            break;
        }
    }
}

qint64 JsonFields::storedInt(const Json& record, const char* key, qint64 fallback) {
    if (!record.is_object()) return fallback;
    const auto it = record.find(key);
    // Null fails the integer test, so it gets the fallback just as a text or 12.5 does.
    if (it == record.end() || !jsonFieldsIsInteger(*it)) return fallback;
    return it->is_number_integer() ? it->get<qint64>() : qint64(it->get<double>());
}

std::string JsonFields::storedText(const Json& record, const char* key, const std::string& fallback) {
    if (!record.is_object()) return fallback;
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : fallback;
}
