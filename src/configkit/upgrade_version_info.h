#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "configkit/base_config_kit_sub_config.h"

// The groups of a change log.
enum class ChangeLogGroup { newlog, fixlog, improvedlog, article };
// "ChangeLogGroup." followed by the value's name.
QString changeLogGroupText(ChangeLogGroup group);

// The upgrade offer of the remote configuration.
struct UpgradeVersionInfo : BaseConfigKitSubConfig {
    std::optional<QString> title;
    QString versionName;
    int versionCode = -1;
    std::optional<QStringList> changeLogs;
    std::optional<QString> downloadUrl;

    // None unless the map holds "versionName", "versionCode", "changeLogs"
    // and "downloadUrl" (their values may be null). Throws
    // ConfigKitFormatError for a value of the wrong kind.
    static std::optional<UpgradeVersionInfo> fromJson(const nlohmann::ordered_json* map);
    // Each item's text form when "changeLogs" is a list; none otherwise.
    static std::optional<QStringList> _parseJsonLogs(const nlohmann::ordered_json& map);

    // The key that records the user's "Not Now" for this version.
    QString ignoreKey() const;
    bool isIgnored() const;
};
