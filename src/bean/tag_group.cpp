/*
 * Reads tag groups from JSON and writes them back, for a single reply and for lists. Both parsers
 * hand the work to TagGroup::fromJson. They differ in what follows an unusable map: the reply
 * parser reports it through parser_detail::missing, while the list parser returns the empty result
 * to its caller.
 */
#include "bean/tag_group.h"

#include "bean/json_utils.h"

using namespace json_utils;

std::optional<TagGroup> TagGroup::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "taggroup");
    if (member(map, "id").is_null() || member(map, "name").is_null()) return std::nullopt;
    TagGroup g;
    g.id = requireText(map, "id");
    g.name = optText(map, "name");
    g.userid = requireText(map, "userid");
    g.bookId = optInt(map, "bookid");
    g.sort = int32Or(map, "sort", 0);
    g.createtime = intOr(map, "createtime", 0);
    // Without the key, tags stays unset; with a null or empty list it is set to an empty list.
    // Callers can thus tell "no tag data came" from "the group has no tags".
    if (has(map, "tags")) {
        const Json& list = member(map, "tags");
        QList<Tag> tags;
        if (!list.is_null()) {
            if (!list.is_array()) {
                throw JsonReadError(QStringLiteral("tags"),
                                    QStringLiteral("expected a list, got %1").arg(QString::fromLatin1(list.type_name())));
            }
            tags.reserve(qsizetype(list.size()));
            for (const Json& item : list) {
                if (auto tag = Tag::fromJson(item)) tags.append(std::move(*tag));
            }
        }
        g.tags = std::move(tags);
    }
    return g;
}

Json TagGroup::toJson() const {
    Json j = Json::object();
    j["id"] = fromQString(id);
    j["name"] = nullable(name);
    j["bookid"] = nullable(bookId);
    j["userid"] = fromQString(userid);
    j["sort"] = sort;
    j["createtime"] = createtime;
    return j;
}

std::optional<TagGroup> TagGroupParser::parseFromJson(const Json& data) {
    auto group = TagGroup::fromJson(parser_detail::dataMap(data));
    if (!group) parser_detail::missing("tag group");
    return group;
}

std::optional<TagGroup> TagGroupListParser::parseItem(const Json& item) { return TagGroup::fromJson(item); }
