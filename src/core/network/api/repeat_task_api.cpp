/*
 * Posts the requests for recurring bills. A private helper sets the path and the user id, then
 * submit sends a whole task as JSON text while toggle and remove send only its id. Submit and
 * toggle share a parser, so their results can be handled alike.
 */
#include "core/network/api/repeat_task_api.h"

#include <nlohmann/json.hpp>

#include "bean/filter/sort_filter.h"
#include "bean/repeat_task.h"
#include "core/network/api/api_post.h"
#include "core/network/api/api_support.h"
#include "core/network/parser/empty_parser.h"
#include "core/network/parser/repeat_task_submit_bean.h"

namespace {

CommonRequest repeatTaskRequest(const char* action, const QString& userId) {
    CommonRequest request;
    request.path(QStringLiteral("repeat_task"), QString::fromLatin1(action)).userId(userId);
    return request;
}

}  // namespace

QCoro::Task<APIResult> RepeatTaskAPI::submit(const QString& userId, const RepeatTask& task) {
    CommonRequest request = repeatTaskRequest("submit", userId);
    request.value(api_support::jsonText(task.toJson()));
    return api_support::postWith<RepeatTaskSubmitParser>(request);
}

// The wanted state is not sent, only the id, so the caller has to take the outcome from the reply.
QCoro::Task<APIResult> RepeatTaskAPI::toggle(const QString& userId, qint64 taskId) {
    CommonRequest request = repeatTaskRequest("toggle", userId);
    request.dataId(taskId);
    return api_support::postWith<RepeatTaskSubmitParser>(request);
}

QCoro::Task<APIResult> RepeatTaskAPI::remove(const QString& userId, qint64 taskId) {
    CommonRequest request = repeatTaskRequest("delete", userId);
    request.dataId(taskId);
    return api_support::postWith<EmptyParser>(request);
}

QCoro::Task<APIResult> RepeatTaskAPI::list(const QString& userId, const SortFilter& sortFilter) {
    nlohmann::ordered_json filters;
    filters["sort"] = sortFilter.getValue().toStdString();
    CommonRequest request = repeatTaskRequest("list", userId);
    // The page index is fixed at 0, so later pages can't be requested through this method. The
    // filter text is an object with the sort value under "sort".
    request.pageIndex(0).param(QStringLiteral("flts"), api_support::jsonText(filters));
    return api_support::postWith<RepeatTaskListParser>(request);
}
