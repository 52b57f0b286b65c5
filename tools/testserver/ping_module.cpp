/*
 * Answers its one path with code 200 and the request's own form fields.
 */
#include "ping_module.h"

QStringList PingModule::paths() const { return {QStringLiteral("common/ping")}; }

ServerReply PingModule::handle(const ServerRequest& request) {
    nlohmann::ordered_json data;
    data["fields"] = request.formJson();
    return ServerReply::envelope(200, QString(), data);
}
