#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

// One login of the account, from the list the server keeps.
class LoginRecord {
public:
    std::optional<qint64> id;
    std::optional<qint64> time;
    std::optional<QString> deviceid;
    bool iscurrent = false;  // the server marked it as the asking device's login
    std::optional<QString> name;  // the device's name

    // None for null; "iscurrent" is true only for the integer 1. Throws
    // json_utils::JsonReadError when a value has the wrong kind.
    static std::optional<LoginRecord> fromJson(const nlohmann::ordered_json& map);

    // Marked current by the server, or made by this device (as far as its id
    // has been read in this run).
    bool isCurrentLogin() const;
};
