/*
 * Turns the body of the remote configuration into a ConfigKitData and answers whether its notice
 * or upgrade offer applies to an app version. fromText() parses the text, then fromJson() copies
 * the top-level fields and hands the two parts under "windows" to their own parsers. A
 * ConfigKitFormatError is not caught here, so the caller gets no half-filled document.
 */
#include "configkit/configkit_data.h"

#include <QByteArray>
#include <nlohmann/json.hpp>

#include "configkit/config_kit_reader.h"

std::optional<ConfigKitData> ConfigKitData::fromJson(const nlohmann::ordered_json* map) {
    if (!map || !map->is_object() || map->empty()) return std::nullopt;
    namespace reader = config_kit_reader;
    ConfigKitData data;
    data.upkitInterval = reader::optionalInt(*map, "upkitInterval", -1);
    data.apiHost = reader::optionalTextList(*map, "apiHost");
    data.overseasHost = reader::optionalTextList(*map, "overseasHost");
    data.resHost = reader::optionalText(*map, "resHost");
    data.upkitUrls = reader::optionalTextList(*map, "upkitUrls");
    const auto windows = map->find("windows");
    if (windows != map->end() && !windows->is_null()) {
        if (!windows->is_object()) throw ConfigKitFormatError("\"windows\" is not an object");
        const auto notice = windows->find("notice");
        if (notice != windows->end()) data.notice = ConfigKitNotice::fromJson(&*notice);
        const auto version = windows->find("version");
        if (version != windows->end()) data.version = UpgradeVersionInfo::fromJson(&*version);
    }
    return data;
}

std::optional<ConfigKitData> ConfigKitData::fromText(const QByteArray& body) {
    if (body.trimmed().isEmpty()) return std::nullopt;
    // With exceptions off, a syntax error gives a discarded value, which the next line turns into
    // ConfigKitFormatError.
    const auto json = nlohmann::ordered_json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) throw ConfigKitFormatError("the document is not a JSON object");
    return fromJson(&json);
}

bool ConfigKitData::hasNotice(int versionCode) const { return notice && notice->isEnable(versionCode); }

bool ConfigKitData::canUpgrade(int versionCode) const {
    // An equal version is no upgrade: installed 120 against offered 120 gives false before the
    // range is looked at.
    if (!version || versionCode >= version->versionCode) return false;
    return version->inVersionRange(versionCode);
}
