/*
 * Turns one map of an import pack into an ImportBill, key by key, through the json_utils readers.
 * Missing required keys throw, while the looser fields are handed to BillExtra::parseAsInt with a
 * fallback. The tag names arrive as one text and are expanded into Tag objects. An error on any
 * key leaves by exception, so no half-read bill is returned.
 */
#include "bean/import_bill.h"

#include "bean/json_utils.h"
#include "utils/clock.h"

using namespace json_utils;

namespace {

// The value as text: a text as it is, anything else as its JSON form.
QString textForm(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get_ref<const std::string&>());
    return dumpText(value);
}

// Lower-case hexadecimal ARGB, without the alpha digits when it has all eight.
QString colorToHex(quint32 argb) {
    const QString hex = QString::number(argb, 16);
    // The import tag colour 0xFF3792FA prints as "ff3792fa" and comes out as "3792fa".
    return hex.size() == 8 ? hex.mid(2) : hex;
}

std::optional<QList<Tag>> tagsOf(const std::optional<QString>& tagText) {
    if (!tagText || tagText->isEmpty()) return std::nullopt;
    const QString id = QString::number(zelto::clock::nowMs() + 1);
    const QString color = colorToHex(ImportBill::kTagColor);
    QList<Tag> tags;
    // split keeps empty parts, so "food##trip" gives three tags, the middle one with an empty
    // name.
    for (const QString& name : tagText->split(u'#')) {
        Tag t;
        t.id = id;
        t.name = name;
        t.sort = 0;
        t.status = Tag::kStatusNormal;
        t.createtime = 0;
        t.updatetime = 0;
        t.color = color;
        tags.append(std::move(t));
    }
    return tags;
}

}  // namespace

ImportBill ImportBill::fromJson(const Json& map) {
    // Without this check a value that is no map would be reported as a missing "id", since the
    // readers before it treat it as having no members.
    requireMap(map, "bill");
    ImportBill b;
    if (has(map, "remark")) {
        const Json& remark = member(map, "remark");
        if (!remark.is_null()) b.remark = textForm(remark);
    }
    // string_to_map reports its errors under the key "map", so they are wrapped to name the real
    // key: "extra": "map": expected a map, got number.
    try {
        if (auto extraMap = string_to_map(member(map, "extra"))) b.extra = BillExtra::fromJson(*extraMap);
    } catch (const JsonReadError& e) {
        throw JsonReadError(QStringLiteral("extra"), QString::fromUtf8(e.what()));
    }
    const std::optional<QList<Tag>> tags = tagsOf(optText(map, "tagstr"));
    b.id = requireInt(map, "id");
    b.userid = requireText(map, "userid");
    b.type = requireInt32(map, "type");
    b.time = requireInt(map, "time");
    b.money = optNumber(map, "money").value_or(0);
    b.status = int(BillExtra::parseAsInt(member(map, "status"), kStatusSynced));
    b.cateid = BillExtra::parseAsInt(member(map, "cateid"), -1);
    b.createtime = BillExtra::parseAsInt(member(map, "createtime"), 0);
    b.updatetime = BillExtra::parseAsInt(member(map, "updatetime"), 0);
    b.descinfo = optText(map, "descinfo");
    b.fromact = optText(map, "fromact");
    b.targetact = optText(map, "targetact");
    b.catename = optText(map, "catename");
    b.tagList = tags;
    return b;
}
