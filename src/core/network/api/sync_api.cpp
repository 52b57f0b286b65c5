#include "core/network/api/sync_api.h"

#include <memory>

#include "core/network/common_request.h"
#include "bean/tag_group.h"
#include "core/network/parser/sync_result_parser.h"
#include "core/network/parser/sync_result_pull_parser.h"

nlohmann::ordered_json SyncApi::pushBody(const QList<Bill>& changes, const QList<Bill>& deletes) {
    nlohmann::ordered_json bills = nlohmann::ordered_json::object();
    if (!changes.isEmpty()) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Bill& bill : changes) list.push_back(bill.toJson());
        bills["changelist"] = list.dump();
    }
    if (!deletes.isEmpty()) {
        nlohmann::ordered_json ids = nlohmann::ordered_json::array();
        for (const Bill& bill : deletes) ids.push_back(bill.id);
        bills["dellist"] = ids;
    }
    nlohmann::ordered_json body;
    body["bills"] = bills;
    return body;
}

QCoro::Task<APIResult> SyncApi::syncAll(const QString& userId, const QList<Bill>& changes, const QList<Bill>& deletes) {
    CommonRequest request;
    request.path(QStringLiteral("bill"), QStringLiteral("syncall"))
        .userId(userId)
        .value(QString::fromStdString(pushBody(changes, deletes).dump()));
    request.parser = std::make_shared<SyncResultParser>();
    co_return co_await request.post();
}

QCoro::Task<APIResult> SyncApi::pull(const QString& userId, qint64 bookId, const nlohmann::ordered_json& lastTimes,
                                     int pageOffset, const std::optional<QString>& pageSign) {
    CommonRequest request;
    request.path(QStringLiteral("syncv2"), QStringLiteral("pull"))
        .userId(userId)
        .bookId(bookId)
        .param(QStringLiteral("lasttimes"), QString::fromStdString(lastTimes.dump()))
        .param(QStringLiteral("pageoffset"), pageOffset)
        .param(QStringLiteral("pagesign"), pageSign);
    request.parser = std::make_shared<SyncResultPullParser>();
    co_return co_await request.post();
}

QCoro::Task<APIResult> SyncApi::listTags(const QString& userId, qint64 lastTime) {
    CommonRequest request;
    request.path(QStringLiteral("tag"), QStringLiteral("list"))
        .userId(userId)
        .param(QStringLiteral("status"), -1)
        .param(QStringLiteral("lasttime"), lastTime);
    request.parser = std::make_shared<TagGroupListParser>();
    request.silent = true;
    co_return co_await request.post();
}
