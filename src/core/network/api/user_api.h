#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <qcoro/qcorotask.h>

#include "core/network/api/api_result.h"

// The user module ("user/..."): the user's server-held configuration and
// profile. Make one per call.
class UserAPI {
public:
    // "user/updateconfig": config holds the entries that changed (a switch
    // as 1 or 0, "weekstart", "basecur", "graceperiod", "billflag",
    // "assetrecord").
    QCoro::Task<APIResult> updateConfig(const QString& userId, const nlohmann::ordered_json& config);
    // "user/update": profile holds the new "name" and/or "avatar".
    QCoro::Task<APIResult> updateInfo(const QString& userId, const nlohmann::ordered_json& profile);
};
