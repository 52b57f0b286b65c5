/*
 * Reads an announcement from JSON, writes it back and judges whether it can be shown. validate
 * looks at the texts and notExpired at the time window, so neither answers for the other.
 */
#include "bean/home_activity.h"

#include "bean/json_utils.h"
#include "utils/clock.h"

using namespace json_utils;

namespace {

// An absent text and an empty one count alike.
bool filled(const std::optional<QString>& text) { return text && !text->isEmpty(); }

}  // namespace

HomeActivity HomeActivity::fromJson(const Json& map) {
    HomeActivity a;
    if (map.is_null()) return a;
    requireMap(map, "home activity");
    a.id = optText(map, "id");
    a.title = optText(map, "title");
    a.desc = optText(map, "desc");
    a.gototitle = optText(map, "gototitle");
    // The key "goto" is a C++ keyword, so the field has another name.
    a.gotoLink = optText(map, "goto");
    a.start = intOr(map, "start", 0);
    a.end = intOr(map, "end", 0);
    return a;
}

Json HomeActivity::toJson() const {
    // An invalid activity becomes null, which fromJson reads back as an empty, still invalid one.
    if (!validate()) return Json();
    Json j = Json::object();
    j["id"] = nullable(id);
    j["title"] = nullable(title);
    j["goto"] = nullable(gotoLink);
    j["start"] = start;
    j["end"] = end;
    j["desc"] = nullable(desc);
    j["gototitle"] = nullable(gototitle);
    return j;
}

bool HomeActivity::validate() const { return filled(id) && filled(title) && filled(gotoLink); }

bool HomeActivity::notExpired() const {
    const qint64 now = zelto::clock::nowSeconds();
    return start <= now && now <= end;
}

QString HomeActivity::getRemoveKey(const QString& id) { return QStringLiteral("home_activity_rm_") + id; }
