#include "saving_module.h"

#include "json_fields.h"

#include <QDateTime>

SavingModule::SavingModule(ServerState& state)
    : EndpointModule(state, {
                                {"saving/deposit", "uid did amount time"},
                                {"saving/list", "uid"},
                                {"saving/reorder", "uid v"},
                                {"saving/canceldeposit", "uid"},
                                {"saving/delete", "uid did deleteBills"},
                                {"saving/submit", "uid mode name rule"},
                            }) {}

ServerReply SavingModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    const QString module = QStringLiteral("saving");
    const QString name = QStringLiteral("plans");
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (path == QLatin1String("saving/list")) return ok(listData(collection(module, uid, name)));
    if (path == QLatin1String("saving/reorder")) {
        const auto v = jsonField(request, "v");
        if (!v || !v->is_array()) return refuse(QStringLiteral("v must be a list of ids"));
        Json sorted = reordered(collection(module, uid, name), *v, "planid");
        for (size_t i = 0; i < sorted.size(); ++i) sorted[i]["sort"] = int(i);
        setCollection(module, uid, name, sorted);
        return ok();
    }
    if (path == QLatin1String("saving/submit")) {
        const auto rule = jsonField(request, "rule");
        if (!rule || !rule->is_object()) return refuse(QStringLiteral("rule must be a JSON object"));
        const QString id = textField(request, "did");
        Json plan = id.isEmpty() ? Json() : findRecord(module, uid, name, id, "planid");
        if (!id.isEmpty() && plan.is_null()) return notFound(QStringLiteral("saving plan"));
        if (plan.is_null()) {
            plan["createtime"] = now;
            plan["status"] = 1;
            plan["transactions"] = Json::array();
        }
        plan["mode"] = textField(request, "mode").toStdString();
        plan["name"] = textField(request, "name").toStdString();
        plan["rule"] = *rule;
        for (const char* key : {"currency", "remark", "icon", "color"}) {
            const auto value = request.field(QString::fromLatin1(key));
            plan[key] = value ? Json(value->toStdString()) : Json();
        }
        plan["updatetime"] = now;
        return ok(upsertRecord(module, uid, name, plan, "planid", true));
    }
    if (path == QLatin1String("saving/canceldeposit")) {
        const std::string id = textField(request, "did").toStdString();
        Json plans = collection(module, uid, name);
        for (Json& plan : plans) {
            Json kept = Json::array();
            if (!plan.is_object() || !plan["transactions"].is_array()) continue;
            for (const Json& deposit : plan["transactions"])
                if (JsonFields::storedText(deposit, "transid") != id) kept.push_back(deposit);
            if (kept.size() != plan["transactions"].size()) {
                plan["transactions"] = kept;
                setCollection(module, uid, name, plans);
                return ok();
            }
        }
        return notFound(QStringLiteral("deposit"));
    }
    const QString planId = textField(request, "did");
    Json plan = findRecord(module, uid, name, planId, "planid");
    if (plan.is_null()) return notFound(QStringLiteral("saving plan"));
    if (path == QLatin1String("saving/delete")) {
        const qint64 deleteBills = intField(request, "deleteBills").value_or(-1);
        if (deleteBills != 0 && deleteBills != 1) return refuse(QStringLiteral("deleteBills must be 1 or 0"));
        removeRecord(module, uid, name, planId, "planid");
        return ok(Json{{"v", 1}});
    }
    // saving/deposit
    bool isNumber = false;
    const double amount = textField(request, "amount").toDouble(&isNumber);
    if (!isNumber) return refuse(QStringLiteral("amount must be a number"));
    if (request.field(QStringLiteral("billInfo")) && !jsonField(request, "billInfo"))
        return refuse(QStringLiteral("billInfo must be JSON"));
    Json deposit;
    deposit["transid"] = std::to_string(newId());
    deposit["planid"] = planId.toStdString();
    deposit["userid"] = uid.toStdString();
    deposit["amount"] = amount;
    deposit["time"] = intField(request, "time").value_or(now);
    deposit["remark"] = request.field(QStringLiteral("remark")) ? Json(textField(request, "remark").toStdString()) : Json();
    deposit["billid"] = nullptr;
    plan["transactions"].push_back(deposit);
    upsertRecord(module, uid, name, plan, "planid", true);
    return ok(Json{{"transaction", deposit}, {"bill", nullptr}});
}
