/*
 * Builds handlers that open the message of an "ec" 8888 reply as JSON and give its "msg" to a
 * matching callback. The one-pair form wraps its pair in a list and shares the same path.
 */
#include "core/network/api_request_helper.h"

#include <nlohmann/json.hpp>

#include "utils/logger.h"

RequestErrorHandler ApiRequestHelper::buildOnRequestErrorMultiple(
    const QList<Pair<std::optional<int>, InnerMessageCallback>>& pairs) {
    return [pairs](std::optional<int> ec, std::optional<QString> em) -> std::optional<bool> {
        // An absent code also compares unequal to 8888, so it is declined as well.
        if (ec != 8888) return false;
        std::optional<int> code;
        std::optional<QString> msg;
        try {
            const auto inner = nlohmann::ordered_json::parse(em.value_or(QString()).toStdString());
            if (!inner.is_object()) throw std::runtime_error("the inner error is not an object");
            code = inner.at("code").get<int>();
            msg = QString::fromStdString(inner.at("msg").get<std::string>());
        } catch (const std::exception& e) {
            logger::loge(QStringLiteral("buildOnRequestErrorMultiple: unreadable inner error: ") +
                         QString::fromUtf8(e.what()));
            msg.reset();
        }
        for (const auto& pair : pairs) {
            // When the read fails before code is set, code is empty and equals a pair without a
            // code; the test on msg keeps such a reply from being taken.
            if (pair.first == code && msg.has_value()) {
                if (pair.second) pair.second(msg);
                return true;
            }
        }
        return false;
    };
}

RequestErrorHandler ApiRequestHelper::buildOnRequestErrorWithExtraMsg(std::optional<int> code,
                                                                      InnerMessageCallback onMsg) {
    return buildOnRequestErrorMultiple({Pair<std::optional<int>, InnerMessageCallback>(code, std::move(onMsg))});
}
