/*
 * Sends refunds and the bill push. For a push, syncAll lets pushBody build the JSON body from the
 * two lists, turns it into text for the value field and posts it with the parser for sync results.
 */
#include "core/network/api/bill_api.h"

#include <nlohmann/json.hpp>

#include "bean/bill.h"
#include "core/network/api/api_post.h"
#include "core/network/api/api_support.h"
#include "core/network/parser/bill_list_parser.h"
#include "core/network/parser/sync_result_parser.h"

nlohmann::ordered_json BillAPI::pushBody(const QList<Bill>& changes, const QList<Bill>& deletes) {
    nlohmann::ordered_json bills = nlohmann::ordered_json::object();
    if (!changes.isEmpty()) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Bill& bill : changes) list.push_back(bill.toJson());
        // The list is stored as a JSON text, not as an array, so it is encoded again with the body
        // and its quotes arrive escaped. "dellist" below stays a real array of ids; the two forms
        // must not be made alike.
        bills["changelist"] = list.dump();
    }
    if (!deletes.isEmpty()) {
        nlohmann::ordered_json ids = nlohmann::ordered_json::array();
        for (const Bill& bill : deletes) ids.push_back(bill.id);
        bills["dellist"] = ids;
    }
    nlohmann::ordered_json body;
    // Set even when both lists are empty, which gives {"bills":{}}.
    body["bills"] = bills;
    return body;
}

QCoro::Task<APIResult> BillAPI::refund(const QString& userId, qint64 billId, const nlohmann::ordered_json& refund) {
    CommonRequest request;
    request.path(QStringLiteral("bill"), QStringLiteral("refund2"))
        .userId(userId)
        .dataId(billId)
        .value(api_support::jsonText(refund));
    return api_support::postWith<BillListParser>(request);
}

QCoro::Task<APIResult> BillAPI::syncAll(const QString& userId, const QList<Bill>& changes, const QList<Bill>& deletes) {
    CommonRequest request;
    request.path(QStringLiteral("bill"), QStringLiteral("syncall"))
        .userId(userId)
        .value(api_support::jsonText(pushBody(changes, deletes)));
    return api_support::postWith<SyncResultParser>(request);
}
