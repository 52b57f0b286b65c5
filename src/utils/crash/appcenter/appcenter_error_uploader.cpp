/*
 * Turns a reported exception type into a log entry and posts it to the crash-report service.
 * onReport fills the entry through newLog, attaches the exception and awaits _doUpload, which adds
 * the install id and hands both to the HTTP layer. Each of the two coroutines catches standard
 * exceptions and logs them, so such a failure does not reach the code that reported. The install
 * id is held in memory for the run and in the key-value store between runs.
 */
#include "utils/crash/appcenter/appcenter_error_uploader.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QTimeZone>
#include <QUuid>
#include <QWindow>
#include <cmath>

#include "core/configs.h"
#include "core/kv/kv.h"
#include "core/network/app_center_upload_http.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/login_session.h"
#include "utils/package_utils.h"

namespace {

const QString kAppCenterInstallIdKey = QStringLiteral("appcenter_install_id");

QString& appCenterHeldInstallId() {
    static QString id;
    return id;
}

QString appCenterNewUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The window's size in physical pixels; the primary screen's while no
// window shows.
QString appCenterScreenSize() {
    // Without a GUI application there is no window or screen to ask.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QStringLiteral("0x0");
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible()) continue;
        // Qt gives sizes in device-independent pixels: 800 by 600 at a ratio of 1.5 is reported as
        // 1200x900.
        const qreal ratio = window->devicePixelRatio();
        return QStringLiteral("%1x%2").arg(qRound(window->width() * ratio)).arg(qRound(window->height() * ratio));
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const qreal ratio = screen->devicePixelRatio();
        return QStringLiteral("%1x%2")
            .arg(qRound(screen->size().width() * ratio))
            .arg(qRound(screen->size().height() * ratio));
    }
    return QStringLiteral("0x0");
}

}  // namespace

// The type is taken by value so that the coroutine owns its copy while it is suspended.
QCoro::Task<> AppCenterErrorUploader::onReport(QString type) {
    try {
        AppCenterLog log = newLog();
        logger::logd(QStringLiteral("=====AppCenter ExceptionType= ") + type);
        log.exception = AppCenterLogException{type};
        co_await _doUpload(std::move(log));
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("AppCenter report failed: ") + QString::fromUtf8(e.what()));
    }
}

AppCenterLog AppCenterErrorUploader::newLog() {
    AppCenterLog log;
    log.type = QStringLiteral("managedError");
    log.timestamp = QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs());
    log.appLaunchTimestamp = Configs::launchTime();
    log.device = _getDeviceInfo();
    log.userId = _getUserId();
    log.processId = QString::number(QCoreApplication::applicationPid());
    log.id = appCenterNewUuid();
    // Set for each entry, whatever the exception type.
    log.fatal = true;
    return log;
}

QCoro::Task<bool> AppCenterErrorUploader::_doUpload(AppCenterLog log) {
    try {
        const QString installId = _getInstallID();
        // Awaited inside the try block, so that an exception from the post is caught here and
        // becomes false.
        co_return co_await AppCenterUploadHttp::post(std::move(log), installId);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("AppCenter upload failed: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

// Looks in memory first, then in the store, and only then makes a new id; an empty stored text
// counts as none.
QString AppCenterErrorUploader::_getInstallID() {
    QString& held = appCenterHeldInstallId();
    if (!held.isEmpty()) return held;
    std::optional<QString> stored;
    try {
        stored = KV::getSysString(kAppCenterInstallIdKey);
    } catch (const std::exception&) {
        stored.reset();  // not a text: replaced below
    }
    if (stored && !stored->isEmpty()) {
        held = *stored;
        return held;
    }
    // Held before it is saved: should saving throw, this upload fails, but later ones in the run
    // use the same id.
    held = appCenterNewUuid();
    KV::saveSysString(kAppCenterInstallIdKey, held);
    return held;
}

QString AppCenterErrorUploader::_getUserId() {
    const LoginSession& session = LoginSession::current();
    // The user id is empty while nobody is logged in.
    return session.isLoggedIn() ? session.loginUserId() : QString();
}

AppCenterLogDevice AppCenterErrorUploader::_getDeviceInfo() {
    const PackageInfo info = PackageUtils::getPackageInfoCompat();
    AppCenterLogDevice device;
    device.sdkName = QStringLiteral("appcenter.custom");
    device.sdkVersion = QStringLiteral("1.0.1");
    device.appNamespace = info.packageName;
    device.appVersion = info.version;
    device.appBuild = info.buildNumber;
    device.locale = QLocale::system().name();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs());
    // Seconds become minutes: an offset of +05:30 is 19800 seconds and is sent as "330".
    device.timeZoneOffset = QString::number(now.offsetFromUtc() / 60);
    device.timeZone = now.timeZoneAbbreviation();
    device.screenSize = appCenterScreenSize();
    return device;
}

// Clears only the copy in memory; an id in the store is read again at the next upload.
void AppCenterErrorUploader::resetForTests() { appCenterHeldInstallId().clear(); }
