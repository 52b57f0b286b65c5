/*
 * Converts repeat tasks between JSON and beans, from the task through its data down to the
 * schedule and its end. Each level hands its nested map to the next, and nothing here catches a
 * JsonReadError, so one bad value deep inside ends the read of the whole task. Writing follows the
 * same levels, with the task's data either nested or as JSON text. Reading takes the data through
 * string_to_map, so both forms can be read back.
 */
#include "bean/repeat_task.h"

#include "bean/bill_extra.h"
#include "bean/json_utils.h"

using namespace json_utils;

namespace {

// An absent list becomes null and an empty one becomes [], so the two stay distinct in the output.
Json textList(const std::optional<QStringList>& list) {
    if (!list) return Json();
    Json j = Json::array();
    for (const QString& s : *list) j.push_back(fromQString(s));
    return j;
}

}  // namespace

RepeatConfig RepeatConfig::fromJson(const Json& map) {
    requireMap(map, "repeat");
    RepeatConfig c;
    c.type = requireText(map, "type");
    const Json& value = member(map, "value");
    // A null value leaves the list empty, and toJson then writes it as [], not as null.
    if (!value.is_null()) {
        if (!value.is_array())
            throw JsonReadError(QStringLiteral("value"), QStringLiteral("expected a list, got %1")
                                                             .arg(QString::fromLatin1(value.type_name())));
        // A text item is taken as it is, since dumping it as JSON would wrap it in quotes.
        for (const Json& v : value)
            c.value.append(v.is_string() ? QString::fromStdString(v.get_ref<const std::string&>()) : dumpText(v));
    }
    return c;
}

Json RepeatConfig::toJson() const {
    Json j = Json::object();
    j["type"] = fromQString(type);
    j["value"] = textList(value);
    return j;
}

std::optional<RepeatEnd> RepeatEnd::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "end");
    RepeatEnd e;
    e.date = optText(map, "date");
    e.count = int32Or(map, "count", 0);
    return e;
}

Json RepeatEnd::toJson() const {
    Json j = Json::object();
    j["date"] = nullable(date);
    j["count"] = count;
    return j;
}

// Looks at the date alone, so it is also true when count is above 0; a caller that lets the count
// win has to test count first.
bool RepeatEnd::byDate() const { return date && !date->isEmpty(); }

std::optional<RepeatTaskData> RepeatTaskData::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "repeat task data");
    RepeatTaskData d;
    d.start = optText(map, "start");
    d.end = RepeatEnd::fromJson(member(map, "end"));
    // The schedule is a plain member, not an optional, so it has no state for "none". Testing it
    // here makes the error name the key "repeat".
    if (member(map, "repeat").is_null()) throw JsonReadError(QStringLiteral("repeat"), QStringLiteral("missing"));
    d.repeat = RepeatConfig::fromJson(member(map, "repeat"));
    d.cateid = optInt(map, "cateid");
    d.fromid = optInt(map, "fromid");
    d.targetid = optInt(map, "targetid");
    d.remark = optText(map, "remark");
    d.images = BillExtra::parseJsonImages(map);
    d.bookid = optInt(map, "bookid");
    d.money = BillExtra::parseAsDouble(member(map, "money"));
    d.fee = BillExtra::parseAsDouble(member(map, "fee"));
    d.time = optText(map, "time");
    // Without a map to read, the category stays unset and the rest of the data is still read.
    if (const std::optional<Json> cate = string_to_map(member(map, "category"))) d.category = Category::fromJson(*cate);
    d.billflag = int32Or(map, "billflag", 0);
    d.tags = BillExtra::parseJsonTags(map);
    return d;
}

Json RepeatTaskData::toJson() const {
    Json j = Json::object();
    j["start"] = nullable(start);
    // A default-made Json is null, so the key is present even for a task that never ends.
    j["end"] = end ? end->toJson() : Json();
    j["repeat"] = repeat.toJson();
    j["cateid"] = nullable(cateid);
    j["fromid"] = nullable(fromid);
    j["targetid"] = nullable(targetid);
    j["remark"] = nullable(remark);
    j["images"] = textList(images);
    j["bookid"] = nullable(bookid);
    j["money"] = money;
    j["fee"] = fee;
    j["time"] = nullable(time);
    j["category"] = category ? category->toJson() : Json();
    j["billflag"] = billflag;
    j["tags"] = textList(tags);
    return j;
}

std::optional<RepeatTask> RepeatTask::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "repeat task");
    RepeatTask t;
    t.taskId = optInt(map, "id");
    t.userId = optText(map, "userid");
    t.createInSec = optInt(map, "createtime");
    t.updateInSec = optInt(map, "updatetime");
    t.type = requireInt32(map, "type");
    t.count = optInt32(map, "count");
    t.status = optInt32(map, "status");
    t.packId = optInt(map, "packid");
    // Data ends up as none in two ways: string_to_map yields nothing, or it yields a JSON null
    // that RepeatTaskData::fromJson turns into none.
    if (const std::optional<Json> data = string_to_map(member(map, "data"))) t.data = RepeatTaskData::fromJson(*data);
    return t;
}

Json RepeatTask::_toJson(bool dataAsText) const {
    Json j = Json::object();
    j["id"] = nullable(taskId);
    j["userid"] = nullable(userId);
    j["createtime"] = nullable(createInSec);
    j["updatetime"] = nullable(updateInSec);
    j["type"] = type;
    j["count"] = nullable(count);
    j["status"] = nullable(status);
    j["packid"] = nullable(packId);
    // Without data the text form is a string of the four letters null, not a JSON null, so the
    // value is a string in both cases.
    if (dataAsText)
        j["data"] = data ? Json(data->toJson().dump()) : Json("null");
    else
        j["data"] = data ? data->toJson() : Json();
    return j;
}

Json RepeatTask::toJson() const { return _toJson(false); }

Json RepeatTask::toDbJson() const { return _toJson(true); }

std::optional<RepeatTask> RepeatTaskListParser::parseItem(const Json& item) { return RepeatTask::fromJson(item); }
