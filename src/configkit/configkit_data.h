#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "configkit/config_kit_notice.h"
#include "configkit/upgrade_version_info.h"

// The remote configuration document.
struct ConfigKitData {
    std::optional<QStringList> apiHost;
    std::optional<QStringList> overseasHost;
    std::optional<QString> resHost;
    // Milliseconds between two fetches; -1 when the document gives none.
    int upkitInterval = -1;
    std::optional<QStringList> upkitUrls;
    std::optional<ConfigKitNotice> notice;
    std::optional<UpgradeVersionInfo> version;

    // None for none, an empty object or a value that is not an object.
    // Throws ConfigKitFormatError for a value of the wrong kind.
    static std::optional<ConfigKitData> fromJson(const nlohmann::ordered_json* map);
    // The document text: none when empty; throws ConfigKitFormatError when
    // it is not a JSON object.
    static std::optional<ConfigKitData> fromText(const QByteArray& body);

    bool hasNotice(int versionCode) const;
    bool canUpgrade(int versionCode) const;
};
