#pragma once

// A clean process state for the tests of the login holder, the current book
// and the configuration switches: a home of its own, an open preference
// store, no login, empty caches and bus, no database open; toasts, events
// and log lines are recorded.
#include <gtest/gtest.h>

#include <QStringList>
#include <QVariant>

#include "account/account_manager.h"
#include "bean/json_utils.h"
#include "bean/user.h"
#include "book/book_manager.h"
#include "core/config/local_configs.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/eventbus/event_bus.h"
#include "core/functions/toast_sink.h"
#include "core/image_host_config.h"
#include "core/kv/kv.h"
#include "core/server_host_config.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "support/test_home.h"
#include "utils/logger.h"

namespace accounttest {

class AccountFixture : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        KV::init();
        S::load(AppLocale(QStringLiteral("en")));
        ToastSink::install(&_toasts);
        logger::captureForTests(true);
    }
    void TearDown() override {
        resetAll();
        ToastSink::install(nullptr);
        logger::captureForTests(false);
    }

    static void resetAll() {
        AccountManager::resetForTests();
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        LocalConfigs::resetForTests();
        EventBus::resetForTests();
        ServerHostConfig::resetForTests();
        ImageHostConfig::resetForTests();
        DBProvider::db().close();
        KV::resetForTests();
    }

    static User makeUser(const QString& id, std::optional<qint64> registered = 1700000000) {
        User u;
        u.id = id;
        u.name = QStringLiteral("Ann Secret");
        u.email = QStringLiteral("ann.secret@example.com");
        u.platform = User::kPlatformEmail;
        u.time = registered;
        return u;
    }

    static QString userText(const User& u) { return QString::fromStdString(u.toJson().dump()); }

    // The login a previous run left behind, in the current stored form.
    static void storeLogin(const User& u, const std::optional<QString>& token) {
        KV::saveSysString(QStringLiteral("u_account_datav2"), userText(u), true);
        if (token) KV::saveSysString(QStringLiteral("u_actok2_") + u.id, token, true);
    }

    // Logs in as a login page would.
    static void login(const User& u, const QString& token) {
        ASSERT_TRUE(accountManager().onPreLogin(u, token));
        accountManager().afterLogin();
    }

    // Records every post of the names, as "name:argument".
    void recordEvents(const QStringList& names) {
        for (const QString& name : names) {
            eventBus().addListener(name, EventBus::makeListener([this, name](const QVariant& arg) {
                _events.append(name + QLatin1Char(':') + describe(arg));
            }));
        }
    }

    static QString describe(const QVariant& arg) {
        if (!arg.isValid()) return QStringLiteral("-");
        if (arg.typeId() == QMetaType::Bool) return arg.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        if (arg.typeId() == QMetaType::QVariantList) {
            QStringList items;
            for (const QVariant& v : arg.toList()) items.append(v.toString());
            return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        return arg.toString();
    }

    TestHome _home;
    RecordingToastSink _toasts;
    QStringList _events;
};

}  // namespace accounttest
