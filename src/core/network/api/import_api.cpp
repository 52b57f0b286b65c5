/*
 * Posts the requests of a file import: submit names an uploaded file by its key, confirmResult and
 * deletePack act on a pack by its id, and the other two read lists. A private helper sets the path
 * and the user id for all of them. The first two pass their own timeout to postWith, the others
 * take its default.
 */
#include "core/network/api/import_api.h"

#include "bean/import_pack.h"
#include "bean/import_platform.h"
#include "core/network/api/api_post.h"
#include "core/network/parser/empty_parser.h"
#include "core/network/parser/import_result.h"

namespace {

CommonRequest importRequest(const char* action, const QString& userId) {
    CommonRequest request;
    request.path(QStringLiteral("import"), QString::fromLatin1(action)).userId(userId);
    return request;
}

}  // namespace

QCoro::Task<APIResult> ImportAPI::submit(const QString& userId, qint64 bookId, const QString& fileKey,
                                         const QString& fileName, qint64 platformId, qint64 assetId,
                                         InnerMessageCallback onImportFailed) {
    CommonRequest request = importRequest("submitfile", userId);
    request.bookId(bookId)
        .value(fileKey)
        .param(QStringLiteral("pt"), platformId)
        .param(QStringLiteral("filename"), fileName);
    // For 0 or below the parameter is left out altogether, while bookId above is passed on even
    // when it is -1.
    if (assetId > 0) request.param(QStringLiteral("assetid"), assetId);
    // Must be set before postWith posts the request. The callback is moved into the handler, so
    // onImportFailed must not be used after this line.
    request.errorHandler = ApiRequestHelper::buildOnRequestErrorWithExtraMsg(kImportFailedCode, std::move(onImportFailed));
    return api_support::postWith<ImportPackParser>(request, kImportTimeOutInSec);
}

QCoro::Task<APIResult> ImportAPI::confirmResult(const QString& userId, qint64 packId, bool confirm) {
    CommonRequest request = importRequest("confirmresult", userId);
    request.value(confirm ? 1 : 0).dataId(packId);
    return api_support::postWith<ImportResultParser>(request, kImportTimeOutInSec);
}

QCoro::Task<APIResult> ImportAPI::packs(const QString& userId) {
    CommonRequest request = importRequest("packs", userId);
    return api_support::postWith<ImportPackListParser>(request);
}

QCoro::Task<APIResult> ImportAPI::deletePack(const QString& userId, qint64 packId) {
    CommonRequest request = importRequest("deletepack", userId);
    request.dataId(packId);
    return api_support::postWith<EmptyParser>(request);
}

QCoro::Task<APIResult> ImportAPI::platforms(const QString& userId) {
    CommonRequest request = importRequest("platforms", userId);
    return api_support::postWith<ImportPlatformListParser>(request);
}
