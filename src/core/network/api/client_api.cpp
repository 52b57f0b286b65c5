/*
 * Posts the requests for the client configuration, the log upload and the home activity. Each
 * method builds its whole request and posts it directly, and only homeActivity sets a parser.
 */
#include "core/network/api/client_api.h"

#include <nlohmann/json.hpp>

#include "core/network/api/api_support.h"
#include "core/network/common_request.h"
#include "core/network/parser/home_activity_parser.h"
#include "utils/login_session.h"

// Only a null user id is replaced by emptyText; an empty one that is not null is passed on as it
// is.
QCoro::Task<APIResult> ClientAPI::init(const QString& userId, qint64 configVersion, bool newInstall) {
    CommonRequest request;
    request.path(QStringLiteral("client"), QStringLiteral("init"))
        .userId(userId.isNull() ? api_support::emptyText() : userId)
        .value(configVersion);
    if (newInstall) request.param(QStringLiteral("newinstall"), 1);
    return request.post();
}

QCoro::Task<APIResult> ClientAPI::uploadLog(const QString& logName, const QString& logText,
                                            const nlohmann::ordered_json& params) {
    CommonRequest request;
    request.path(QStringLiteral("client"), QStringLiteral("log")).dataId(logName);
    if (!logText.isEmpty()) request.value(logText);
    // A JSON null or an array is skipped like an empty object.
    if (params.is_object() && !params.empty()) request.param(QStringLiteral("json"), api_support::jsonText(params));
    // The user id comes from the current login session and not from the caller, so a log can also
    // be sent while logged out.
    const LoginSession& session = LoginSession::current();
    if (session.isLoggedIn()) request.userId(session.loginUserId());
    return request.post();
}

QCoro::Task<APIResult> ClientAPI::homeActivity(const QString& userId) {
    CommonRequest request;
    request.path(QStringLiteral("active"), QStringLiteral("home")).userId(userId);
    request.parser = std::make_shared<HomeActivityParser>();
    // The activity is optional: a server error is not worth a toast.
    request.errorHandler = [](std::optional<int>, std::optional<QString>) { return std::optional<bool>(true); };
    return request.post();
}
