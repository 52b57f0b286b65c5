#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "basics/pair.h"

// What a request does with a reply whose "ec" is not 200: called with the
// server's code and message; true means it took the error, and the frame
// shows nothing and runs none of its own rules.
using RequestErrorHandler = std::function<std::optional<bool>(std::optional<int> ec, std::optional<QString> em)>;
// Receives the inner message of an "ec" 8888 reply.
using InnerMessageCallback = std::function<void(std::optional<QString> msg)>;

// Error handlers for the inner codes of "ec" 8888 replies, whose "em" is
// the JSON text of {"code": integer, "msg": text}.
class ApiRequestHelper {
public:
    // At the first pair whose code is the inner code, and when the inner
    // message is present, calls the pair's function (when it has one) with
    // the message and takes the error.
    static RequestErrorHandler buildOnRequestErrorMultiple(
        const QList<Pair<std::optional<int>, InnerMessageCallback>>& pairs);
    static RequestErrorHandler buildOnRequestErrorWithExtraMsg(std::optional<int> code, InnerMessageCallback onMsg);
};
