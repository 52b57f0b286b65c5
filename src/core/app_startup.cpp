#include "core/app_startup.h"

#include <exception>
#include <stdexcept>

#include "account/account_manager.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/configs.h"
#include "core/database/sqlite_adapter.h"
#include "core/kv/kv.h"
#include "core/network/abs_request.h"
#include "core/snyc/data_syncer_v2.h"
#include "utils/logger.h"
#include "utils/zt_money_formatter.h"

namespace {

template <typename Step>
void runStep(const char* name, Step&& step, QString& firstError) {
    try {
        step();
    } catch (const std::exception& e) {
        const QString error = QStringLiteral("Start-up step %1 failed: %2").arg(QLatin1String(name), QString::fromLocal8Bit(e.what()));
        logger::loge(error);
        if (firstError.isEmpty()) firstError = error;
    }
}

DbOpenStatus& openStatus() {
    static DbOpenStatus status;
    return status;
}

}  // namespace

QString AppStartup::run() {
    QString firstError;
    runStep("preferences", [] { KV::init(); }, firstError);
    runStep("account", [] { AccountManager::instance().init(); }, firstError);
    runStep("configuration", [] {
        Configs::init();
        ZTMoneyFormatter::initFromNative();
        SqliteAdapter::initDB();
        UserApiConfigs::installProviders();
        AbsRequest::setAccountHooks({[] { return AccountManager::instance().token(); },
                                     [] { AccountManager::instance().onLogout(); }});
        // A logout stops a running sync; a deleted book is forgotten by it.
        AccountManager::setLogoutHooks({{}, [] { DataSyncerV2::instance().interrupt(); }});
        BookManager::setSyncBookForgetter([](qint64 bookId) { DataSyncerV2::instance().deleteBook(bookId); });
    }, firstError);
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
