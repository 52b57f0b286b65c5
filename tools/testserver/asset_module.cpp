#include "asset_module.h"

#include "json_fields.h"

#include <QDate>
#include <QDateTime>

namespace {

nlohmann::ordered_json assetTypeList() {
    struct AssetTypeRow {
        const char* group;  // a title row when set
        int type;
        int stype;
        const char* name;
    };
    static const AssetTypeRow kRows[] = {
        {"Cash and bank", 0, 0, nullptr}, {nullptr, 1, 11, "Cash"},          {nullptr, 1, 12, "Bank card"},
        {nullptr, 1, 13, "Online wallet"}, {"Credit", 0, 0, nullptr},        {nullptr, 2, 21, "Credit card"},
        {nullptr, 2, 22, "Credit line"},   {"Prepaid", 0, 0, nullptr},       {nullptr, 3, 31, "Transit card"},
        {nullptr, 3, 32, "Meal card"},     {"Investment", 0, 0, nullptr},    {nullptr, 4, 41, "Stocks"},
        {nullptr, 4, 42, "Funds"},         {nullptr, 4, 46, "Crypto"},       {"Debts and loans", 0, 0, nullptr},
        {nullptr, 5, 51, "Debt"},          {nullptr, 5, 52, "Loan"},
    };
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const AssetTypeRow& row : kRows) {
        if (row.group) {
            list.push_back({{"name", row.group}, {"type", "null"}});
            continue;
        }
        const nlohmann::ordered_json type = {{"icon", "assettype_" + std::to_string(row.stype) + ".png"},
                                             {"name", row.name},
                                             {"type", row.type},
                                             {"stype", row.stype},
                                             {"c", nullptr}};
        list.push_back({{"name", row.name}, {"type", type.dump()}});
    }
    return list;
}

nlohmann::ordered_json assetBankList() {
    static const char* const kBanks[] = {"Industrial and Commercial Bank of China", "China Construction Bank",
                                         "Agricultural Bank of China", "Bank of China", "Bank of Communications",
                                         "China Merchants Bank", "Postal Savings Bank of China", "Other bank"};
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    int index = 0;
    for (const char* name : kBanks)
        list.push_back({{"name", name}, {"icon", "bank_" + std::to_string(++index) + ".png"}, {"c", nullptr}, {"type", ""}});
    return list;
}

// How many records of the collection name the asset.
int assetUseCount(const nlohmann::ordered_json& list, qint64 assetId) {
    int count = 0;
    for (const auto& record : list) {
        for (const char* key : {"assetid", "fromid", "targetid"}) {
            const auto it = record.find(key);
            if (it != record.end() && it->is_number_integer() && it->get<qint64>() == assetId) {
                ++count;
                break;
            }
        }
    }
    return count;
}

}  // namespace

AssetModule::AssetModule(ServerState& state)
    : EndpointModule(state, {
                                {"asset/submit", "uid v"},
                                {"asset/list", "uid status"},
                                {"asset/listloan", "uid t status"},
                                {"asset/delete", "uid did"},
                                {"asset/deletecheck", "uid did"},
                                {"asset/visible", "uid did"},
                                {"asset/reorder", "uid v"},
                                {"asset/banklist", ""},
                                {"asset/typelist", ""},
                                {"asset/finish", "uid did"},
                            }) {}

