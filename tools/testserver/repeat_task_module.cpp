#include "repeat_task_module.h"

#include "json_fields.h"

#include <QDateTime>

RepeatTaskModule::RepeatTaskModule(ServerState& state)
    : EndpointModule(state, {
                                {"repeat_task/submit", "uid v"},
                                {"repeat_task/toggle", "uid did"},
                                {"repeat_task/delete", "uid did"},
                                {"repeat_task/list", "uid page flts"},
                            }) {}

ServerReply RepeatTaskModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    const QString module = QStringLiteral("repeat_task");
    const QString name = QStringLiteral("tasks");
    auto submitted = [](const Json& task) { return Json{{"task", task}, {"bills", Json::array()}}; };
    if (path == QLatin1String("repeat_task/list")) {
        const auto filters = jsonField(request, "flts");
        if (!filters || !filters->is_object() || !(*filters)["sort"].is_string())
            return refuse(QStringLiteral("flts must hold the sort"));
        return ok(listData(collection(module, uid, name)));
    }
    if (path == QLatin1String("repeat_task/submit")) {
        const auto v = jsonField(request, "v");
        if (!v || !v->is_object() || !v->contains("type")) return refuse(QStringLiteral("v must be a task with a type"));
        Json task = *v;
        if (!task.contains("status") || !task["status"].is_number_integer()) task["status"] = 1;
        if (!task.contains("createtime") || task["createtime"].is_null()) task["createtime"] = QDateTime::currentSecsSinceEpoch();
        task["updatetime"] = QDateTime::currentSecsSinceEpoch();
        Json stored = upsertRecord(module, uid, name, task);
        // The bills of a task carry its pack id: a new task gets one.
        if (JsonFields::storedInt(stored, "packid", 0) <= 0) {
            stored["packid"] = newId();
            stored = upsertRecord(module, uid, name, stored);
        }
        return ok(submitted(stored));
    }
    const QString id = textField(request, "did");
    Json task = findRecord(module, uid, name, id);
    if (task.is_null()) return notFound(QStringLiteral("repeat task"));
    if (path == QLatin1String("repeat_task/delete")) {
        removeRecord(module, uid, name, id);
        return ok();
    }
    // Pausing and resuming move between running (1) and paused (0); a
    // finished or failed task is paused, as the client shows it.
    task["status"] = JsonFields::storedInt(task, "status", 1) == 0 ? 1 : 0;
    task["updatetime"] = QDateTime::currentSecsSinceEpoch();
    return ok(submitted(upsertRecord(module, uid, name, task)));
}
