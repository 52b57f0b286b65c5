/*
 * Serves one JSON document to GET requests, outside the signed API. The document is read from the
 * server state on each request, so one stored through setDocument is served from the next fetch
 * on, without a restart.
 */
#include "config_kit_module.h"

#include "server_state.h"

ConfigKitModule::ConfigKitModule(ServerState& state) : _state(state) {}

QStringList ConfigKitModule::paths() const { return {QStringLiteral("zt.json")}; }

// The interval is in milliseconds: 86400000 is 24 hours. Both windows are null, not left out.
nlohmann::ordered_json ConfigKitModule::defaultDocument() {
    return {{"upkitInterval", kDefaultInterval}, {"windows", {{"notice", nullptr}, {"version", nullptr}}}};
}

void ConfigKitModule::setDocument(ServerState& state, const nlohmann::ordered_json& document) {
    state.put(QStringLiteral("configkit"), QString(), QStringLiteral("document"), document);
}

ServerReply ConfigKitModule::handle(const ServerRequest& request) {
    // The refusal is a bare 405 with plain text, not the API's envelope.
    if (request.method != QLatin1String("GET")) return ServerReply::raw(405, QByteArrayLiteral("GET expected"));
    const nlohmann::ordered_json document =
        _state.value(QStringLiteral("configkit"), QString(), QStringLiteral("document"), defaultDocument());
    return ServerReply::raw(200, QByteArray::fromStdString(document.dump()),
                            QByteArrayLiteral("application/json; charset=utf-8"));
}