ServerReply AssetModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    const QString module = QStringLiteral("asset");
    const QString name = QStringLiteral("assets");
    if (path == QLatin1String("asset/banklist")) return ok(listData(assetBankList()));
    if (path == QLatin1String("asset/typelist")) return ok(listData(assetTypeList()));
    if (path == QLatin1String("asset/list") || path == QLatin1String("asset/listloan")) {
        const qint64 status = intField(request, "status").value_or(0);
        const auto type = intField(request, "t");
        Json list = Json::array();
        for (const Json& asset : collection(module, uid, name)) {
            // Read leniently: a record an older server kept unchecked must
            // not end the list.
            if (JsonFields::storedInt(asset, "status", 0) != status) continue;
            if (type && JsonFields::storedInt(asset, "type", 0) != *type && JsonFields::storedInt(asset, "stype", 0) != *type)
                continue;
            list.push_back(asset);
        }
        return ok(listData(list));
    }
    if (path == QLatin1String("asset/submit")) {
        const auto v = jsonField(request, "v");
        if (!v || !v->is_object() || !v->contains("type") || !v->contains("stype"))
            return refuse(QStringLiteral("v must be an asset with its type and sub-type"));
        JsonFields::check(*v, {{"name", "s"}, {"icon", "s"}, {"color", "s"}, {"money", "n"}, {"incount", "i"},
                               {"type", "i"}, {"stype", "i"}, {"createtime", "i"}, {"status", "i"}, {"sort", "i"},
                               {"currency", "s"}, {"remark", "s"}, {"lastpaytime", "i"}},
                          "v");
        if (request.field(QStringLiteral("extra")) && !jsonField(request, "extra"))
            return refuse(QStringLiteral("extra must be JSON"));
        if (request.field(QStringLiteral("diffparams")) && !jsonField(request, "diffparams"))
            return refuse(QStringLiteral("diffparams must be JSON"));
        Json asset = *v;
        if (!asset.contains("money") || !asset["money"].is_number()) asset["money"] = 0;
        if (!asset.contains("createtime") || asset["createtime"].is_null())
            asset["createtime"] = QDateTime::currentSecsSinceEpoch();
        return ok(Json{{"asset", upsertRecord(module, uid, name, asset)}, {"bill", nullptr}});
    }
    if (path == QLatin1String("asset/reorder")) {
        const auto v = jsonField(request, "v");
        if (!v || !v->is_array()) return refuse(QStringLiteral("v must be a list of ids"));
        Json sorted = reordered(collection(module, uid, name), *v);
        for (size_t i = 0; i < sorted.size(); ++i) sorted[i]["sort"] = int(i);
        setCollection(module, uid, name, sorted);
        return ok();
    }

    const QString id = textField(request, "did");
    Json asset = findRecord(module, uid, name, id);
    if (asset.is_null()) return notFound(QStringLiteral("asset"));
    if (path == QLatin1String("asset/delete")) {
        removeRecord(module, uid, name, id);
        return ok();
    }
    if (path == QLatin1String("asset/deletecheck")) {
        const qint64 assetId = id.toLongLong();
        return ok(Json{
            {"installcount", assetUseCount(collection(QStringLiteral("installment"), uid, QStringLiteral("plans")), assetId)},
            {"repeatcount", assetUseCount(collection(QStringLiteral("repeat_task"), uid, QStringLiteral("tasks")), assetId)}});
    }
    if (path == QLatin1String("asset/visible")) {
        // The wanted state; an older client sends none and toggles.
        const auto wanted = intField(request, "status");
        if (wanted && *wanted != 0 && *wanted != 2) return refuse(QStringLiteral("status must be 0 or 2"));
        asset["status"] = wanted ? *wanted : (JsonFields::storedInt(asset, "status", 0) == 2 ? 0 : 2);
    } else {  // asset/finish
        const QString date = textField(request, "v");
        if (!date.isEmpty()) {
            const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
            if (!day.isValid()) return refuse(QStringLiteral("v must be a date yyyy-MM-dd"));
            asset["status"] = 1;
            if (!asset["extra"].is_object()) asset["extra"] = Json::object();
            asset["extra"]["ftime"] = QDateTime(day, QTime(0, 0)).toSecsSinceEpoch();
        } else {
            asset["status"] = 0;
            if (asset["extra"].is_object()) asset["extra"].erase("ftime");
        }
    }
    upsertRecord(module, uid, name, asset);
    return ok();
}
