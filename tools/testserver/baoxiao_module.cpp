#include "baoxiao_module.h"

#include "json_fields.h"

BaoxiaoModule::BaoxiaoModule(ServerState& state)
    : EndpointModule(state, {
                                {"baoxiao/baoxiao", "uid v bxtime"},
                                {"baoxiao/cancelbaoxiao", "uid v"},
                                {"baoxiao/upgradev2", "uid"},
                            }) {}

ServerReply BaoxiaoModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    if (path == QLatin1String("baoxiao/upgradev2")) return ok(Json{{"v", 1}});
    const auto v = jsonField(request, "v");
    if (path == QLatin1String("baoxiao/cancelbaoxiao")) {
        if (!v || !v->is_array()) return refuse(QStringLiteral("v must be a list of bill ids"));
        Json ids = Json::array();
        for (const Json& id : *v)
            if (const auto value = readJsonId(id)) ids.push_back(*value);
        return ok(listData(ids));
    }
    if (!v || !v->is_object() || v->empty()) return refuse(QStringLiteral("v must map the reimbursed bills"));
    double total = 0;
    for (const auto& [billId, amount] : v->items()) {
        if (!amount.is_object()) return refuse(QStringLiteral("each bill needs {\"money\"} or {\"curr\"}"));
        if (amount.contains("money") && amount["money"].is_number()) total += amount["money"].get<double>();
        else if (amount.contains("curr") && amount["curr"].is_object())
            total += JsonFields::number(amount["curr"], "targetValue")
                         .value_or(JsonFields::number(amount["curr"], "srcValue").value_or(0.0));
        else return refuse(QStringLiteral("each bill needs {\"money\"} or {\"curr\"}"));
    }
    const qint64 assetId = intField(request, "did").value_or(-1);
    Json bill;
    bill["id"] = newId();
    bill["userid"] = uid.toStdString();
    bill["type"] = 21;
    bill["money"] = total;
    bill["time"] = intField(request, "bxtime").value_or(0);
    bill["assetid"] = assetId;
    bill["remark"] = textField(request, "remark").toStdString();
    bill["images"] = jsonField(request, "images").value_or(Json::array());
    bill["status"] = 1;
    const Json asset = assetId > 0 ? findRecord(QStringLiteral("asset"), uid, QStringLiteral("assets"), QString::number(assetId))
                                   : Json();
    return ok(Json{{"asset", asset}, {"bills", Json::array({bill})}});
}
