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

#include "account/account_manager.h"
#include "bean/repeat_task.h"
#include "bean/user.h"
#include "book/book_manager.h"
#include "core/config/local_configs.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/toast_sink.h"
#include "core/network/api/repeat_task_api.h"
#include "core/network/parser/repeat_task_submit_bean.h"
#include "database/repeat_task_dao.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "support/server_host_test.h"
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

class RepeatServerTest : public ServerHostTest {
protected:
    using Json = nlohmann::ordered_json;

    void SetUp() override {
        ServerHostTest::SetUp();
        if (HasFatalFailure()) return;
        zelto::intl::resetForTests();
        S::load(AppLocale(QStringLiteral("en")));
        qputenv("ZELTO_API_HOST", _server->baseUrl().toUtf8());
        resetEngine();
        _nowMs = repeatNowMs();
        zelto::clock::setForTests([this] { return _nowMs; });
        // The server runs the tasks by the same day as the program.
        setServerClock(_nowMs);
        ToastSink::install(&toasts);
        User user;
        user.id = kRepeatUser;
        user.time = 1600000000;
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("token")));
        for (const QLatin1String name :
             {EventNames::assetRefreshForce, EventNames::billMainRefreshLocal, EventNames::repeatTaskRefreshLoc}) {
            eventBus().addListener(QString(name), EventBus::makeListener(
                                                      [this, name](const QVariant&) { events.append(QString(name)); }));
        }
    }
    void TearDown() override {
        ToastSink::install(nullptr);
        zelto::clock::setForTests({});
        resetEngine();
        qunsetenv("ZELTO_API_HOST");
        ServerHostTest::TearDown();
    }
    static void resetEngine() {
        AccountManager::resetForTests();
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        LocalConfigs::resetForTests();
        EventBus::resetForTests();
        DBProvider::db().close();
    }

    static void setServerClock(qint64 ms) {
        ASSERT_EQ(_server->call("POST", QStringLiteral("__control/clock"), QByteArray::fromStdString(Json{{"ms", ms}}.dump()))
                      .status,
                  200);
    }

    // The task as the server stored it (not stored locally).
    RepeatTask serverTask(const RepeatTask& task, const QString& user = kRepeatUser) {
        const APIResult made = QCoro::waitFor(RepeatTaskAPI().submit(user, task));
        EXPECT_TRUE(made.isSuccess()) << made.em.value_or(QString()).toStdString();
        const auto* bean = made.dataAs<RepeatTaskSubmitBean>();
        if (!bean || !bean->task) return task;
        return *bean->task;
    }

    QList<Json> requestsOf(const char* path) {
        QList<Json> out;
        for (const auto& r : _server->requests())
            if (r.value("path", std::string()) == path) out.append(r);
        return out;
    }
    // The server answers the next request to the path with this code.
    void failPath(const char* path, int ec = 500) {
        ASSERT_TRUE(_server->script({{"path", path}, {"ec", ec}, {"em", "busy"}, {"times", 1}}));
    }

    ScopedTimeZone _zone{"Europe/Berlin"};
    RecordingToastSink toasts;
    QStringList events;
    qint64 _nowMs = 0;
};

}  // namespace repeattest
