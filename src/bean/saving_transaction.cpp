/*
 * Converts a deposit between its JSON map and the bean under the same seven keys, so a map written
 * here can be read back.
 */
#include "bean/saving_transaction.h"

#include "bean/bill_extra.h"
#include "bean/json_utils.h"

using namespace json_utils;

std::optional<SavingTransaction> SavingTransaction::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "transaction");
    SavingTransaction t;
    t.transid = optText(map, "transid");
    t.planid = requireText(map, "planid");
    t.userid = requireText(map, "userid");
    // The fallback of 0 lets a deposit without a usable amount still be read, unlike the required
    // fields around it.
    t.amount = BillExtra::parseAsDouble(member(map, "amount"), 0);
    t.time = requireInt(map, "time");
    t.remark = optText(map, "remark");
    t.billid = optInt(map, "billid");
    return t;
}

Json SavingTransaction::toJson() const {
    Json j = Json::object();
    j["transid"] = nullable(transid);
    j["planid"] = fromQString(planid);
    j["userid"] = fromQString(userid);
    j["amount"] = amount;
    j["time"] = time;
    j["remark"] = nullable(remark);
    j["billid"] = nullable(billid);
    return j;
}
