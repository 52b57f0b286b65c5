#include "category_module.h"

#include "json_fields.h"

#include "default_categories.h"

namespace {

const QString& categoryModuleName() {
    static const QString name = QStringLiteral("category");
    return name;
}

QString categoryBookKey(qint64 book) { return QStringLiteral("book/%1").arg(book); }

// Top-level categories (of the type, when given), each with its "sublist".
nlohmann::ordered_json categoryTree(const nlohmann::ordered_json& flat, std::optional<qint64> type) {
    nlohmann::ordered_json tree = nlohmann::ordered_json::array();
    for (const auto& c : flat) {
        if (c.value("level", 1) != 1) continue;
        if (type && c.value("type", 0) != *type) continue;
        nlohmann::ordered_json top = c;
        top["sublist"] = nlohmann::ordered_json::array();
        for (const auto& sub : flat)
            if (sub.value("level", 1) == 2 && sub.value("parentid", qint64(-1)) == c.value("id", qint64(0)))
                top["sublist"].push_back(sub);
        tree.push_back(top);
    }
    return tree;
}

}  // namespace

CategoryModule::CategoryModule(ServerState& state)
    : EndpointModule(state, {
                                {"category/listv2", ""},
                                {"category/iconlist", ""},
                                {"category/submitv2", "uid v t"},
                                {"category/submitmultiple", "uid v t"},
                                {"category/deletecheckv2", "uid did"},
                                {"category/deletev2", "uid did"},
                                {"category/movesubcate", "uid did parentid"},
                                {"category/changelevel", "uid did"},
                                {"category/reorder2", "uid v"},
                            }) {}

CategoryModule::Json CategoryModule::bookCategories(const QString& uid, qint64 book, const ServerRequest& request) {
    const bool chinese = DefaultCategories::wantsChinese(request.header(QStringLiteral("Clang")));
    if (uid.isEmpty()) return DefaultCategories::build(QString(), -1, chinese, nullptr);
    if (const Json* stored = _state.find(categoryModuleName(), uid, categoryBookKey(book))) return *stored;
    Json list = DefaultCategories::build(uid, book, chinese, [this] { return newId(); });
    save(uid, book, list);
    return list;
}

void CategoryModule::save(const QString& uid, qint64 book, const Json& list) {
    _state.put(categoryModuleName(), uid, categoryBookKey(book), list);
}

std::optional<std::pair<qint64, int>> CategoryModule::locate(const QString& uid, qint64 id) const {
    for (const auto& [key, list] : _state.rows(categoryModuleName(), uid)) {
        const int index = indexById(list, id);
        if (index >= 0) return std::make_pair(key.mid(5).toLongLong(), index);
    }
    return std::nullopt;
}

