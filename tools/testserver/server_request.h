#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

// One request as the server received it.
struct ServerRequest {
    // 1 for the first request since the start or the last reset.
    qint64 seq = 0;
    QString method;
    // The URL path without its leading "/", e.g. "common/ping".
    QString path;
    // The URL query as it came, without "?".
    QString query;
    // Header names in lower case; repeated headers joined by ", ".
    QMap<QString, QString> headers;
    // The form fields (of the body for a form post, else of the URL query),
    // decoded, in the order they came.
    std::vector<std::pair<QString, QString>> fields;
    QByteArray body;
    // The size of the body as it came (the recorded uploads keep no body).
    std::optional<qint64> bodySize;
    // "ok", or why the signature was not accepted.
    QString signature;
    qint64 receivedMs = 0;
    // The client's address, as the connection came from it.
    QString clientAddress;

    QString header(const QString& name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QString& name) const { return headers.contains(name.toLower()); }
    // The first value of the field, none when it was not sent.
    std::optional<QString> field(const QString& name) const;
    // The fields as an object; the first value of a repeated name wins.
    nlohmann::ordered_json formJson() const;
    // Field names sent more than once.
    QStringList duplicateFields() const;
    // What /__control/requests lists.
    nlohmann::ordered_json toJson() const;
};
