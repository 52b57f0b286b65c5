#include "installment_module.h"

#include <QDateTime>

InstallmentModule::InstallmentModule(ServerState& state)
    : EndpointModule(state, {
                                {"installment/list", "uid flts"},
                                {"installment/delete", "uid did"},
                                {"installment/config", "uid did v"},
                                {"installment/prepay", "uid v"},
                                {"installment/submit", "uid v"},
                            }) {}

ServerReply InstallmentModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    const QString module = QStringLiteral("installment");
    const QString name = QStringLiteral("plans");
    auto submitted = [](const Json& plan) { return Json{{"install", plan}, {"bills", Json::array()}}; };
    if (path == QLatin1String("installment/list")) {
        const auto filters = jsonField(request, "flts");
        if (!filters || !filters->is_object() || !(*filters)["sort"].is_string())
            return refuse(QStringLiteral("flts must hold the sort"));
        return ok(listData(collection(module, uid, name)));
    }
    if (path == QLatin1String("installment/delete")) {
        if (!removeRecord(module, uid, name, textField(request, "did"))) return notFound(QStringLiteral("installment"));
        return ok();
    }
    const auto v = jsonField(request, "v");
    if (!v || !v->is_object()) return refuse(QStringLiteral("v must be a JSON object"));
    if (path == QLatin1String("installment/submit")) {
        Json plan = *v;
        if (!plan.contains("status") || !plan["status"].is_number_integer()) plan["status"] = 0;
        if (!plan.contains("createtime") || plan["createtime"].is_null()) plan["createtime"] = QDateTime::currentSecsSinceEpoch();
        plan["updatetime"] = QDateTime::currentSecsSinceEpoch();
        return ok(submitted(upsertRecord(module, uid, name, plan)));
    }
    const QString id = path == QLatin1String("installment/config")
                           ? textField(request, "did")
                           : QString::number(v->contains("id") ? readJsonId((*v)["id"]).value_or(0) : 0);
    Json plan = findRecord(module, uid, name, id);
    if (plan.is_null()) return notFound(QStringLiteral("installment"));
    if (path == QLatin1String("installment/config")) {
        for (const char* key : {"incount", "feeincount"}) {
            if (!v->contains(key)) continue;
            const Json& flag = (*v)[key];
            if (!flag.is_number_integer() || (flag.get<int>() != 0 && flag.get<int>() != 1))
                return refuse(QStringLiteral("%1 must be 1 or 0").arg(QLatin1String(key)));
            plan[key] = flag;
        }
    } else {
        plan["prepay"] = *v;
    }
    plan["updatetime"] = QDateTime::currentSecsSinceEpoch();
    return ok(submitted(upsertRecord(module, uid, name, plan)));
}
