/*
 * Sends the asset-line requests, each of them for one user. assetLineRequest sets the path and the
 * user id, the method adds a JSON list where it needs one, and postWith posts the result with the
 * matching parser.
 */
#include "core/network/api/asset_line_api.h"

#include <nlohmann/json.hpp>

#include "bean/asset_snapshot.h"
#include "core/network/api/api_post.h"
#include "core/network/api/api_support.h"
#include "core/network/parser/empty_parser.h"
#include "core/network/parser/int_value_parser.h"

namespace {

CommonRequest assetLineRequest(const char* action, const QString& userId) {
    CommonRequest request;
    request.path(QStringLiteral("assetline"), QString::fromLatin1(action)).userId(userId);
    return request;
}

}  // namespace

QCoro::Task<APIResult> AssetLineAPI::list(const QString& userId) {
    CommonRequest request = assetLineRequest("list", userId);
    return api_support::postWith<AssetLineListParser>(request);
}

QCoro::Task<APIResult> AssetLineAPI::init(const QString& userId) {
    CommonRequest request = assetLineRequest("init", userId);
    return api_support::postWith<IntValueParser>(request);
}

QCoro::Task<APIResult> AssetLineAPI::submit(const QString& userId, const QList<AssetSnapshot>& snapshots) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // Each snapshot becomes an object in one array, in list order; an empty list is still posted,
    // as "[]".
    for (const AssetSnapshot& snapshot : snapshots) list.push_back(snapshot.toJson());
    CommonRequest request = assetLineRequest("submit", userId);
    request.value(api_support::jsonText(list));
    return api_support::postWith<AssetLineListParser>(request);
}

QCoro::Task<APIResult> AssetLineAPI::reset(const QString& userId, const QStringList& snapshotIds) {
    CommonRequest request = assetLineRequest("reset", userId);
    // Snapshot ids are texts, so the QStringList overload applies and they are sent quoted, unlike
    // the numeric asset ids.
    request.value(api_support::idListText(snapshotIds));
    return api_support::postWith<EmptyParser>(request);
}
