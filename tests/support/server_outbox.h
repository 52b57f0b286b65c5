#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <nlohmann/json.hpp>

#include "support/test_server.h"

// What zelto-server sent to people (verification codes): through the
// control API of the in-memory server, or from the outbox file beside the
// data file of a --data server.
namespace server_outbox {

// The messages the server sent, oldest first ({"sent_ms", "to", "subject",
// "text"}).
inline nlohmann::ordered_json messages(TestServer& server) {
    const TestServer::Reply reply = server.call("GET", QStringLiteral("__control/outbox"));
    auto json = nlohmann::ordered_json::parse(reply.body.toStdString(), nullptr, false);
    return json.is_array() ? json : nlohmann::ordered_json::array();
}

// The verification code in a message's text; empty when there is none.
inline QString codeIn(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("\\b(\\d{16})\\b"));
    const auto match = digits.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The code of the last message to the account; empty when there is none.
inline QString lastCodeFor(TestServer& server, const QString& account) {
    QString code;
    for (const auto& message : messages(server))
        if (message.value("to", std::string()) == account.toStdString())
            code = codeIn(QString::fromStdString(message.value("text", std::string())));
    return code;
}

// The same from an outbox file.
inline QString lastCodeInFile(const QString& outboxFile, const QString& account) {
    QFile file(outboxFile);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    QString code;
    const QString to = QStringLiteral("] To ") + account + QLatin1Char(':');
    for (const QByteArray& line : file.readAll().split('\n'))
        if (QString::fromUtf8(line).contains(to)) code = codeIn(QString::fromUtf8(line));
    return code;
}

// Sets the in-memory server's clock (ms since the epoch).
inline bool setClock(TestServer& server, qint64 ms) {
    return server
               .call("POST", QStringLiteral("__control/clock"),
                     QByteArray::fromStdString(nlohmann::ordered_json{{"ms", ms}}.dump()))
               .status == 200;
}

}  // namespace server_outbox
