#pragma once

// ServerHostTest with the program's state around one logged-in user: the
// English catalog, ZELTO_API_HOST on the suite's zelto-server, the account,
// book, configuration and event singletons reset before and after each test,
// the local database closed between tests, a fake clock and recorded toasts.
// Suites log in with `loginAs` and reset their own singletons beside
// `resetEngine`.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>

#include <nlohmann/json.hpp>

#include "account/account_manager.h"
#include "bean/user.h"
#include "book/book_manager.h"
#include "core/config/local_configs.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/eventbus/event_bus.h"
#include "core/functions/toast_sink.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "support/server_host_test.h"
#include "utils/clock.h"

class LoggedInServerTest : public ServerHostTest {
protected:
    using Json = nlohmann::ordered_json;

    void SetUp() override {
        ServerHostTest::SetUp();
        if (HasFatalFailure()) return;
        zelto::intl::resetForTests();
        S::load(AppLocale(QStringLiteral("en")));
        qputenv("ZELTO_API_HOST", _server->baseUrl().toUtf8());
        resetEngine();
        ToastSink::install(&toasts);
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

    static void loginAs(const QString& id) {
        User user;
        user.id = id;
        user.time = 1600000000;
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("token")));
    }

    // The program's clock.
    void setNow(qint64 ms) {
        _now = ms;
        zelto::clock::setForTests([this] { return _now; });
    }
    // zelto-server's clock.
    static void setServerClock(qint64 ms) {
        ASSERT_EQ(_server->call("POST", QStringLiteral("__control/clock"), QByteArray::fromStdString(Json{{"ms", ms}}.dump()))
                      .status,
                  200);
    }

    // Each of these events, by name, as it is sent.
    void recordEvents(std::initializer_list<QLatin1String> names) {
        for (const QLatin1String name : names) {
            eventBus().addListener(QString(name), EventBus::makeListener(
                                                      [this, name](const QVariant&) { events.append(QString(name)); }));
        }
    }

    // The requests to the path the server has seen, oldest first.
    static QList<Json> requestsOf(const char* path) {
        QList<Json> out;
        for (const auto& r : _server->requests())
            if (r.value("path", std::string()) == path) out.append(r);
        return out;
    }
    // The server answers the path with this result code: the next `times`
    // requests, or from now on when times is 0.
    static void failPath(const char* path, int ec = 500, int times = 0) {
        Json rule{{"path", path}, {"ec", ec}, {"em", "busy"}};
        if (times > 0) rule["times"] = times;
        ASSERT_TRUE(_server->script(rule));
    }

    // The server holds the next request of the path open for a while, so a
    // test can close the page that sent it before the reply arrives.
    static void holdOpen(const char* path, int delayMs = 300) {
        ASSERT_TRUE(_server->script(Json{{"path", path}, {"delay_ms", delayMs}, {"times", 1}}));
    }

    RecordingToastSink toasts;
    QStringList events;
    qint64 _now = 0;
};
