/*
 * Puts the process-wide account, book, config, event and database state back to a known start
 * around each test, and turns what the server recorded into values a test can compare. SetUp
 * points the requests at the server and installs the clock, the toast sink and the token hook; a
 * test then logs in, stores bills and passes a sync task to run. The outcome is read from
 * _syncEvents, _toasts, the local bills or pushSizes. resetSync also empties the event bus, so
 * listeners have to be added after it.
 */
#pragma once

// A logged-in user against the stand-in server, with a database file of its
// own, a fixed quiet clock and recorded toasts and sync events.
#include <gtest/gtest.h>

#include <QStringList>
#include <QVariant>
#include <memory>
#include <qcoro/qcorotask.h>

#include "account/account_manager.h"
#include "bean/bill.h"
#include "bean/user.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/toast_sink.h"
#include "core/host_test_support.h"
#include "core/network/abs_request.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/snyc/sync_state.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "support/server_host_test.h"
#include "support/test_server.h"
#include "utils/app_helper.h"
#include "utils/clock.h"

namespace synctest {

// 2026-03-03 10:00 in Shanghai: no peak period.
constexpr qint64 kQuietMs = 1772503200000;
// 2026-12-10 21:00 in Shanghai: a peak period evening.
constexpr qint64 kPeakMs = 1796907600000;

using json = nlohmann::ordered_json;

class SyncFixture : public ServerHostTest {
protected:

    void SetUp() override {
        ServerHostTest::SetUp();
        // A fatal failure in the base SetUp ends only that function, so it is checked here before
        // _server is used.
        if (HasFatalFailure()) return;
        qputenv("ZELTO_API_HOST", _server->baseUrl().toUtf8());
        // The clock reads _nowMs at each call, so a test moves time on by changing the field, as
        // in _nowMs += 60000 for a minute.
        zelto::clock::setForTests([this] { return _nowMs; });
        app_helper::resetForTests();
        resetSync();
        S::load(AppLocale(QStringLiteral("en")));
        ToastSink::install(&_toasts);
        AbsRequest::setAccountHooks({[] { return AccountManager::instance().token(); }, [] {}});
        listenForSyncEvents();
    }
    // Records the counts of "bill.on_sync_success" (again after a resetSync).
    void listenForSyncEvents() {
        _syncEvents.clear();
        eventBus().addListener(EventNames::billOnSyncSuccess, EventBus::makeListener([this](const QVariant& arg) {
            const QVariantList list = arg.toList();
            // A list of one, such as [3], is recorded as 3; an event of another shape is kept as
            // -1, so it still shows up in the comparison.
            _syncEvents.append(list.size() == 1 ? list[0].toInt() : -1);
        }));
    }
    void TearDown() override {
        // The listeners and the clock hold this fixture and the sink is its member, so they are
        // all taken out before it is destroyed.
        resetSync();
        AbsRequest::setAccountHooks({});
        ToastSink::install(nullptr);
        app_helper::resetForTests();
        zelto::clock::setForTests({});
        HostConfigTest::TearDown();
    }

    static void resetSync() {
        DataSyncerV2::resetForTests();
        AccountManager::resetForTests();
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        EventBus::resetForTests();
        DBProvider::db().close();
        refreshSyncStatus(false);
    }

    // Each user gets a token of his own, "tok-u1" for u1. The assertion leaves only this function,
    // so after a failed login the calling test still runs on.
    static void login(const QString& userId) {
        User u;
        u.id = userId;
        u.name = QStringLiteral("Ann");
        u.platform = User::kPlatformEmail;
        ASSERT_TRUE(accountManager().onPreLogin(u, QStringLiteral("tok-") + userId));
        accountManager().afterLogin();
    }

    static Bill makeBill(qint64 id, const QString& userId, int status = Bill::kStatusChanged, qint64 book = -1) {
        Bill b;
        b.id = id;
        b.userid = userId;
        b.bookId = book;
        b.money = 12.5;
        b.status = status;
        // Seconds, unlike the clock's milliseconds: 3200 seconds before kQuietMs.
        b.time = 1772500000;
        b.createtime = 1772500000;
        b.updatetime = 1772500000;
        b.remark = QStringLiteral("lunch %1").arg(id);
        return b;
    }

    // Stores count changed bills of the user with ids from firstId on.
    static void storeBills(const QString& userId, int count, qint64 firstId = 1000) {
        BillDao::List bills;
        for (int i = 0; i < count; ++i) bills.append(std::make_shared<Bill>(makeBill(firstId + i, userId)));
        BillDao().saveAll(bills);
    }

    // The recorded requests of a path.
    static std::vector<json> requestsOf(const char* path) {
        std::vector<json> out;
        for (const json& r : _server->requests())
            if (r["path"] == path) out.push_back(r);
        return out;
    }
    // The number of changed and deleted bills each push carried.
    static std::vector<std::pair<int, int>> pushSizes() {
        std::vector<std::pair<int, int>> sizes;
        // The form's v is JSON text, and changelist inside it is JSON text once more, so it is
        // parsed twice, while dellist is a plain array. An absent list counts as 0: two changes
        // and no dellist give (2, 0).
        for (const json& r : requestsOf("bill/syncall")) {
            const json v = json::parse(r["form"]["v"].get<std::string>());
            const json& bills = v["bills"];
            const int changes =
                bills.contains("changelist") ? int(json::parse(bills["changelist"].get<std::string>()).size()) : 0;
            const int deletes = bills.contains("dellist") ? int(bills["dellist"].size()) : 0;
            sizes.emplace_back(changes, deletes);
        }
        return sizes;
    }

    // Blocks on a nested event loop until the task ends, so timers and network replies are still
    // handled meanwhile.
    static bool run(QCoro::Task<bool> task) { return QCoro::waitFor(std::move(task)); }

    ScopedTimeZone _tz{"Asia/Shanghai"};
    RecordingToastSink _toasts;
    QList<int> _syncEvents;
    qint64 _nowMs = kQuietMs;

};


}  // namespace synctest
