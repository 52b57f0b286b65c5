/*
 * Keeps one JSON array of tag groups per user, with the tags nested inside their group. answer()
 * loads that array as a working copy, the branch for the path edits it, and saveGroups writes it
 * back whole, so a refusal on the way leaves the stored groups as they were. saveGroups also
 * stamps the change time that lastChange reads. The helpers at the top find tags and groups by
 * position, and a position holds only until an element before it is erased or moved.
 */
#include "tag_module.h"

#include "json_fields.h"

#include <QDateTime>

namespace {

// Null or any other non-string value reads as empty text. For a group id that means the ungrouped
// group, for a name it means that none was given.
std::string tagText(const nlohmann::ordered_json& value) {
    return value.is_string() ? value.get<std::string>() : std::string();
}

// Where the tag of the id is: group index and tag index.
std::optional<std::pair<size_t, size_t>> findTag(const nlohmann::ordered_json& groups, const std::string& id) {
    // Scans the groups in order and returns the first match. The groups are const here, so "tags"
    // and "id" must already exist: const access does not create a missing key.
    for (size_t g = 0; g < groups.size(); ++g) {
        const auto& tags = groups[g]["tags"];
        for (size_t t = 0; t < tags.size(); ++t)
            if (tagText(tags[t]["id"]) == id) return std::make_pair(g, t);
    }
    return std::nullopt;
}

// Finds the group or appends a new one, so the result is a valid index. Appending may move the
// array's elements: take references into groups after this call, not before.
size_t groupIndex(nlohmann::ordered_json& groups, const std::string& id, const QString& uid) {
    for (size_t g = 0; g < groups.size(); ++g)
        if (tagText(groups[g]["id"]) == id) return g;
    nlohmann::ordered_json group;
    group["id"] = id;
    group["userid"] = uid.toStdString();
    // The ungrouped tags' group has the empty name: a group map needs one.
    group["name"] = id.empty() ? nlohmann::ordered_json("") : nlohmann::ordered_json();
    group["bookid"] = nullptr;
    // The size before the append is the new group's position: with two groups present, the third
    // gets 2.
    group["sort"] = int(groups.size());
    group["createtime"] = QDateTime::currentSecsSinceEpoch();
    group["tags"] = nlohmann::ordered_json::array();
    groups.push_back(group);
    return groups.size() - 1;
}

}  // namespace

TagModule::TagModule(ServerState& state, std::function<qint64()> clock)
    : EndpointModule(state, {
                                {"tag/submittag", "uid v"},
                                {"tag/archivetag", "uid did"},
                                {"tag/deletetag", "uid did"},
                                {"tag/submitgroup", "uid v"},
                                {"tag/deletegroup", "uid did"},
                                {"tag/reordergroup", "uid v"},
                                {"tag/reordertag", "uid v"},
                            }),
      _clock(std::move(clock)) {}

std::optional<qint64> TagModule::lastChange(const ServerState& state, const QString& uid) {
    const Json value = state.value(QStringLiteral("tag"), uid, QStringLiteral("changed"));
    // Before the first change the stored value is no integer, and the caller gets no time rather
    // than 0.
    if (!value.is_number_integer()) return std::nullopt;
    return value.get<qint64>();
}

void TagModule::markChanged(ServerState& state, const QString& uid, qint64 ms) {
    state.put(QStringLiteral("tag"), uid, QStringLiteral("changed"), ms);
}

EndpointModule::Json TagModule::groups(const QString& uid) const {
    return collection(QStringLiteral("tag"), uid, QStringLiteral("groups"));
}

// The list comes by value, so the caller's own copy keeps its order and its indexes while this one
// is rearranged.
void TagModule::saveGroups(const QString& uid, Json list) {
    // The ungrouped tags last, and only while there are some.
    Json out = Json::array();
    // Stays null when no group has the empty id, which is why is_object() is tested before "tags"
    // is read.
    Json ungrouped;
    for (Json& group : list) {
        if (tagText(group["id"]).empty()) ungrouped = group;
        else out.push_back(group);
    }
    if (ungrouped.is_object() && !ungrouped["tags"].empty()) out.push_back(ungrouped);
    setCollection(QStringLiteral("tag"), uid, QStringLiteral("groups"), out);
    markChanged(_state, uid, _clock ? _clock() : QDateTime::currentMSecsSinceEpoch());
}

