/*
 * Fills a bean from the saved task and its bills, read independently of each other.
 */
#include "core/network/parser/repeat_task_submit_bean.h"

#include "bean/json_utils.h"

using namespace json_utils;

std::optional<RepeatTaskSubmitBean> RepeatTaskSubmitParser::parseFromJson(const Json& data) {
    const Json& map = parser_detail::dataMap(data);
    RepeatTaskSubmitBean bean;
    // The key test leaves the field none when the reply has no task.
    if (has(map, "task")) bean.task = RepeatTask::fromJson(member(map, "task"));
    if (has(map, "bills")) bean.bills = parseList<Bill>(member(map, "bills"), &Bill::fromJson, "bills");
    return bean;
}
