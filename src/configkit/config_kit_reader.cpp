/*
 * Reads typed values out of a JSON object for the configuration classes. The public functions look
 * a key up through configKitMember() and report a wrong kind by throwing ConfigKitFormatError. A
 * missing key is an error just for the required readers; the optional ones give a fallback or
 * none.
 */
#include "configkit/config_kit_reader.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace {

const nlohmann::ordered_json* configKitMember(const nlohmann::ordered_json& map, const char* key) {
    const auto it = map.find(key);
    // A null value counts as missing, so optional readers fall back and required ones throw.
    if (it == map.end() || it->is_null()) return nullptr;
    return &*it;
}

[[noreturn]] void configKitWrongKind(const char* key, const char* kind) {
    throw ConfigKitFormatError(std::string("\"") + key + "\" is not " + kind);
}

qint64 configKitInt(const nlohmann::ordered_json& value, const char* key) {
    // Both 5.0 and "5" are refused; nothing is converted.
    if (!value.is_number_integer()) configKitWrongKind(key, "an integer");
    // An unsigned value beyond the signed range is capped at the maximum instead of turning
    // negative.
    return value.is_number_unsigned() && value.get<quint64>() > quint64(std::numeric_limits<qint64>::max())
               ? std::numeric_limits<qint64>::max()
               : value.get<qint64>();
}

}  // namespace

namespace config_kit_reader {

int optionalInt(const nlohmann::ordered_json& map, const char* key, int fallback) {
    const auto* value = configKitMember(map, key);
    if (!value) return fallback;
    const qint64 number = configKitInt(*value, key);
    // Checked before narrowing: 3000000000 throws rather than wrapping to a negative int.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        configKitWrongKind(key, "a 32-bit integer");
    return int(number);
}

qint64 requiredInt(const nlohmann::ordered_json& map, const char* key) {
    const auto* value = configKitMember(map, key);
    // Does not return, so value is set below.
    if (!value) configKitWrongKind(key, "an integer");
    return configKitInt(*value, key);
}

std::optional<QString> optionalText(const nlohmann::ordered_json& map, const char* key) {
    const auto* value = configKitMember(map, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) configKitWrongKind(key, "a text");
    return QString::fromStdString(value->get<std::string>());
}

QString requiredText(const nlohmann::ordered_json& map, const char* key) {
    const auto text = optionalText(map, key);
    if (!text) configKitWrongKind(key, "a text");
    return *text;
}

std::optional<QStringList> optionalTextList(const nlohmann::ordered_json& map, const char* key) {
    const auto* value = configKitMember(map, key);
    if (!value) return std::nullopt;
    if (!value->is_array()) configKitWrongKind(key, "a list");
    QStringList list;
    for (const auto& item : *value) {
        // One item of another kind refuses the whole list. An empty array gives an empty list,
        // which differs from none.
        if (!item.is_string()) configKitWrongKind(key, "a list of texts");
        list.append(QString::fromStdString(item.get<std::string>()));
    }
    return list;
}

}  // namespace config_kit_reader
