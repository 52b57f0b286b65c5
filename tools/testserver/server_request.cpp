/*
 * Looks up the form fields of a received request and renders the request as JSON. The fields stay
 * a list in order of arrival, so repeated names survive. field() and formJson() agree on the first
 * value, while duplicateFields() tells which names came again.
 */
#include "server_request.h"

#include <QSet>

std::optional<QString> ServerRequest::field(const QString& name) const {
    for (const auto& [key, value] : fields)
        if (key == name) return value;
    return std::nullopt;
}

nlohmann::ordered_json ServerRequest::formJson() const {
    nlohmann::ordered_json form = nlohmann::ordered_json::object();
    for (const auto& [key, value] : fields) {
        const std::string k = key.toStdString();
        // a=1&a=2 gives a the value 1; the later one is skipped.
        if (!form.contains(k)) form[k] = value.toStdString();
    }
    return form;
}

QStringList ServerRequest::duplicateFields() const {
    QSet<QString> seen;
    QStringList repeated;
    for (const auto& [key, value] : fields) {
        // A name sent three times is still listed once, placed by its second appearance.
        if (seen.contains(key) && !repeated.contains(key)) repeated.append(key);
        seen.insert(key);
    }
    return repeated;
}

nlohmann::ordered_json ServerRequest::toJson() const {
    nlohmann::ordered_json json;
    json["seq"] = seq;
    json["method"] = method.toStdString();
    json["path"] = path.toStdString();
    json["query"] = query.toStdString();
    nlohmann::ordered_json headerJson = nlohmann::ordered_json::object();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) headerJson[it.key().toStdString()] = it.value().toStdString();
    json["headers"] = headerJson;
    json["form"] = formJson();
    nlohmann::ordered_json repeated = nlohmann::ordered_json::array();
    for (const QString& name : duplicateFields()) repeated.push_back(name.toStdString());
    json["duplicate_fields"] = repeated;
    // Decoding replaces invalid bytes, because dump() throws on a string that is not valid UTF-8.
    json["body"] = QString::fromUtf8(body).toStdString();
    json["body_size"] = bodySize.value_or(body.size());
    json["signature"] = signature.toStdString();
    json["received_ms"] = receivedMs;
    return json;
}
