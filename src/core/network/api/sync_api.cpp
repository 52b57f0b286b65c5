/*
 * Requests one page of changed bills. No sync position is kept here, so the caller must pass the
 * last-change times, page offset and page sign on each call.
 */
#include "core/network/api/sync_api.h"

#include <nlohmann/json.hpp>

#include "core/network/api/api_post.h"
#include "core/network/api/api_support.h"
#include "core/network/parser/sync_result_pull_parser.h"

QCoro::Task<APIResult> SyncApi::pull(const QString& userId, qint64 bookId, const nlohmann::ordered_json& lastTimes,
                                     int pageOffset, const std::optional<QString>& pageSign,
                                     std::shared_ptr<RequestSentNotice> sentNotice) {
    CommonRequest request;
    request.path(QStringLiteral("syncv2"), QStringLiteral("pull"))
        .userId(userId)
        .bookId(bookId)
        .param(QStringLiteral("lasttimes"), api_support::jsonText(lastTimes))
        .param(QStringLiteral("pageoffset"), pageOffset)
        .param(QStringLiteral("pagesign"), pageSign);
    // Set before posting, so that it is in place when the request goes out. It may be null.
    request.sentNotice = std::move(sentNotice);
    return api_support::postWith<SyncResultPullParser>(request);
}