ServerReply CategoryModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    if (path == QLatin1String("category/iconlist"))
        return ok(listData(DefaultCategories::icons(DefaultCategories::wantsChinese(request.header(QStringLiteral("Clang"))))));
    if (path == QLatin1String("category/listv2")) {
        const qint64 book = intField(request, "bookid").value_or(-1);
        return ok(listData(categoryTree(bookCategories(uid, book, request), intField(request, "t"))));
    }
    if (path == QLatin1String("category/reorder2")) {
        const auto order = jsonField(request, "v");
        if (!order || !order->is_array()) return refuse(QStringLiteral("v must be a list of ids"));
        for (const auto& [key, stored] : std::map<QString, Json>(_state.rows(categoryModuleName(), uid))) {
            Json list = stored;
            for (size_t i = 0; i < order->size(); ++i) {
                const auto id = readJsonId((*order)[i]);
                const int index = id ? indexById(list, *id) : -1;
                if (index >= 0) list[size_t(index)]["sort"] = int(i);
            }
            _state.put(categoryModuleName(), uid, key, list);
        }
        return ok();
    }
    if (path == QLatin1String("category/submitv2") || path == QLatin1String("category/submitmultiple")) {
        const qint64 type = intField(request, "t").value_or(0);
        if (type != 0 && type != 1) return refuse(QStringLiteral("t must be 0 or 1"));
        const qint64 parent = intField(request, "parentid").value_or(-1);
        const auto did = intField(request, "did");
        qint64 book = intField(request, "bookid").value_or(-1);
        if (did && *did > 0) {
            const auto where = locate(uid, *did);
            if (!where) return notFound(QStringLiteral("category"));
            book = where->first;
        }
        Json list = bookCategories(uid, book, request);
        if (parent > 0 && indexById(list, parent) < 0) return notFound(QStringLiteral("parent category"));
        auto make = [&](const QString& name, const QString& icon) {
            Json c;
            c["id"] = newId();
            c["name"] = name.toStdString();
            c["type"] = type;
            c["sort"] = int(list.size());
            c["icon"] = icon.toStdString();
            c["userid"] = uid.toStdString();
            c["parentid"] = parent > 0 ? parent : -1;
            c["editable"] = 1;
            c["level"] = parent > 0 ? 2 : 1;
            c["bookid"] = book;
            return c;
        };
        if (path == QLatin1String("category/submitv2")) {
            const QString name = textField(request, "v");
            const QString icon = textField(request, "icon");
            Json saved;
            if (did && *did > 0) {
                const int index = indexById(list, *did);
                list[size_t(index)]["name"] = name.toStdString();
                if (!icon.isEmpty()) list[size_t(index)]["icon"] = icon.toStdString();
                saved = list[size_t(index)];
            } else {
                saved = make(name, icon);
                list.push_back(saved);
            }
            save(uid, book, list);
            return ok(saved);
        }
        const auto icons = jsonField(request, "v");
        if (!icons || !icons->is_array()) return refuse(QStringLiteral("v must be a list of icons"));
        Json made = Json::array(), repeats = Json::array();
        for (const Json& icon : *icons) {
            if (!icon.is_object()) continue;
            JsonFields::check(icon, {{"name", "s"}, {"icon", "s"}}, QStringLiteral("v[]"));
            const QString name = JsonFields::text(icon, "name", QString());
            bool present = false;
            for (const Json& c : list)
                if (JsonFields::storedInt(c, "type", 0) == type &&
                    JsonFields::storedInt(c, "parentid", -1) == (parent > 0 ? parent : -1) &&
                    JsonFields::storedText(c, "name") == name.toStdString())
                    present = true;
            if (present) {
                repeats.push_back(name.toStdString());
                continue;
            }
            Json c = make(name, JsonFields::text(icon, "icon", QString()));
            list.push_back(c);
            made.push_back(c);
        }
        save(uid, book, list);
        Json data = listData(made);
        data["repeats"] = repeats;
        return ok(data);
    }

    const qint64 id = intField(request, "did").value_or(0);
    const auto where = locate(uid, id);
    if (!where) return notFound(QStringLiteral("category"));
    const auto [book, index] = *where;
    Json list = _state.value(categoryModuleName(), uid, categoryBookKey(book));
    if (path == QLatin1String("category/deletecheckv2")) {
        qint64 count = 0;
        for (const auto& [key, row] : _state.rows(QStringLiteral("sync"), uid)) {
            if (!key.startsWith(QLatin1String("bill/")) || row.value("deleted", false)) continue;
            if (readJsonId(row["bill"].value("cateid", Json())) == id) ++count;
        }
        return ok(Json{{"count", count}, {"other", 0}});
    }
    if (path == QLatin1String("category/deletev2")) {
        if (list[size_t(index)].value("editable", 1) != 1)
            return refuse(QStringLiteral("The default category cannot be deleted"));
        Json kept = Json::array();
        for (const Json& c : list)
            if (readJsonId(c["id"]) != id && readJsonId(c.value("parentid", Json(-1))) != id) kept.push_back(c);
        save(uid, book, kept);
        return ok(Json{{"v", 1}});
    }
    // movesubcate, changelevel
    const qint64 parent = intField(request, "parentid").value_or(-1);
    Json& c = list[size_t(index)];
    if (parent > 0) {
        const int parentIndex = indexById(list, parent);
        if (parentIndex < 0 || parent == id) return notFound(QStringLiteral("parent category"));
        c["parentid"] = parent;
        c["level"] = 2;
        c["type"] = list[size_t(parentIndex)].value("type", 0);
        // Its own subcategories move up with it.
        for (Json& other : list)
            if (readJsonId(other.value("parentid", Json(-1))) == id) other["parentid"] = parent;
    } else {
        c["parentid"] = -1;
        c["level"] = 1;
    }
    const Json saved = c;
    save(uid, book, list);
    return ok(saved);
}
