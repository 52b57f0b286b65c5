#pragma once

// A temporary home with the database and the preference store, user "u51"
// logged in, the "Europe/Berlin" zone, the program clock at Wednesday
// 15 May 2024 10:00 local time, recorded toasts and events, and
// zelto-server behind ZELTO_API_HOST.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "bean/repeat_task.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/network/api/repeat_task_api.h"
#include "core/network/parser/repeat_task_submit_bean.h"
#include "database/repeat_task_dao.h"
#include "support/logged_in_server_test.h"
#include "support/test_home.h"
#include "utils/clock.h"

namespace repeattest {

inline const QString kRepeatUser = QStringLiteral("u51");

inline qint64 repeatNowMs() { return QDateTime(QDate(2024, 5, 15), QTime(10, 0)).toMSecsSinceEpoch(); }

// A task of the type with the rule and the money; the other fields as given.
inline RepeatTask repeatTaskOf(int type, const QString& kind, const QStringList& values, double money,
                               const QString& remark = QString()) {
    RepeatTask task;
    task.type = type;
    RepeatTaskData data;
    data.start = QStringLiteral("2024-05-01");
    data.repeat.type = kind;
    data.repeat.value = values;
    data.money = money;
    data.bookid = -1;
    if (!remark.isEmpty()) data.remark = remark;
    task.data = data;
    return task;
}

class RepeatServerTest : public LoggedInServerTest {
protected:
    void SetUp() override {
        LoggedInServerTest::SetUp();
        if (HasFatalFailure()) return;
        _nowMs = repeatNowMs();
        zelto::clock::setForTests([this] { return _nowMs; });
        // The server runs the tasks by the same day as the program.
        setServerClock(_nowMs);
        loginAs(kRepeatUser);
        recordEvents({EventNames::assetRefreshForce, EventNames::billMainRefreshLocal, EventNames::repeatTaskRefreshLoc});
    }

    // The task as the server stored it (not stored locally).
    RepeatTask serverTask(const RepeatTask& task, const QString& user = kRepeatUser) {
        const APIResult made = QCoro::waitFor(RepeatTaskAPI().submit(user, task));
        EXPECT_TRUE(made.isSuccess()) << made.em.value_or(QString()).toStdString();
        const auto* bean = made.dataAs<RepeatTaskSubmitBean>();
        if (!bean || !bean->task) return task;
        return *bean->task;
    }

    // The server answers the next request to the path with this code.
    static void failPath(const char* path, int ec = 500) { LoggedInServerTest::failPath(path, ec, 1); }

    ScopedTimeZone _zone{"Europe/Berlin"};
    qint64 _nowMs = 0;
};

}  // namespace repeattest
