#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <qcoro/qcorotask.h>

#include "core/network/api/api_result.h"

// The client module ("client/...", and "active/home"): the client
// configuration, log uploads and the home activity. Make one per call.
class ClientAPI {
public:
    // "client/init": userId empty when logged out; configVersion -1 when
    // none is stored; "newinstall" 1 is sent on the first run only. No
    // parser: the caller reads the result's json ("configs", "userinfo",
    // "userconfigs").
    QCoro::Task<APIResult> init(const QString& userId, qint64 configVersion, bool newInstall);
    // "client/log": "v" only for a text, "json" only for parameters, "uid"
    // only while logged in. No parser: the caller reads json "enable".
    QCoro::Task<APIResult> uploadLog(const QString& logName, const QString& logText,
                                     const nlohmann::ordered_json& params);
    // "active/home": the data is a HomeActivity; server errors show nothing.
    QCoro::Task<APIResult> homeActivity(const QString& userId);
};
