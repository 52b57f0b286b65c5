/*
 * Assembles the parameters of a usage event from app, system, locale, time and screen data, then
 * discards them. logEvent skips events without a name and otherwise only runs logEventParameters,
 * which can also be called alone to see the resulting map.
 */
#include "appupkit/log_event_handler.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include "utils/clock.h"
#include "utils/package_utils.h"

QMap<QString, QString> logEventParameters(const QMap<QString, QString>& parameters) {
    const PackageInfo info = PackageUtils::getPackageInfoCompat();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs());
    QMap<QString, QString> out;
    out.insert(QStringLiteral("appVersionName"), info.version);
    out.insert(QStringLiteral("appVersionCode"), info.buildNumber);
    out.insert(QStringLiteral("osVersion"), QStringLiteral("windows-null"));
    out.insert(QStringLiteral("osType"), QStringLiteral("windows"));
    out.insert(QStringLiteral("locale"), QLocale::system().name());
    // Qt gives the offset in seconds; this stores minutes, so UTC+2 turns 7200 into "120" and
    // zones west of UTC are negative.
    out.insert(QStringLiteral("timeZoneOffset"), QString::number(now.offsetFromUtc() / 60));
    out.insert(QStringLiteral("timeZone"), now.timeZoneAbbreviation());
    QString screenSize = QStringLiteral("0x0");
    // Without a GUI application or a screen, as in a console run, the size stays "0x0".
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::primaryScreen()) {
        const QSize size = QGuiApplication::primaryScreen()->size();
        screenSize = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    }
    out.insert(QStringLiteral("screenSize"), screenSize);
    // Inserted last, so a given entry replaces a default of the same key, while an empty value
    // leaves the default standing.
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        if (!it.key().isEmpty() && !it.value().isEmpty()) out.insert(it.key(), it.value());
    return out;
}

QCoro::Task<> logEvent(QString name, QMap<QString, QString> parameters) {
    if (name.isEmpty()) co_return;
    // Exceptions end here, so a failure while building the parameters does not reach the code that
    // reports the event.
    try {
        const QMap<QString, QString> event = logEventParameters(parameters);
        Q_UNUSED(event);  // usage events are not collected
    } catch (...) {
    }
    co_return;
}
