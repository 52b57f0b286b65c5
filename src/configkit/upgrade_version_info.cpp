/*
 * Reads the upgrade offer from its JSON map and looks up whether the offered version was marked as
 * ignored. A map lacking one of the four needed keys gives no offer, while a value of the wrong
 * kind is an error thrown by the reader. The change log is the exception: it is read leniently and
 * left out when it is not a list.
 */
#include "configkit/upgrade_version_info.h"

#include <nlohmann/json.hpp>

#include "configkit/config_kit_reader.h"
#include "core/kv/kv.h"

QString changeLogGroupText(ChangeLogGroup group) {
    switch (group) {
    case ChangeLogGroup::newlog: return QStringLiteral("ChangeLogGroup.newlog");
    case ChangeLogGroup::fixlog: return QStringLiteral("ChangeLogGroup.fixlog");
    case ChangeLogGroup::improvedlog: return QStringLiteral("ChangeLogGroup.improvedlog");
    case ChangeLogGroup::article: return QStringLiteral("ChangeLogGroup.article");
    }
    return QString();
}

std::optional<QStringList> UpgradeVersionInfo::_parseJsonLogs(const nlohmann::ordered_json& map) {
    const auto it = map.find("changeLogs");
    if (it == map.end() || !it->is_array()) return std::nullopt;
    QStringList logs;
    // An item that is not text is kept as its JSON text, so ["Fixed", 5] gives "Fixed" and "5".
    for (const auto& item : *it)
        logs.append(item.is_string() ? QString::fromStdString(item.get<std::string>()) : QString::fromStdString(item.dump()));
    return logs;
}

std::optional<UpgradeVersionInfo> UpgradeVersionInfo::fromJson(const nlohmann::ordered_json* map) {
    if (!map || !map->is_object()) return std::nullopt;
    // Only presence counts: a null "versionCode" passes here and becomes -1 below.
    for (const char* key : {"versionName", "versionCode", "changeLogs", "downloadUrl"})
        if (!map->contains(key)) return std::nullopt;
    namespace reader = config_kit_reader;
    UpgradeVersionInfo info;
    info.title = reader::optionalText(*map, "title");
    info.versionName = reader::optionalText(*map, "versionName").value_or(QString());
    info.versionCode = reader::optionalInt(*map, "versionCode", -1);
    info.changeLogs = _parseJsonLogs(*map);
    info.downloadUrl = reader::optionalText(*map, "downloadUrl");
    info.readVersionRange(*map);
    return info;
}

QString UpgradeVersionInfo::ignoreKey() const {
    // For versionCode 120 the key is configkit_ignore_version_120, so ignoring one version does
    // not hide the next.
    return QStringLiteral("configkit_ignore_version_") + QString::number(versionCode);
}

bool UpgradeVersionInfo::isIgnored() const {
    try {
        return KV::getSysBool(ignoreKey(), false);
    } catch (const KVTypeError&) {
        // A stored value of another type counts as not ignored.
        return false;
    }
}
