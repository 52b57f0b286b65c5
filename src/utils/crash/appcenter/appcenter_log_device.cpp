/*
 * Writes the device part of a log as a JSON object with a fixed set of keys, each optional field
 * going through one helper that yields a string or null.
 */
#include "utils/crash/appcenter/appcenter_log_device.h"

#include <nlohmann/json.hpp>

namespace {

// A default-constructed JSON value is null, so an absent field still gets its key. A present but
// empty string is written as "" and stays distinct from null.
nlohmann::ordered_json appCenterDeviceValue(const std::optional<QString>& value) {
    return value ? nlohmann::ordered_json(value->toStdString()) : nlohmann::ordered_json();
}

}  // namespace

nlohmann::ordered_json AppCenterLogDevice::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["appVersion"] = appCenterDeviceValue(appVersion);
    json["appBuild"] = appCenterDeviceValue(appBuild);
    json["sdkName"] = appCenterDeviceValue(sdkName);
    json["sdkVersion"] = appCenterDeviceValue(sdkVersion);
    json["appNamespace"] = appCenterDeviceValue(appNamespace);
    json["osName"] = appCenterDeviceValue(osName);
    json["osVersion"] = appCenterDeviceValue(osVersion);
    json["osApiLevel"] = appCenterDeviceValue(osApiLevel);
    json["model"] = appCenterDeviceValue(model);
    json["locale"] = appCenterDeviceValue(locale);
    json["timeZoneOffset"] = appCenterDeviceValue(timeZoneOffset);
    json["timeZone"] = appCenterDeviceValue(timeZone);
    json["screenSize"] = appCenterDeviceValue(screenSize);
    json["deviceId"] = appCenterDeviceValue(deviceId);
    return json;
}
