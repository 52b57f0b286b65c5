/*
 * Reads a login entry from JSON and tells whether it belongs to this device, by the server's mark
 * first and by comparing device ids second.
 */
#include "bean/login_record.h"

#include "bean/json_utils.h"
#include "core/configs.h"

using namespace json_utils;

std::optional<LoginRecord> LoginRecord::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "login record");
    LoginRecord r;
    r.id = optInt(map, "id");
    r.time = optInt(map, "time");
    r.deviceid = optText(map, "deviceid");
    r.iscurrent = intOr(map, "iscurrent", 0) == 1;
    r.name = optText(map, "name");
    return r;
}

bool LoginRecord::isCurrentLogin() const {
    if (iscurrent) return true;
    const std::optional<QString> thisDevice = Configs::deviceIdIfRead();
    // Both ids must be present, so two unknown ids do not count as a match.
    return thisDevice && deviceid && *deviceid == *thisDevice;
}
