#include "core/network/api/sync_api.h"

#include <memory>

#include "core/network/common_request.h"
#include "core/network/parser/sync_result_parser.h"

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
