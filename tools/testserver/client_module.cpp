/*
 * Answers the client's init, log and home activity requests on top of EndpointModule, which checks
 * the required fields first. Log reports of all users share one list in the server state, stored
 * under an empty user.
 */
#include "client_module.h"

#include <QDateTime>

#include "user_module.h"

ClientModule::ClientModule(ServerState& state)
    : EndpointModule(state, {{"client/init", "v", "uid"}, {"client/log", "did", "uid v json"}, {"active/home", "uid"}}) {}

ServerReply ClientModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    if (path == QLatin1String("active/home")) return ok();
    if (path == QLatin1String("client/init")) {
        Json data;
        data["configs"] = {{"version", kConfigVersion}};
        // An empty uid skips the lookup. Whenever the profile is null, userconfigs below becomes
        // an empty object and the user's configuration is not read.
        const Json profile = uid.isEmpty() ? Json() : _state.value(QStringLiteral("account"), uid, QStringLiteral("profile"));
        data["userinfo"] = profile;
        data["userconfigs"] = profile.is_null() ? Json::object() : UserModule::configs(_state, uid);
        return ok(data);
    }
    Json logs = collection(QStringLiteral("client"), QString(), QStringLiteral("logs"));
    Json entry;
    entry["name"] = textField(request, "did").toStdString();
    entry["uid"] = uid.toStdString();
    entry["time"] = QDateTime::currentSecsSinceEpoch();
    entry["text"] = textField(request, "v").toStdString();
    entry["json"] = jsonField(request, "json").value_or(Json());
    // New reports go to the end, so trimming from the front drops the oldest: the 201st report
    // pushes out the first.
    logs.push_back(entry);
    while (logs.size() > size_t(kKeptLogs)) logs.erase(logs.begin());
    setCollection(QStringLiteral("client"), QString(), QStringLiteral("logs"), logs);
    return ok(Json{{"enable", 1}});
}
