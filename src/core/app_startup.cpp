#include "core/app_startup.h"

#include <exception>
#include <stdexcept>

#include "account/account_manager.h"
#include "bean/bill.h"
#include "book/book_manager.h"
#include "core/auth/local_auth_kit.h"
#include "core/config/user_api_configs.h"
#include "core/configs.h"
#include "core/database/sqlite_adapter.h"
#include "core/database/sqlite_malformed_checker.h"
#include "core/host_settings.h"
#include "core/kv/kv.h"
#include "core/network/abs_request.h"
#include "core/network/proxy/proxy_http_overrides.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/storage_host_config.h"
#include "utils/device_utils.h"
#include "utils/logger.h"
#include "utils/zt_money_formatter.h"

namespace {

template <typename Step>
void runStep(const char* name, Step&& step, QString& firstError) {
    logger::logd(QStringLiteral("Start-up: ") + QLatin1String(name));
    try {
        step();
    } catch (const std::exception& e) {
        const QString error = QStringLiteral("Start-up step %1 failed: %2").arg(QLatin1String(name), QString::fromLocal8Bit(e.what()));
        logger::loge(error);
        if (firstError.isEmpty()) firstError = error;
    }
}

// What the services ask of each other across the layers.
void wireServices() {
    // One image host for every reader: the settings' (or the local
    // server's) host, in the settings and in the bills' addresses alike.
    HostSettings hosts = HostSettings::current();
    hosts.billImageHost = StorageHostConfig::imageHost();
    HostSettings::override(hosts);
    Bill::setBillImageHost(hosts.billImageHost);
    UserApiConfigs::installProviders();
    AbsRequest::setAccountHooks({[] { return AccountManager::instance().token(); },
                                 [] { AccountManager::instance().onLogout(); }});
    // A logout turns the user's app lock off (while the user's scope still
    // holds) and stops a running sync; a deleted book is forgotten by it.
    AccountManager::setLogoutHooks({[] { LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_NONE); },
                                    [] { DataSyncerV2::instance().interrupt(); }});
    BookManager::setSyncBookForgetter([](qint64 bookId) { DataSyncerV2::instance().deleteBook(bookId); });
    // The repair of a damaged database file starts the sync over, so the new
    // file is filled again from the server.
    SqliteMalformedChecker::setSyncHooks({[] { DataSyncerV2::instance().reset(); },
                                          [] { static_cast<void>(DataSyncerV2::instance().startSync()); }});
}

DbOpenStatus& openStatus() {
    static DbOpenStatus status;
    return status;
}

}  // namespace

QString AppStartup::run() {
    QString firstError;
    // One line per step, in the order they run.
    runStep("preferences", [] { KV::init(); }, firstError);
    runStep("account", [] { AccountManager::instance().init(); }, firstError);
    runStep("configuration", [] { Configs::init(); }, firstError);
    runStep("money separators", [] { ZTMoneyFormatter::initFromNative(); }, firstError);
    runStep("tablet flag", [] { DeviceUtils::setTablet(DeviceUtils::isPad()); }, firstError);
    runStep("sqlite engine", [] { SqliteAdapter::initDB(); }, firstError);
    runStep("proxy", [] { ProxyHttpOverrides::install(); }, firstError);
    runStep("service wiring", [] { wireServices(); }, firstError);
    // The file is opened before anything reads from it, so that a file that
    // cannot be opened is reported once, here, rather than by every reader.
    runStep("database", [] {
        openStatus() = DBProvider::db().tryOpen();
        if (openStatus().state == DbOpenStatus::State::Failed) throw std::runtime_error(openStatus().message.toStdString());
    }, firstError);
    runStep("current book", [] { bookManager().init(); }, firstError);
    return firstError;
}

const DbOpenStatus& AppStartup::databaseStatus() { return openStatus(); }

const DbOpenStatus& AppStartup::startNewDatabase() {
    DataSyncerV2::instance().reset();
    openStatus() = DBProvider::db().startNewDatabase();
    if (openStatus().state != DbOpenStatus::State::Failed) {
        QString error;
        runStep("current book", [] { bookManager().init(); }, error);
    }
    return openStatus();
}
