/*
 * Keeps a user's asset snapshots and the moment their recording starts. Requests come through
 * answer, which serves the list and the start time first; the two remaining paths both take a list
 * in "v". A reset removes by snapshot id, while a submission passes each snapshot through the
 * storable test and a lookup of its asset before storing it, dropping the failures without
 * refusing the rest.
 */
#include "asset_line_module.h"

#include <QDate>
#include <QDateTime>

namespace {

// A snapshot the client can read back, whose id names its asset and the
// last day of a month.
bool assetLineStorable(const nlohmann::ordered_json& snapshot) {
    if (!snapshot.is_object()) return false;
    // A missing field reads as null, so the type tests below reject it without a separate check.
    const auto field = [&snapshot](const char* key) {
        const auto it = snapshot.find(key);
        return it == snapshot.end() ? nlohmann::ordered_json() : *it;
    };
    const auto dataId = field("dataid");
    const auto assetId = field("assetid");
    if (!dataId.is_string() || !assetId.is_number_integer() || !field("time").is_number_integer() ||
        !field("value").is_number())
        return false;
    const QString id = QString::fromStdString(dataId.get<std::string>());
    const QString prefix = QString::number(assetId.get<qint64>());
    // For asset 12, "1220240229" passes: ten characters, the id, then 29 February 2024, the last
    // day of that month. "1220240228" fails the day test, and the length test keeps asset 1 from
    // claiming either.
    if (id.size() != prefix.size() + 8 || !id.startsWith(prefix)) return false;
    const QDate day = QDate::fromString(id.mid(prefix.size()), QStringLiteral("yyyyMMdd"));
    return day.isValid() && day.day() == day.daysInMonth();
}

}  // namespace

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
        // Only the first call stores the time; later ones return that stored value, so the start
        // does not drift.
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
    // Only month-end snapshots of the user's own assets are kept: the id is
    // the asset id followed by the yyyyMMdd of a month's last day.
    Json saved = Json::array();
    for (const Json& snapshot : *v) {
        if (!assetLineStorable(snapshot)) continue;
        const qint64 assetId = snapshot["assetid"].get<qint64>();
        if (findRecord(QStringLiteral("asset"), uid, QStringLiteral("assets"), QString::number(assetId)).is_null())
            continue;
        // The answer holds only what was stored, so it may be shorter than the submitted list.
        saved.push_back(upsertRecord(module, uid, name, snapshot, "dataid", true));
    }
    return ok(listData(saved));
}
