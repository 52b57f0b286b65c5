#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "core/network/api/api_result.h"

class SortFilter;
class RepeatTask;

// The repeat-task module ("repeat_task/..."): recurring bills. Make one per
// call.
class RepeatTaskAPI {
public:
    // "repeat_task/submit" and "repeat_task/toggle" (pauses or resumes): the
    // data is a RepeatTaskSubmitBean.
    QCoro::Task<APIResult> submit(const QString& userId, const RepeatTask& task);
    QCoro::Task<APIResult> toggle(const QString& userId, qint64 taskId);
    QCoro::Task<APIResult> remove(const QString& userId, qint64 taskId);
    // "repeat_task/list": always the first page; the sort filter as for
    // InstallmentAPI::list. The data is a QList<RepeatTask>.
    QCoro::Task<APIResult> list(const QString& userId, const SortFilter& sortFilter);
};
