#pragma once

#include <QElapsedTimer>

#include "account/account_manager.h"
#include "bean/user.h"
#include "book/book_manager.h"
#include "core/config/local_configs.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/eventbus/event_bus.h"
#include "core/kv/kv.h"
#include "core/network/abs_request.h"
#include "core/server_host_config.h"
#include "core/configs.h"
#include "core/host_settings.h"
#include "core/image_host_config.h"
#include "core/network/proxy/proxy_http_overrides.h"
#include "core/network/shared_http_client.h"
#include "imageupload/network_image_cache.h"
#include "support/test_home.h"
#include "support/test_server.h"
#include "ui/widget/network_pictures.h"
#include "ui/widget/picker_fixture.h"

// A picker fixture whose program talks to one zelto-server for the suite,
// with user "u1" logged in and a database and preference store of its own.
class ServerPickerFixture : public PickerFixture {
protected:
    using Json = nlohmann::ordered_json;

    static void SetUpTestSuite() { _server = std::make_unique<TestServer>(); }
    static void TearDownTestSuite() { _server.reset(); }

    void SetUp() override {
        ASSERT_TRUE(_server->isRunning()) << _server->error().toStdString();
        ASSERT_TRUE(_server->reset());
        qputenv("ZELTO_API_HOST", _server->baseUrl().toUtf8());
        resetAccounts();
        KV::init();
        AbsRequest::setAccountHooks({[] { return AccountManager::instance().token(); }, [] {}});
        PickerFixture::SetUp();
        User user;
        user.id = QStringLiteral("u1");
        user.platform = User::kPlatformEmail;
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("tok")));
        AccountManager::instance().afterLogin();
    }
    void TearDown() override {
        // Pictures still loading end here, not in a later test.
        NetworkPictures::resetForTests();
        NetworkImageCache::resetForTests();
        PickerFixture::TearDown();
        AbsRequest::setAccountHooks({});
        resetAccounts();
        qunsetenv("ZELTO_API_HOST");
    }

    static void resetAccounts() {
        AccountManager::resetForTests();
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        LocalConfigs::resetForTests();
        EventBus::resetForTests();
        // Hosts, proxy and the shared client as a new process has them.
        SharedHttpClient::resetForTests();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ServerHostConfig::resetForTests();
        ImageHostConfig::resetForTests();
        ProxyHttpOverrides::resetForTests();
        Configs::resetForTests();
        HostSettings::reset();
        DBProvider::db().close();
        KV::resetForTests();
    }

    // How long the waits below run before they give up. It only ends a
    // failing test: a loaded machine may take seconds to answer.
    static constexpr qint64 kWaitMs = 30000;

    // The requests to the path the server has seen, waiting for `count` of
    // them.
    static QList<Json> requestsTo(const std::string& path, int count) {
        QList<Json> found;
        QElapsedTimer waited;
        waited.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            found.clear();
            for (const Json& request : _server->requests()) {
                const std::string seen = request.value("path", std::string());
                if (seen.size() >= path.size() && seen.compare(seen.size() - path.size(), path.size(), path) == 0)
                    found.append(request);
            }
        } while (found.size() < count && waited.elapsed() < kWaitMs);
        return found;
    }

    // Runs events until the condition holds (up to kWaitMs).
    static bool waitFor(const std::function<bool()>& condition) {
        QElapsedTimer waited;
        waited.start();
        while (!condition() && waited.elapsed() < kWaitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

    TestHome _home;
    static inline std::unique_ptr<TestServer> _server;
};
