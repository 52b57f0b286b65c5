/*
 * Converts tags from and to JSON and turns their colour text into a QColor, parsed on first use
 * and then cached in the tag. Reading a colour can change the tag itself, since a short text is
 * rewritten in its long form.
 */
#include "bean/tag.h"

#include <QHash>
#include <algorithm>

#include "bean/json_utils.h"
#include "utils/logger.h"

using namespace json_utils;

std::optional<Tag> Tag::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "tag");
    // An entry lacking an id or name, or with a groupid that is not text, gives nullopt here
    // instead of an exception.
    if (member(map, "id").is_null() || member(map, "name").is_null()) return std::nullopt;
    const Json& group = member(map, "groupid");
    if (!group.is_null() && !group.is_string()) return std::nullopt;
    Tag t;
    t.id = requireText(map, "id");
    t.groupid = optText(map, "groupid");
    t.name = requireText(map, "name");
    t.sort = int32Or(map, "sort", 0);
    t.bookId = optInt(map, "bookid");
    t.userid = requireText(map, "userid");
    t.color = optText(map, "color");
    t.createtime = intOr(map, "createtime", 0);
    t.updatetime = intOr(map, "updatetime", 0);
    t.status = int32Or(map, "status", kStatusNormal);
    return t;
}

Json Tag::toJson() const {
    Json j = Json::object();
    j["id"] = fromQString(id);
    j["groupid"] = nullable(groupid);
    j["name"] = fromQString(name);
    j["sort"] = sort;
    j["bookid"] = nullable(bookId);
    j["userid"] = fromQString(userid);
    j["color"] = nullable(color);
    j["createtime"] = createtime;
    j["updatetime"] = updatetime;
    j["status"] = status;
    return j;
}

std::optional<QColor> Tag::getTagColor() {
    // Once filled, the cache wins over a later change to color. A text that fails to parse is not
    // cached, so each call parses and logs it again.
    if (_cachedColor) return _cachedColor;
    if (!color || color->isEmpty()) return std::nullopt;
    _cachedColor = parseColor(color);
    return _cachedColor;
}

std::optional<QColor> Tag::parseColor(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    QString digits = *text;
    // Eight digits are the most that fit a 32-bit uint. A leading # or 0x fails this test.
    const bool hex = digits.size() <= 8 && std::all_of(digits.cbegin(), digits.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
    bool ok = false;
    const uint argb = hex ? digits.toUInt(&ok, 16) : 0;
    if (!ok) {
        logger::loge(QStringLiteral("Tag %1: colour \"%2\" is not hexadecimal").arg(id, digits));
        return std::nullopt;
    }
    if (digits.size() == 6) {
        digits = QStringLiteral("FF") + digits;
        // The tag keeps the long form: 1E90FF becomes FF1E90FF, fully opaque, and toJson then
        // writes that.
        color = digits;
        return QColor::fromRgba(argb | 0xFF000000u);
    }
    return QColor::fromRgba(argb);
}

// Uses the id alone, so tags that compare equal must have equal ids for hash lookups to work.
size_t qHash(const Tag& tag, size_t seed) { return qHash(tag.id, seed); }

std::optional<Tag> TagParser::parseFromJson(const Json& data) {
    auto tag = Tag::fromJson(parser_detail::dataMap(data));
    if (!tag) parser_detail::missing("tag");
    return tag;
}
