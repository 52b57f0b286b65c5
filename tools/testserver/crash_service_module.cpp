/*
 * Takes crash reports by POST and answers with its own small JSON status bodies and real HTTP
 * codes instead of the API's envelope. The handler checks the method, version, token, install id,
 * content type and body in that order, and the first failure decides the answer. Accepted logs of
 * all installs go into one shared list in the server state.
 */
#include "crash_service_module.h"

#include <QUrlQuery>

#include "json_fields.h"
#include "server_state.h"

namespace {

// Builds the service's reply; an empty message leaves the "message" key out, as in the success
// answer.
ServerReply crashServiceAnswer(int status, const char* state, const QString& message = QString()) {
    nlohmann::ordered_json body = {{"status", state}};
    if (!message.isEmpty()) body["message"] = message.toStdString();
    return ServerReply::raw(status, QByteArray::fromStdString(body.dump()),
                            QByteArrayLiteral("application/json; charset=utf-8"));
}

}  // namespace

CrashServiceModule::CrashServiceModule(ServerState& state, QString appSecret)
    : _state(state), _appSecret(std::move(appSecret)) {}

QStringList CrashServiceModule::paths() const { return {QStringLiteral("logs")}; }

ServerReply CrashServiceModule::handle(const ServerRequest& request) {
    if (request.method != QLatin1String("POST")) return crashServiceAnswer(405, "Failure", QStringLiteral("POST expected"));
    if (QUrlQuery(request.query).queryItemValue(QStringLiteral("Api-Version")) != QLatin1String("1.0.0"))
        return crashServiceAnswer(400, "Failure", QStringLiteral("Api-Version 1.0.0 expected"));
    // A missing header is refused like a wrong one as long as the configured token is not empty.
    if (request.header(QStringLiteral("app-secret")) != _appSecret)
        return crashServiceAnswer(401, "Failure", QStringLiteral("Unknown app-secret"));
    const QString installId = request.header(QStringLiteral("install-id"));
    if (installId.isEmpty()) return crashServiceAnswer(400, "Failure", QStringLiteral("install-id missing"));
    // A prefix test, so that a charset after the media type is still accepted.
    if (!request.header(QStringLiteral("Content-Type")).startsWith(QLatin1String("application/json")))
        return crashServiceAnswer(400, "Failure", QStringLiteral("JSON expected"));
    const auto parsed = JsonFields::parse(request.body.toStdString());
    if (!parsed) return crashServiceAnswer(400, "Failure", QStringLiteral("JSON of at most 256 levels expected"));
    const nlohmann::ordered_json& body = *parsed;
    // The order matters: body is const, and looking up a missing key in a const JSON object is
    // undefined, so contains must come first.
    if (!body.is_object() || !body.contains("logs") || !body["logs"].is_array() || body["logs"].empty())
        return crashServiceAnswer(400, "Failure", QStringLiteral("{\"logs\": [...]} expected"));
    // Each log is checked before the first is stored, so a report is kept whole or not at all. The
    // id may be of any JSON type, while the type must be text.
    for (const auto& log : body["logs"])
        if (!log.is_object() || !log.contains("type") || !log["type"].is_string() || !log.contains("id"))
            return crashServiceAnswer(400, "Failure", QStringLiteral("every log needs a type and an id"));

    nlohmann::ordered_json kept = _state.value(QStringLiteral("crash"), QString(), QStringLiteral("logs"),
                                               nlohmann::ordered_json::array());
    // Trimming follows the whole report: 199 kept logs and a report of three make 202, and the two
    // oldest go.
    for (const auto& log : body["logs"]) kept.push_back({{"installId", installId.toStdString()}, {"log", log}});
    while (kept.size() > size_t(kKeptLogs)) kept.erase(kept.begin());
    _state.put(QStringLiteral("crash"), QString(), QStringLiteral("logs"), kept);
    return crashServiceAnswer(200, "Success");
}
