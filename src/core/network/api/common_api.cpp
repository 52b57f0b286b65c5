/*
 * Requests an upload token for the purpose the caller names. The location is read from
 * ImageHostConfig on each call, with emptyText in place of a null one, and the parser is set
 * before the request is posted.
 */
#include "core/network/api/common_api.h"

#include "core/image_host_config.h"
#include "core/network/api/api_support.h"
#include "core/network/common_request.h"
#include "core/network/parser/string_value_parser.h"

QCoro::Task<APIResult> CommonAPI::getUploadToken(const QString& userId, int purpose) {
    const QString location = ImageHostConfig::getLocationConfig();
    CommonRequest request;
    request.path(QStringLiteral("common"), QStringLiteral("uploadtoken"))
        .userId(userId)
        .param(QStringLiteral("dt"), purpose)
        .param(QStringLiteral("location"), location.isNull() ? api_support::emptyText() : location);
    request.parser = std::make_shared<StringValueParser>();
    return request.post();
}
