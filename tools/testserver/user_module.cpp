/*
 * Merges a JSON object sent by the client into what is stored for the user, either the free-form
 * configuration entries or the name and avatar of the profile.
 */
#include "user_module.h"

UserModule::UserModule(ServerState& state)
    : EndpointModule(state, {{"user/updateconfig", "uid v"}, {"user/update", "uid v"}}) {}

EndpointModule::Json UserModule::configs(const ServerState& state, const QString& uid) {
    const Json stored = state.value(QStringLiteral("user"), uid, QStringLiteral("configs"));
    // With nothing stored yet the result is an empty object, so it can be merged into directly.
    return stored.is_object() ? stored : Json::object();
}

ServerReply UserModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    const auto v = jsonField(request, "v");
    if (!v || !v->is_object()) return refuse(QStringLiteral("v must be a JSON object"));
    if (path == QLatin1String("user/updateconfig")) {
        Json entries = configs(_state, uid);
        // The merge is one level deep: {"a":1,"b":2} with {"b":3} gives {"a":1,"b":3}. A null is
        // stored, not taken as a removal.
        for (const auto& [key, value] : v->items()) entries[key] = value;
        _state.put(QStringLiteral("user"), uid, QStringLiteral("configs"), entries);
        return ok();
    }
    Json profile = _state.value(QStringLiteral("account"), uid, QStringLiteral("profile"));
    // Unlike the entries, a profile is not created here.
    if (!profile.is_object()) return notFound(QStringLiteral("user"));
    for (const char* key : {"name", "avatar"})
        if (v->contains(key) && (*v)[key].is_string()) profile[key] = (*v)[key];
    _state.put(QStringLiteral("account"), uid, QStringLiteral("profile"), profile);
    return ok();
}
