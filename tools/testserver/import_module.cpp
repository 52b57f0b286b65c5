#include "import_module.h"

#include <QDateTime>

namespace {

struct ImportPlatformRow {
    int id;
    const char* name;
};

const ImportPlatformRow kImportPlatforms[] = {{1, "CSV file"}, {2, "Excel file"}, {3, "Bank statement"}};

bool isImportPlatform(qint64 id) {
    for (const ImportPlatformRow& row : kImportPlatforms)
        if (row.id == id) return true;
    return false;
}

}  // namespace

ImportModule::ImportModule(ServerState& state)
    : EndpointModule(state, {
                                {"import/submitfile", "uid bookid v pt filename"},
                                {"import/confirmresult", "uid v did"},
                                {"import/packs", "uid"},
                                {"import/deletepack", "uid did"},
                                {"import/platforms", "uid"},
                            }) {}

ServerReply ImportModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    const QString module = QStringLiteral("import");
    if (path == QLatin1String("import/platforms")) {
        Json list = Json::array();
        for (const ImportPlatformRow& row : kImportPlatforms)
            list.push_back({{"id", row.id}, {"name", row.name}, {"icon", "import_" + std::to_string(row.id) + ".png"}});
        return ok(listData(list));
    }
    if (path == QLatin1String("import/packs")) return ok(listData(collection(module, uid, QStringLiteral("packs"))));
    if (path == QLatin1String("import/submitfile")) {
        if (!isImportPlatform(intField(request, "pt").value_or(0)))
            return ServerReply::envelope(8888, QStringLiteral(R"({"code":8001,"msg":"This platform's files cannot be imported"})"));
        Json pack;
        pack["id"] = newId();
        pack["name"] = textField(request, "filename").toStdString();
        pack["time"] = QDateTime::currentSecsSinceEpoch();
        pack["billlist"] = Json::array();
        for (const char* key : {"spend_count", "income_count", "transfer_count", "baoxiao_count", "count"}) pack[key] = 0;
        for (const char* key : {"new_accounts", "new_spend_cates", "new_income_cates", "new_tags"}) pack[key] = Json::array();
        pack["info"] = {{"name", textField(request, "filename").toStdString()}};
        pack["filekey"] = textField(request, "v").toStdString();
        pack["bookid"] = intField(request, "bookid").value_or(-1);
        _state.put(module, uid, QStringLiteral("pending/%1").arg(pack["id"].get<qint64>()), pack);
        return ok(Json{{"pack", pack}});
    }
    const QString packId = textField(request, "did");
    if (path == QLatin1String("import/deletepack")) {
        if (!removeRecord(module, uid, QStringLiteral("packs"), packId)) return notFound(QStringLiteral("pack"));
        return ok();
    }
    // import/confirmresult
    const QString pendingKey = QStringLiteral("pending/") + packId;
    const Json pack = _state.value(module, uid, pendingKey);
    if (pack.is_null()) return notFound(QStringLiteral("pack"));
    const qint64 keep = intField(request, "v").value_or(-1);
    if (keep != 0 && keep != 1) return refuse(QStringLiteral("v must be 1 or 0"));
    _state.remove(module, uid, pendingKey);
    if (keep == 1) upsertRecord(module, uid, QStringLiteral("packs"), pack);
    return ok(Json{{"cates", Json::array()}});
}
