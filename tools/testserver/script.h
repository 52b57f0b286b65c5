#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// A scripted behaviour for one path, given to POST /__control/script as
//   {"path": "common/ping",            required
//    "delay_ms": 500,                  optional: wait before answering
//    one of:
//      "ec": 500, "em": "...", "data": {...}   answer this envelope ("em"
//                                              and "data" optional: null)
//      "raw_body": "{broken"                   answer HTTP 200 with this body
//      "http_status": 502                      answer this status
//      "drop": true                            close the connection unanswered
//    "times": 2}                       optional: apply twice, then forget it;
//                                      without it the script stays
// With only "delay_ms" the request is answered as usual after the delay.
// Qt's HTTP client sends a request once more when its connection is dropped
// before an answer, so a drop with "times": 1 only shows as a second
// recorded request; leave "times" out (or give 2) to make the client fail.
struct Script {
    enum class Kind { Pass, Envelope, RawBody, HttpStatus, Drop };

    QString path;
    qint64 delayMs = 0;
    Kind kind = Kind::Pass;
    int ec = 0;
    std::optional<QString> em;
    nlohmann::ordered_json data;
    QByteArray rawBody;
    int httpStatus = 0;
    // None: for good.
    std::optional<int> times;

    // None, with the reason in `error`, for a malformed script.
    static std::optional<Script> fromJson(const nlohmann::ordered_json& json, QString* error);
};
