/*
 * Writes the error part of a log as an object with one key, "type".
 */
#include "utils/crash/appcenter/appcenter_log_exception.h"

#include <nlohmann/json.hpp>

nlohmann::ordered_json AppCenterLogException::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["type"] = type.toStdString();
    return json;
}
