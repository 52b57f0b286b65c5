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
    // Whether the request was refused (an envelope whose "ec" is not 200, an
    // HTTP status of 400 or more): the server then stores none of its
    // changes, unless keepChanges says they must stay (a counted try).
    bool refused = false;
    bool keepChanges = false;

    // The reply envelope {"ec", "em", "data"}; a none "em" is written as null.
    static ServerReply envelope(int ec, const std::optional<QString>& em,
                                const nlohmann::ordered_json& data = nullptr, int status = 200);
    static ServerReply raw(int status, const QByteArray& body,
                           const QByteArray& contentType = QByteArrayLiteral("text/plain; charset=utf-8"));
};
