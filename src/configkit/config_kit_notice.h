#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "configkit/base_config_kit_sub_config.h"

// The notice of the remote configuration, shown for a time window and a
// number of fetches.
struct ConfigKitNotice : BaseConfigKitSubConfig {
    QString noticeId;
    QString title;
    QString content;
    // Seconds since the epoch, both ends included.
    qint64 startTime = 0;
    qint64 endTime = 0;
    int maxShowCount = 1;
    std::optional<QString> gotoUrl;
    std::optional<QString> gotoTitle;

    // None unless the map is a non-empty object holding "noticeId", "title",
    // "content", "startTime" and "endTime". Throws ConfigKitFormatError for
    // a value of the wrong kind.
    static std::optional<ConfigKitNotice> fromJson(const nlohmann::ordered_json* map);

    // In range for the version code, now within the window, and shown fewer
    // than maxShowCount times.
    bool isEnable(int versionCode) const;
    // Counts one more showing.
    void markShow() const;
    int showCount() const;
    QString getShowCountKey() const;
};
