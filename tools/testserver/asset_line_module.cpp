#include "asset_line_module.h"

#include <QDateTime>

AssetLineModule::AssetLineModule(ServerState& state)
    : EndpointModule(state, {
                                {"assetline/list", "uid"},
                                {"assetline/init", "uid"},
                                {"assetline/submit", "uid v"},
                                {"assetline/reset", "uid v"},
                            }) {}

ServerReply AssetLineModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    const QString module = QStringLiteral("assetline");
    const QString name = QStringLiteral("snapshots");
    if (path == QLatin1String("assetline/list")) return ok(listData(collection(module, uid, name)));
    if (path == QLatin1String("assetline/init")) {
        Json start = _state.value(module, uid, QStringLiteral("start"));
        if (!start.is_number_integer()) {
            start = QDateTime::currentSecsSinceEpoch();
            _state.put(module, uid, QStringLiteral("start"), start);
        }
        return ok(Json{{"v", start}});
    }
    const auto v = jsonField(request, "v");
    if (!v || !v->is_array()) return refuse(QStringLiteral("v must be a list"));
    if (path == QLatin1String("assetline/reset")) {
        for (const Json& id : *v)
            if (id.is_string()) removeRecord(module, uid, name, QString::fromStdString(id.get<std::string>()), "dataid");
        return ok();
    }
    Json saved = Json::array();
    for (const Json& snapshot : *v) {
        if (!snapshot.is_object() || !snapshot.contains("dataid") || !snapshot["dataid"].is_string())
            return refuse(QStringLiteral("a snapshot needs its dataid"));
        saved.push_back(upsertRecord(module, uid, name, snapshot, "dataid", true));
    }
    return ok(listData(saved));
}
