/*
 * Runs the common part of table-driven endpoints and gives derived modules their tools for fields,
 * replies and stored lists. A request enters through handle, which finds its row, checks the
 * required fields and passes it to the derived answer. Collections are JSON arrays in the shared
 * server state, addressed by module, user and name. They are read as copies, so a change lasts
 * once setCollection writes the list back.
 */
#include "endpoint_module.h"

#include "bean/json_nesting.h"
#include "json_fields.h"
#include "server_texts.h"

// Splits the space-separated names once, at construction. SkipEmptyParts matters for an empty
// list: splitting "" would otherwise give one empty name, and handle would demand a field with no
// name.
EndpointModule::EndpointModule(ServerState& state, std::initializer_list<Endpoint> endpoints) : _state(state) {
    for (const Endpoint& endpoint : endpoints)
        _endpoints.push_back({QString::fromLatin1(endpoint.path),
                              QString::fromLatin1(endpoint.required).split(QLatin1Char(' '), Qt::SkipEmptyParts),
                              QString::fromLatin1(endpoint.optional).split(QLatin1Char(' '), Qt::SkipEmptyParts)});
}

QStringList EndpointModule::paths() const {
    QStringList out;
    for (const auto& endpoint : _endpoints) out.append(endpoint.path);
    return out;
}

// Gives required fields first, then optional ones; an unknown path gives an empty list.
QStringList EndpointModule::fieldsOf(const QString& path) const {
    for (const auto& endpoint : _endpoints)
        if (endpoint.path == path) return endpoint.required + endpoint.optional;
    return {};
}

ServerReply EndpointModule::handle(const ServerRequest& request) {
    for (const Row& row : _endpoints) {
        if (row.path != request.path) continue;
        for (const QString& field : row.required) {
            // A field that is present but empty counts as missing, so answer can rely on required
            // fields having text.
            const auto value = request.field(field);
            if (!value || value->isEmpty()) return refuse(field + QStringLiteral(" missing"));
        }
        ServerReply reply = answer(row.path, request);
        // Applies to refusals that come from answer; the missing-field and unknown-path replies
        // return without passing through here.
        ServerTexts::localizeRefusal(reply, request);
        return reply;
    }
    return notFound(request.path);
}

ServerReply EndpointModule::ok(const Json& data) { return ServerReply::envelope(200, QString(), data); }

ServerReply EndpointModule::refuse(const QString& why) { return ServerReply::envelope(400, why); }

ServerReply EndpointModule::notFound(const QString& what) {
    return ServerReply::envelope(404, what + QStringLiteral(" not found"));
}

// An absent field and text that is not JSON both give none, so a module that must tell them apart
// has to look at the field itself. The FieldError for deep nesting passes through handle, which
// does not catch it.
std::optional<EndpointModule::Json> EndpointModule::jsonField(const ServerRequest& request, const char* name) {
    const auto text = request.field(QString::fromLatin1(name));
    if (!text) return std::nullopt;
    const std::string utf8 = text->toStdString();
    // Too deep is refused as such; any other text that is not JSON is for
    // the module to refuse in its own words.
    if (json_nesting::nestsDeeperThan(utf8)) return JsonFields::parseField(utf8, QString::fromLatin1(name));
    return JsonFields::parse(utf8);
}

std::optional<qint64> EndpointModule::intField(const ServerRequest& request, const char* name) {
    const auto text = request.field(QString::fromLatin1(name));
    if (!text) return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    // Trailing letters or a value beyond 64 bits fail the conversion, so "12x" gives none and not
    // 12.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString EndpointModule::textField(const ServerRequest& request, const char* name) {
    return request.field(QString::fromLatin1(name)).value_or(QString());
}

EndpointModule::Json EndpointModule::listData(const Json& list) {
    Json data;
    // Anything but an array becomes an empty list, so the client finds an array under "list" in
    // any case.
    data["list"] = list.is_array() ? list : Json::array();
    return data;
}

// Modules that draw ids here share the one counter "id" in the state, so their ids come from a
// single sequence.
qint64 EndpointModule::newId() { return 100000000 + _state.nextNumber(QStringLiteral("id")); }

EndpointModule::Json EndpointModule::collection(const QString& module, const QString& uid, const QString& name) const {
    const Json* list = _state.find(module, uid, name);
    // Returns a copy; a stored value that is not an array is treated like a missing collection.
    return list && list->is_array() ? *list : Json::array();
}