ServerReply TagModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    Json list = groups(uid);
    const std::string did = textField(request, "did").toStdString();
    // Tag and group times are in seconds, while the change mark written by saveGroups is in
    // milliseconds.
    const qint64 now = QDateTime::currentSecsSinceEpoch();

    if (path == QLatin1String("tag/submittag")) {
        const auto v = jsonField(request, "v");
        if (v && v->is_object()) JsonFields::check(*v, {{"name", "s"}, {"groupid", "s"}, {"color", "s"}}, "v");
        // The order of the tests matters: value() may be called only on an object, and it gives
        // null for a missing name.
        if (!v || !v->is_object() || tagText(v->value("name", Json())).empty())
            return refuse(QStringLiteral("v must hold the tag's name"));
        const std::string groupId = tagText(v->value("groupid", Json()));
        // Checked before anything is edited. Without it, groupIndex would create a group for the
        // unknown id.
        if (!groupId.empty()) {
            bool known = false;
            for (const Json& group : list) known = known || tagText(group["id"]) == groupId;
            if (!known) return notFound(QStringLiteral("tag group"));
        }
        Json tag;
        if (!did.empty()) {
            const auto where = findTag(list, did);
            if (!where) return notFound(QStringLiteral("tag"));
            // The tag is copied out before the erase, since the position then no longer refers to
            // it. Id, status and creation time survive the edit, and the tag is added again below,
            // perhaps to another group.
            tag = list[where->first]["tags"][where->second];
            list[where->first]["tags"].erase(where->second);
        } else {
            tag["id"] = std::to_string(newId());
            tag["userid"] = uid.toStdString();
            tag["status"] = 1;
            tag["bookid"] = nullptr;
            tag["createtime"] = now;
        }
        tag["name"] = (*v)["name"];
        tag["groupid"] = groupId.empty() ? Json() : Json(groupId);
        // A colour left out becomes null, on an edit too: the earlier colour is not kept.
        tag["color"] = v->value("color", Json());
        tag["updatetime"] = now;
        Json& tags = list[groupIndex(list, groupId, uid)]["tags"];
        // A new tag takes the next position: in a group with three tags it gets 3. An edited tag
        // keeps the number it has.
        if (!tag.contains("sort") || did.empty()) tag["sort"] = int(tags.size());
        tags.push_back(tag);
        saveGroups(uid, list);
        return ok(tag);
    }
    if (path == QLatin1String("tag/archivetag") || path == QLatin1String("tag/deletetag")) {
        const auto where = findTag(list, did);
        if (!where) return notFound(QStringLiteral("tag"));
        Json tag = list[where->first]["tags"][where->second];
        if (path == QLatin1String("tag/deletetag")) {
            // The tags that remain keep their sort numbers. If this was the last ungrouped tag,
            // saveGroups drops the ungrouped group as well.
            list[where->first]["tags"].erase(where->second);
            saveGroups(uid, list);
            return ok();
        }
        // Archiving an archived tag returns it to normal.
        tag["status"] = tag.value("status", 1) == 2 ? 1 : 2;
        tag["updatetime"] = now;
        list[where->first]["tags"][where->second] = tag;
        saveGroups(uid, list);
        return ok(tag);
    }
    if (path == QLatin1String("tag/submitgroup")) {
        // Here "v" is the plain name, not JSON as in tag/submittag.
        const QString name = textField(request, "v");
        size_t index = 0;
        if (!did.empty()) {
            // The size of the list, one past the last index, stands for "not found".
            index = list.size();
            for (size_t g = 0; g < list.size(); ++g)
                if (tagText(list[g]["id"]) == did) index = g;
            if (index == list.size()) return notFound(QStringLiteral("tag group"));
        } else {
            // A fresh id matches no group, so groupIndex appends one with a null name, filled in
            // just below.
            index = groupIndex(list, std::to_string(newId()), uid);
        }
        list[index]["name"] = name.toStdString();
        const Json saved = list[index];
        saveGroups(uid, list);
        return ok(saved);
    }
    if (path == QLatin1String("tag/deletegroup")) {
        Json moved = Json::array();
        Json kept = Json::array();
        for (const Json& group : list) {
            // An empty "did" keeps every group, so the ungrouped group cannot be deleted: the size
            // test below then answers not found.
            if (tagText(group["id"]) != did || did.empty()) {
                kept.push_back(group);
                continue;
            }
            for (Json tag : group["tags"]) {
                tag["groupid"] = nullptr;
                moved.push_back(tag);
            }
        }
        if (kept.size() == list.size()) return notFound(QStringLiteral("tag group"));
        // May append an empty ungrouped group to kept; saveGroups drops it again if no tag was
        // moved into it.
        Json& ungrouped = kept[groupIndex(kept, std::string(), uid)]["tags"];
        for (const Json& tag : moved) ungrouped.push_back(tag);
        saveGroups(uid, kept);
        return ok();
    }
    const auto order = jsonField(request, "v");
    if (!order || !order->is_array()) return refuse(QStringLiteral("v must be a list of ids"));
    if (path == QLatin1String("tag/reordergroup")) {
        Json sorted = reordered(list, *order);
        for (size_t g = 0; g < sorted.size(); ++g) sorted[g]["sort"] = int(g);
        saveGroups(uid, sorted);
        return ok();
    }
    // tag/reordertag: within each group, by the order given
    for (Json& group : list) {
        // The same list of ids is applied to each group's own tags, so a reorder does not carry a
        // tag into another group.
        group["tags"] = reordered(group["tags"], *order);
        for (size_t t = 0; t < group["tags"].size(); ++t) group["tags"][t]["sort"] = int(t);
    }
    saveGroups(uid, list);
    return ok();
}
