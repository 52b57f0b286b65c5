/*
 * Both calls build a POST in the same way: the given object travels as JSON text in the "v" field
 * beside the user id, and an EmptyParser is set because nothing in the reply's data is read.
 */
#include "core/network/api/user_api.h"

#include <nlohmann/json.hpp>

#include "core/network/api/api_support.h"
#include "core/network/common_request.h"
#include "core/network/parser/empty_parser.h"

QCoro::Task<APIResult> UserAPI::updateConfig(const QString& userId, const nlohmann::ordered_json& config) {
    CommonRequest request;
    request.path(QStringLiteral("user"), QStringLiteral("updateconfig")).userId(userId).value(api_support::jsonText(config));
    request.parser = std::make_shared<EmptyParser>();
    return request.post();
}

QCoro::Task<APIResult> UserAPI::updateInfo(const QString& userId, const nlohmann::ordered_json& profile) {
    CommonRequest request;
    request.path(QStringLiteral("user"), QStringLiteral("update")).userId(userId).value(api_support::jsonText(profile));
    request.parser = std::make_shared<EmptyParser>();
    return request.post();
}
