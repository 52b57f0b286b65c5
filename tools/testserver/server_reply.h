#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// One answer to write back.
struct ServerReply {
    int status = 200;
    QByteArray contentType = QByteArrayLiteral("application/json; charset=utf-8");
    QByteArray body;

    // The reply envelope {"ec", "em", "data"}; a none "em" is written as null.
    static ServerReply envelope(int ec, const std::optional<QString>& em,
                                const nlohmann::ordered_json& data = nullptr, int status = 200);
    static ServerReply raw(int status, const QByteArray& body,
                           const QByteArray& contentType = QByteArrayLiteral("text/plain; charset=utf-8"));
};
