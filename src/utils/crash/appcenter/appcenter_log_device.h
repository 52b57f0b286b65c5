/*
 * Holds device and application details as optional strings, so that "not known" and "empty" stay
 * apart until toJson writes them.
 */
#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// The device part of a managed-error log. Absent values are written as null.
struct AppCenterLogDevice {
    std::optional<QString> appVersion;
    std::optional<QString> appBuild;
    std::optional<QString> sdkName;
    std::optional<QString> sdkVersion;
    // AppCenterLog::toJson also uses this as the process name, unless it is absent or empty.
    std::optional<QString> appNamespace;
    std::optional<QString> osName;
    std::optional<QString> osVersion;
    std::optional<QString> osApiLevel;
    std::optional<QString> model;
    std::optional<QString> locale;
    std::optional<QString> timeZoneOffset;
    std::optional<QString> timeZone;
    std::optional<QString> screenSize;
    std::optional<QString> deviceId;

    nlohmann::ordered_json toJson() const;
};
