/*
 * Puts the process-wide singletons into a known state around each test and offers helpers to fill
 * and read them. SetUp wipes everything, opens the store, then installs the texts, toast sink,
 * separators, clock and event recorders; TearDown wipes again before it takes the sink, clock and
 * separators out. The sink and the clock refer to members of the fixture object, so they must not
 * outlive it. Tests log in and store rows through the static helpers, then compare balances and
 * the recorded `events`.
 */
#pragma once

// A clean process for the entry form's tests: a home of its own with a real
// database file, an open preference store, English texts, recorded toasts,
// events and pushes, and a fake clock at a fixed local time in a fixed zone.
#include <gtest/gtest.h>

#include <QStringList>
#include <QVariant>

#include "account/account_manager.h"
#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/category.h"
#include "bean/user.h"
#include "book/book_manager.h"
#include "core/config/local_configs.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/toast_sink.h"
#include "core/kv/kv.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "support/test_home.h"
#include "utils/clock.h"
#include "utils/zt_money_formatter.h"

namespace billentrytest {

// 2026-03-10 12:00:00 in Europe/Berlin (UTC+1 then).
inline constexpr qint64 kNowMs = 1773140400000LL;
inline const QString kUser = QStringLiteral("u1");

class BillEntryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The wipe comes before KV::init because it resets KV too; the other way round the store
        // just opened would be lost.
        resetAll();
        KV::init();
        S::load(AppLocale(QStringLiteral("en")));
        ToastSink::install(&toasts);
        ZTMoneyFormatter::setForTests(QStringLiteral("."), QStringLiteral(","));
        zelto::clock::setForTests([this] { return nowMs; });
        listen();
    }
    void TearDown() override {
        resetAll();
        // An empty function replaces the lambda that reads nowMs through `this`, which would
        // dangle once the fixture is destroyed.
        zelto::clock::setForTests({});
        ZTMoneyFormatter::setForTests(QString(), QString());
        ToastSink::install(nullptr);
    }

    static void resetAll() {
        AccountManager::resetForTests();
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        LocalConfigs::resetForTests();
        EventBus::resetForTests();
        DBProvider::db().close();
        KV::resetForTests();
    }

    // Records the asset and bill events (again after resetAll).
    void listen() {
        for (const QLatin1String name : {EventNames::assetDetailChangeSingle, EventNames::assetRefreshLocal,
                                         EventNames::billAdd, EventNames::billEdit}) {
            // One handler body serves all four names, so every listener captures its own copy of
            // the name it was registered for.
            const QString event = name;
            _listeners.push_back(EventBus::makeListener([this, event](const QVariant& argument) {
                if (event == EventNames::assetDetailChangeSingle) {
                    const Asset asset = argument.value<Asset>();
                    // This event carries its asset, so the record shows both: asset 7 with money
                    // 12.5 ends in ":7=12.5". The other three are recorded by name alone.
                    events.append(event + QStringLiteral(":%1=%2").arg(asset.assetId).arg(asset.money));
                } else {
                    events.append(event);
                }
            }));
            EventBus::instance().addListener(event, _listeners.back());
        }
    }

    static void login(const QString& id = kUser) {
        User user;
        user.id = id;
        user.time = 1600000000;
        // A failed ASSERT_TRUE leaves login() but not the calling test, which then runs on without
        // a user.
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("token")));
    }

    static Asset asset(qint64 id, double money, const QString& user = kUser, int status = Asset::kStatusVisible) {
        Asset a(user);
        a.assetId = id;
        a.name = QStringLiteral("asset%1").arg(id);
        a.money = money;
        a.status = status;
        a.type = Asset::kTypeMoney;
        return a;
    }
    static Asset storeAsset(qint64 id, double money, const QString& user = kUser, int status = Asset::kStatusVisible) {
        const Asset a = asset(id, money, user, status);
        AssetDao().insertOrReplace(a);
        return a;
    }
    static double balance(qint64 id) {
        const AssetDao::Ptr a = AssetDao().findById(id);
        // A missing row yields -99999, so a wrong id shows up as a failed comparison instead of a
        // null dereference.
        return a ? a->money : -99999;
    }
    static Category category(qint64 id, int type = 0, qint64 parent = -1) {
        Category c(QStringLiteral("cate%1").arg(id), type);
        c.id = id;
        c.bookId = -1;
        c.userid = kUser;
        c.parentId = parent;
        // The default parent -1 gives level 1; a sub such as 101 under parent 1 gets level 2.
        c.level = parent > 0 ? 2 : 1;
        c.sort = int(id);
        return c;
    }

    // The clock reads this at every call, so a test moves time by assigning it.
    qint64 nowMs = kNowMs;
    RecordingToastSink toasts;
    QStringList events;
    ScopedTimeZone zone{"Europe/Berlin"};
    TestHome home;

private:
    // Declared last and so destroyed first, before the `events` list the listeners append to.
    std::vector<EventBus::Listener> _listeners;
};

}  // namespace billentrytest
