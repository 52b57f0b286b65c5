#pragma once

#include "home/home_page_initer.h"
#include "core/server_host_config.h"
#include "utils/package_utils.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "account/account_manager.h"
#include "book/book_manager.h"
#include "core/auth/local_auth_kit.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_malformed_checker.h"
#include "core/eventbus/event_bus.h"
#include "core/kv/kv.h"
#include "core/locale/language_manager.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/delays.h"
#include "core/platform/native_method_channel.h"
#include "core/platform/system_appearance.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/theme/theme_helper.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/test_home.h"
#include "ui/budget/budget_manage_page.h"
#include "ui/base/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/placeholder_page.h"
#include "ui/bill/submit_bill_page.h"
#include "ui/base/toast_layer.h"
#include "utils/clock.h"

// A fresh profile in English, with fake time (delays and the clock), a fake
// lifecycle and the fake system appearance; the singletons start clean and
// are left clean.
class AppShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        resetShellSingletons();
        KV::init();
        // The home's start tasks run a second after start: this build's change
        // log counts as shown, and their requests go to a closed local port.
        KV::saveSysBool(home_page_initer::kShowUpgradeLogPrefix + QString::fromLatin1(PackageUtils::kBuildNumber), true);
        _hadApiHost = qEnvironmentVariableIsSet("ZELTO_API_HOST");
        _apiHost = qgetenv("ZELTO_API_HOST");
        qputenv("ZELTO_API_HOST", "http://127.0.0.1:9/");
        ServerHostConfig::resetForTests();
        zelto::intl::resetForTests();
        S::load(AppLocale(QStringLiteral("en")));
        LanguageManager::setCurrentLocale(AppLocale(QStringLiteral("en")));
        SystemAppearance::install(&system);
        Delays::install(&delays);
        AppLifecycle::install(&lifecycle);
        zelto::clock::setForTests([this] { return now; });
    }

    void TearDown() override {
        flush();
        if (_hadApiHost) qputenv("ZELTO_API_HOST", _apiHost);
        else qunsetenv("ZELTO_API_HOST");
        ServerHostConfig::resetForTests();
        zelto::clock::setForTests({});
        AppLifecycle::install(nullptr);
        Delays::install(nullptr);
        SystemAppearance::install(nullptr);
        resetShellSingletons();
        qApp->setStyleSheet(QString());
    }

    static void resetShellSingletons() {
        NativeMethodChannel::resetForTests();
        LocalAuthKit::resetForTests();
        AccountManager::setLogoutHooks({});
        SqliteMalformedChecker::setSyncHooks({});
        BookManager::setSyncBookForgetter({});
        DataSyncerV2::resetForTests();
        BookManager::resetForTests();
        AccountManager::resetForTests();
        EventBus::resetForTests();
        DBProvider::db().close();
        ThemeProvider::resetForTests();
        LanguageProvider::resetForTests();
        LanguageManager::resetForTests();
        KV::resetForTests();
    }

    bool _hadApiHost = false;
    QByteArray _apiHost;

    // Moves both fake clocks on.
    void advance(int ms) {
        now += ms;
        delays.advance(ms);
        flush();
    }

    static void flush() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // The target of the navigator's top page when it is a placeholder.
    // The name of the top page: a stand-in's target, or the bill entry page
    // with the type it was asked for.
    static QString topPlaceholder(Navigator* nav) {
        if (auto* entry = qobject_cast<SubmitBillPage*>(nav->currentPage())) {
            const int type = entry->presenter().args().initType;
            return type == 0 ? QStringLiteral("SubmitBillPage") : QStringLiteral("SubmitBillPage initType=%1").arg(type);
        }
        if (qobject_cast<BudgetManagePage*>(nav->currentPage())) return QStringLiteral("BudgetManagePage");
        auto* page = qobject_cast<PlaceholderPage*>(nav->currentPage());
        return page ? page->target() : QString();
    }

    static QImage shot(QWidget* widget, const QString& name) {
        flush();
        const QImage image = widget->grab().toImage();
        if (qEnvironmentVariableIsSet("ZELTO_SCREENSHOT_DIR"))
            image.save(qEnvironmentVariable("ZELTO_SCREENSHOT_DIR") + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }

    TestHome profile;
    FakeSystemAppearance system;
    FakeDelays delays;
    FakeAppLifecycle lifecycle;
    qint64 now = 1700000000000;
};
