#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>

// Typed reads of the configuration document. A value of the wrong kind
// throws ConfigKitFormatError, which makes the whole document unusable.
struct ConfigKitFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace config_kit_reader {

// The integer under the key; `fallback` when absent or null.
int optionalInt(const nlohmann::ordered_json& map, const char* key, int fallback);
qint64 requiredInt(const nlohmann::ordered_json& map, const char* key);
// The text under the key; none when absent or null.
std::optional<QString> optionalText(const nlohmann::ordered_json& map, const char* key);
QString requiredText(const nlohmann::ordered_json& map, const char* key);
// A list of texts; none when absent or null.
std::optional<QStringList> optionalTextList(const nlohmann::ordered_json& map, const char* key);

}  // namespace config_kit_reader
