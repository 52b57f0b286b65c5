#include "server_reply.h"

ServerReply ServerReply::envelope(int ec, const std::optional<QString>& em, const nlohmann::ordered_json& data,
                                  int status) {
    nlohmann::ordered_json json;
    json["ec"] = ec;
    json["em"] = em ? nlohmann::ordered_json(em->toStdString()) : nlohmann::ordered_json(nullptr);
    json["data"] = data;
    ServerReply reply;
    reply.status = status;
    reply.refused = ec != 200 || status >= 400;
    reply.body = QByteArray::fromStdString(json.dump());
    return reply;
}

ServerReply ServerReply::raw(int status, const QByteArray& body, const QByteArray& contentType) {
    ServerReply reply;
    reply.status = status;
    reply.body = body;
    reply.refused = status >= 400;
    reply.contentType = contentType;
    return reply;
}
