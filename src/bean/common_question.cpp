/*
 * Converts help questions between records and maps of texts, splitting the steps on reading and
 * joining them on writing.
 */
#include "bean/common_question.h"

#include "bean/json_utils.h"

std::optional<CommonQuestion> CommonQuestion::fromJson(const nlohmann::ordered_json& map) {
    if (map.is_null()) return std::nullopt;
    json_utils::requireMap(map, "common question");
    std::optional<QString> title = json_utils::optText(map, "title");
    if (!title) return std::nullopt;
    CommonQuestion q;
    q.title = *title;
    q.answer = json_utils::optText(map, "answer");
    // Empty lines are kept: "a\n\nb" gives three steps, the middle one empty. A step that itself
    // contains a line feed comes back as two after a round trip.
    if (const std::optional<QString> steps = json_utils::optText(map, "steps"))
        q.steps = steps->split(QLatin1Char('\n'));
    q.url = json_utils::optText(map, "url");
    q.keywords = json_utils::optText(map, "keywords");
    return q;
}

nlohmann::ordered_json CommonQuestion::toJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["title"] = json_utils::fromQString(title);
    j["answer"] = json_utils::nullable(answer);
    // An empty list is written as null, so it reads back as none.
    j["steps"] = steps && !steps->isEmpty() ? json_utils::fromQString(steps->join(QLatin1Char('\n')))
                                            : nlohmann::ordered_json();
    j["url"] = json_utils::nullable(url);
    j["keywords"] = json_utils::nullable(keywords);
    return j;
}
