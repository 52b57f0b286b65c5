#pragma once

#include <functional>

#include "endpoint_module.h"

// The repeat-task module: the user's recurring bills.
//   repeat_task/submit  "uid", "v" task -> {"task", "bills"}
//   repeat_task/toggle  "uid", "did": running (1) <-> paused (0) ->
//                       {"task", "bills"}
//   repeat_task/delete  "uid", "did"
//   repeat_task/list    "uid", "page", "flts" {"sort"} -> {"list"}
// Every request of the module, and every bill pull, first books the runs of the user's running
// tasks that fell due up to today (the server's clock, local days): one
// bill per run with the task's pack id, counted in "count"; a task whose
// end is reached is done (status -1). Submit and toggle answer the bills
// they booked.
class RepeatTaskModule final : public EndpointModule {
public:
    using BookBill = std::function<void(const QString& uid, const nlohmann::ordered_json& bill)>;

    RepeatTaskModule(ServerState& state, std::function<qint64()> clockMs = {}, BookBill bookBill = {});

    // Whether a task's rule runs on the day (the start being the rule's
    // first day); false for a rule it cannot read.
    static bool runsOn(const Json& repeat, const QDate& start, const QDate& day);
    // Books the due runs of the user's tasks (also before a bill pull).
    void runDueFor(const QString& uid) { _runAll(uid); }

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;

private:
    // Books the task's due runs; the bills made.
    Json _runDue(const QString& uid, Json& task);
    Json _runAll(const QString& uid, const QString& onlyId = QString());

    std::function<qint64()> _clockMs;
    BookBill _bookBill;
};
