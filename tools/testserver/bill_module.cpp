#include "bill_module.h"

#include "json_fields.h"

BillModule::BillModule(ServerState& state) : EndpointModule(state, {{"bill/refund2", "uid did v"}}) {}

ServerReply BillModule::answer(const QString&, const ServerRequest& request) {
    const auto v = jsonField(request, "v");
    if (!v || !v->is_object() || !v->contains("money") || !(*v)["money"].is_number() || !v->contains("time"))
        return refuse(QStringLiteral("v must hold the refund's money and time"));
    Json bill;
    bill["id"] = newId();
    bill["userid"] = uidOf(request).toStdString();
    bill["type"] = 20;
    bill["money"] = (*v)["money"];
    bill["time"] = readJsonId((*v)["time"]).value_or(0);
    bill["assetid"] = v->contains("assetid") ? readJsonId((*v)["assetid"]).value_or(-1) : -1;
    bill["remark"] = JsonFields::text(*v, "remark", QString()).toStdString();
    bill["images"] = v->value("images", Json::array());
    bill["status"] = 1;
    bill["extra"] = Json{{"refundid", intField(request, "did").value_or(-1)}}.dump();
    return ok(listData(Json::array({bill})));
}
