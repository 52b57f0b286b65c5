/*
 * Runs book tests as a logged-in client against a live test server. SetUp points the client at
 * that server through ZELTO_API_HOST, resets the shared managers, installs the toast sink, clock
 * and account hooks, then logs in, starts BookManager and finally begins recording events.
 * TearDown takes these down before the base class does its own cleanup. Tests create books on the
 * server or build and store rows locally, act, and then compare the recorded toasts, events and
 * requests.
 */
#pragma once

// A logged-in user "u1" against one zelto-server for the suite, with a real
// database file and preference store in a home of its own, recorded toasts
// and events, and the program clock fixed (movable).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QVariantList>
#include <qcoro/qcorotask.h>

#include "account/account_manager.h"
#include "bean/user.h"
#include "book/book_manager.h"
#include "core/config/local_configs.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/toast_sink.h"
#include "core/network/abs_request.h"
#include "core/network/api/book_api.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "support/server_host_test.h"
#include "utils/clock.h"

namespace booktest {

inline const QString kBookUser = QStringLiteral("u1");
// 2026-03-10 11:00:00 UTC.
inline constexpr qint64 kBookStartMs = 1773140400000LL;

class BookListFixture : public ServerHostTest {
protected:
    using Json = nlohmann::ordered_json;

    void SetUp() override {
        ServerHostTest::SetUp();
        // An ASSERT in the base SetUp leaves only that function, so the failure has to be checked
        // here before _server is used.
        if (HasFatalFailure()) return;
        qputenv("ZELTO_API_HOST", _server->baseUrl().toUtf8());
        resetAccounts();
        KV::init();
        S::load(AppLocale(QStringLiteral("en")));
        ToastSink::install(&toasts);
        nowMs = kBookStartMs;
        // The lambda reads nowMs at each call, so a test moves the clock by assigning nowMs.
        zelto::clock::setForTests([this] { return nowMs; });
        // The token is looked up when asked for, so a test can log in as another user without
        // installing the hooks again.
        AbsRequest::setAccountHooks({[] { return AccountManager::instance().token(); }, [] {}});
        ASSERT_NE(DBProvider::db().tryOpen().state, DbOpenStatus::State::Failed);
        login();
        BookManager::instance().init();
        // Registered last, so whatever login and init announce does not appear in events.
        listen();
    }
    void TearDown() override {
        // The handlers, the clock and the toast sink point into this object, so all are released
        // before it is destroyed.
        _listeners.clear();
        AbsRequest::setAccountHooks({});
        resetAccounts();
        ToastSink::install(nullptr);
        zelto::clock::setForTests({});
        qunsetenv("ZELTO_API_HOST");
        ServerHostTest::TearDown();
    }

    static void resetAccounts() {
        AccountManager::resetForTests();
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        LocalConfigs::resetForTests();
        EventBus::resetForTests();
        DBProvider::db().close();
    }

    // Returns void because ASSERT_TRUE needs it; a failed login marks the test failed, but the
    // caller carries on.
    static void login(const QString& id = kBookUser) {
        User user;
        user.id = id;
        user.platform = User::kPlatformEmail;
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("tok")));
    }

    // Records the book events: "book.submit:<id>", "book.rangechanged",
    // "book.switch", "book_refresh_local" (with ":<kind>" when given).
    void listen() {
        for (const QLatin1String name : {EventNames::bookSubmit, EventNames::bookRangeChanged, EventNames::bookSwitch,
                                         EventNames::bookRefreshLocal}) {
            const QString event = name;
            // The name is captured by value because event ends with this pass of the loop, while
            // the handler lives on.
            _listeners.push_back(EventBus::makeListener([this, event](const QVariant& argument) {
                QString entry = event;
                // A Book with id 7 adds ":7", a list starting with 2 adds ":2", and an empty or
                // missing argument leaves the bare event name.
                if (argument.metaType() == QMetaType::fromType<Book>())
                    entry += QStringLiteral(":%1").arg(static_cast<const Book*>(argument.constData())->bookId);
                else if (argument.isValid() && !argument.toList().isEmpty())
                    entry += QStringLiteral(":%1").arg(argument.toList().first().toInt());
                events.append(entry);
            }));
            EventBus::instance().addListener(event, _listeners.back());
        }
    }

    // A book created on the server for u1 ("book/submit"); its id.
    qint64 serverBook(const QString& name, const Json& extra = Json::object()) {
        Json v = extra;
        v["name"] = name.toStdString();
        const APIResult result = QCoro::waitFor(BookAPI().submit(kBookUser, v));
        const Book* book = result.dataAs<Book>();
        EXPECT_TRUE(book) << result.em.value_or(QString()).toStdString();
        // A failed submit does not stop the test; the caller goes on with id 0.
        return book ? book->bookId : 0;
    }

    static Book book(qint64 id, int visible = 1, std::optional<int> sort = 0, qint64 createtime = 0) {
        Book b(id, kBookUser);
        b.name = QStringLiteral("Book %1").arg(id);
        b.cover = QStringLiteral("-");
        b.visible = visible;
        b.sort = sort;
        b.createtimeInSec = createtime;
        return b;
    }
    static void store(const QList<Book>& books) {
        for (const Book& b : books) BookDao().insertOrReplace(b);
    }
    static QList<qint64> ids(const QList<Book>& books) {
        QList<qint64> out;
        for (const Book& b : books) out.append(b.bookId);
        return out;
    }
    // The recorded requests of the path, oldest first.
    static QList<Json> requestsTo(const char* path) {
        QList<Json> out;
        for (const Json& request : _server->requests())
            if (request.value("path", std::string()) == path) out.append(request);
        return out;
    }

    qint64 nowMs = kBookStartMs;
    RecordingToastSink toasts;
    QStringList events;
    // Derived fixtures add their own handlers here, so TearDown drops them as well.
    std::vector<EventBus::Listener> _listeners;
};

}  // namespace booktest
