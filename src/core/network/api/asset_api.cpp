/*
 * Builds one form request per call for the asset endpoints and posts it with the parser that fits
 * the reply. Each method starts from assetRequest, adds its own fields and hands the request to
 * postWith, which sets the parser just before posting. Lists and objects travel as JSON text
 * inside a single field. No state is kept between calls.
 */
#include "core/network/api/asset_api.h"

#include <nlohmann/json.hpp>

#include "bean/asset.h"
#include "bean/asset_delete_check.h"
#include "bean/asset_diff_params.h"
#include "bean/asset_type_wrapper.h"
#include "bean/bank.h"
#include "core/network/api/api_post.h"
#include "core/network/api/api_support.h"
#include "core/network/parser/empty_parser.h"
#include "core/network/parser/submit_asset_wrapper.h"
#include "utils/date_utils.h"

namespace {

// Sets only the path and leaves the user id out, because bankList and typeList send none; a new
// method that acts for a user has to add it itself.
CommonRequest assetRequest(const char* action) {
    CommonRequest request;
    request.path(QStringLiteral("asset"), QString::fromLatin1(action));
    return request;
}

}  // namespace

QCoro::Task<APIResult> AssetAPI::submit(const QString& userId, const Asset& asset,
                                        const std::optional<nlohmann::ordered_json>& extra,
                                        const std::optional<AssetDiffParams>& diffParams) {
    CommonRequest request = assetRequest("submit");
    request.userId(userId).value(api_support::jsonText(asset.toJson()));
    // A missing value, a non-object such as an array, and an empty object are all left out, so the
    // field is present only when it holds at least one entry.
    if (extra && extra->is_object() && !extra->empty())
        request.param(QStringLiteral("extra"), api_support::jsonText(*extra));
    if (diffParams) request.param(QStringLiteral("diffparams"), api_support::jsonText(diffParams->toJson()));
    return api_support::postWith<SubmitAssetParser>(request);
}

QCoro::Task<APIResult> AssetAPI::list(const QString& userId, int status) {
    CommonRequest request = assetRequest("list");
    request.userId(userId).param(QStringLiteral("status"), status);
    return api_support::postWith<AssetListParser>(request);
}

QCoro::Task<APIResult> AssetAPI::listLoan(const QString& userId, int type, int status) {
    CommonRequest request = assetRequest("listloan");
    request.userId(userId).type(type).param(QStringLiteral("status"), status);
    return api_support::postWith<AssetListParser>(request);
}

QCoro::Task<APIResult> AssetAPI::remove(const QString& userId, qint64 assetId) {
    CommonRequest request = assetRequest("delete");
    request.userId(userId).dataId(assetId);
    return api_support::postWith<EmptyParser>(request);
}

// Only asks; remove does not call it, so a caller that wants the check has to make it before
// deleting.
QCoro::Task<APIResult> AssetAPI::deleteCheck(const QString& userId, qint64 assetId) {
    CommonRequest request = assetRequest("deletecheck");
    request.userId(userId).dataId(assetId);
    return api_support::postWith<AssetDeleteCheckParser>(request);
}

QCoro::Task<APIResult> AssetAPI::visible(const QString& userId, qint64 assetId, int status) {
    CommonRequest request = assetRequest("visible");
    request.userId(userId).dataId(assetId).param(QStringLiteral("status"), status);
    return api_support::postWith<EmptyParser>(request);
}

// The order of the ids is the message: [3,1,2] is sent exactly as given, without sorting or
// dropping duplicates.
QCoro::Task<APIResult> AssetAPI::reorder(const QString& userId, const QList<qint64>& assetIds) {
    CommonRequest request = assetRequest("reorder");
    request.userId(userId).value(api_support::idListText(assetIds));
    return api_support::postWith<EmptyParser>(request);
}

QCoro::Task<APIResult> AssetAPI::bankList() {
    CommonRequest request = assetRequest("banklist");
    return api_support::postWith<BankListParser>(request);
}

QCoro::Task<APIResult> AssetAPI::typeList() {
    CommonRequest request = assetRequest("typelist");
    return api_support::postWith<AssetTypeWrapperListParser>(request);
}

QCoro::Task<APIResult> AssetAPI::finish(const QString& userId, qint64 assetId,
                                        const std::optional<QDateTime>& finishDate) {
    CommonRequest request = assetRequest("finish");
    request.userId(userId).dataId(assetId);
    // The absence of the field is what reopens the debt or loan, so a caller must not leave the
    // date out to mean "today".
    if (finishDate) request.value(date_utils::format2Date(*finishDate));
    return api_support::postWith<EmptyParser>(request);
}