void EndpointModule::setCollection(const QString& module, const QString& uid, const QString& name, const Json& list) {
    _state.put(module, uid, name, list);
}

std::optional<qint64> EndpointModule::readJsonId(const Json& value) {
    // Fractions are not integers to the JSON library, so 5.0 gives none, while 5 and "5" both give
    // 5.
    if (value.is_number_integer()) return value.get<qint64>();
    if (value.is_string()) {
        bool ok = false;
        const qint64 id = QString::fromStdString(value.get<std::string>()).toLongLong(&ok);
        if (ok) return id;
    }
    return std::nullopt;
}

int EndpointModule::indexById(const Json& list, qint64 id, const char* key) {
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& item = list[i];
        // An id that cannot be read is an empty optional, which equals no number, so such records
        // are passed over. The first match wins.
        if (item.is_object() && item.contains(key) && readJsonId(item[key]) == id) return int(i);
    }
    return -1;
}

// Every element of the list comes out exactly once, whatever order holds. Ids 1, 2, 3 with the
// order [3, "1", 3, 9] give 3, 1, 2: the repeated 3 and the unknown 9 are skipped, and 2 follows
// as unnamed.
EndpointModule::Json EndpointModule::reordered(const Json& list, const Json& order, const char* key) {
    Json out = Json::array();
    // Marks positions, not ids, so elements without a readable id are kept as well.
    std::vector<bool> taken(list.size(), false);
    if (order.is_array()) {
        for (const Json& entry : order) {
            const auto id = readJsonId(entry);
            if (!id) continue;
            const int index = indexById(list, *id, key);
            if (index < 0 || taken[size_t(index)]) continue;
            taken[size_t(index)] = true;
            out.push_back(list[size_t(index)]);
        }
    }
    for (size_t i = 0; i < list.size(); ++i)
        if (!taken[i]) out.push_back(list[i]);
    return out;
}

namespace {

// The id of a record as text: numbers in decimal, texts as they are.
QString recordIdText(const nlohmann::ordered_json& value) {
    if (value.is_number_integer()) return QString::number(value.get<qint64>());
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString();
}

// Compares ids as text, so a stored number 5 matches "5", but the text "05" does not. Unlike
// indexById it also finds ids that are not numbers.
int recordIndex(const nlohmann::ordered_json& list, const QString& id, const char* idKey) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].is_object() && list[i].contains(idKey) && recordIdText(list[i][idKey]) == id) return int(i);
    return -1;
}

}  // namespace

// The record must be a JSON object. It is taken by value, so the caller's own copy lacks the new
// id and "userid"; use the returned one.
EndpointModule::Json EndpointModule::upsertRecord(const QString& module, const QString& uid, const QString& name,
                                                  Json record, const char* idKey, bool textId) {
    Json list = collection(module, uid, name);
    const QString id = record.contains(idKey) ? recordIdText(record[idKey]) : QString();
    const int index = id.isEmpty() ? -1 : recordIndex(list, id, idKey);
    record["userid"] = uid.toStdString();
    if (index >= 0) {
        // Replaces the whole record in place: its position stays, but stored fields missing from
        // the new record are lost.
        list[size_t(index)] = record;
    } else {
        // A new record keeps an id the client made for it.
        const bool ownId = !id.isEmpty() && (textId || id.toLongLong() > 0);
        if (!ownId) {
            const qint64 fresh = newId();
            record[idKey] = textId ? Json(QString::number(fresh).toStdString()) : Json(fresh);
        }
        list.push_back(record);
    }
    setCollection(module, uid, name, list);
    return record;
}

bool EndpointModule::removeRecord(const QString& module, const QString& uid, const QString& name, const QString& id,
                                  const char* idKey) {
    Json list = collection(module, uid, name);
    const int index = recordIndex(list, id, idKey);
    // Leaves before the write, so an unknown id does not touch the state.
    if (index < 0) return false;
    list.erase(size_t(index));
    setCollection(module, uid, name, list);
    return true;
}

EndpointModule::Json EndpointModule::findRecord(const QString& module, const QString& uid, const QString& name,
                                                const QString& id, const char* idKey) const {
    // Works on a copy of the collection, so changing the result does not change the stored record;
    // pass it to upsertRecord for that.
    const Json list = collection(module, uid, name);
    const int index = recordIndex(list, id, idKey);
    return index < 0 ? Json() : list[size_t(index)];
}
