/*
 * Sends the reimbursement requests: making one, cancelling some, and the upgrade call. Each method
 * builds its own request and picks the parser for its reply.
 */
#include "core/network/api/baoxiao_api.h"

#include <nlohmann/json.hpp>

#include "core/network/api/api_post.h"
#include "core/network/api/api_support.h"
#include "core/network/parser/baoxiao_result.h"
#include "core/network/parser/int_list_parser.h"
#include "core/network/parser/int_value_parser.h"

QCoro::Task<APIResult> BaoxiaoAPI::baoxiao(const QString& userId, qint64 assetId, qint64 time,
                                           const QStringList& images, const nlohmann::ordered_json& amounts,
                                           const QString& remark, const std::optional<QStringList>& tags) {
    CommonRequest request;
    request.path(QStringLiteral("baoxiao"), QStringLiteral("baoxiao"))
        .userId(userId)
        .value(api_support::jsonText(amounts));
    if (!remark.isEmpty()) request.param(QStringLiteral("remark"), remark);
    // "null" here is a four-letter text, so both fields are always sent. Tags tell two cases
    // apart: no list gives "null", an empty list gives "[]". Images do not, since an empty list
    // also gives "null".
    request.param(QStringLiteral("tags"), tags ? api_support::idListText(*tags) : QStringLiteral("null"))
        .param(QStringLiteral("images"), images.isEmpty() ? QStringLiteral("null") : api_support::idListText(images));
    if (assetId > 0) request.dataId(assetId);
    request.param(QStringLiteral("bxtime"), time);
    return api_support::postWith<BaoxiaoResultParser>(request);
}

QCoro::Task<APIResult> BaoxiaoAPI::cancelBaoXiao(const QString& userId, const QString& idsJson) {
    CommonRequest request;
    // The text goes out as it came, without another JSON encoding, so the caller must have
    // serialised the ids already, for example "[12,15]".
    request.path(QStringLiteral("baoxiao"), QStringLiteral("cancelbaoxiao")).userId(userId).value(idsJson);
    return api_support::postWith<IntListParser>(request);
}

QCoro::Task<APIResult> BaoxiaoAPI::upgradeV2(const QString& userId) {
    CommonRequest request;
    request.path(QStringLiteral("baoxiao"), QStringLiteral("upgradev2")).userId(userId);
    return api_support::postWith<IntValueParser>(request);
}
