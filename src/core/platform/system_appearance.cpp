/*
 * Finds out whether the desktop prefers dark and reports when that changes. The desktop source
 * starts from the palette, lets a value read from the settings portal over D-Bus override it, and
 * then subscribes to the portal's change signal. The listener unwraps a signalled value and hands
 * it to colorSchemeChanged(), so the first reading and later changes pass through the same rule in
 * darkFromColorScheme(). current() builds this source only when it is asked for and none is
 * installed.
 */
#include "core/platform/system_appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

#include "utils/logger.h"

namespace {

const char* const kPortalService = "org.freedesktop.portal.Desktop";
const char* const kPortalPath = "/org/freedesktop/portal/desktop";
const char* const kPortalSettings = "org.freedesktop.portal.Settings";

SystemAppearance*& installedAppearance() {
    static SystemAppearance* appearance = nullptr;
    return appearance;
}

// The portal wraps the value in one or two variants.
uint appearanceSchemeValue(QVariant value) {
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    // A value that is not a number becomes 0, which counts as no preference.
    return value.toUInt();
}

// Receives the portal's change signal (D-Bus types stay in this file).
class PortalSettingsListener : public QObject {
    Q_OBJECT
public:
    // The owner is also the QObject parent, so the listener is deleted with it and _owner stays
    // valid.
    PortalSettingsListener(DesktopSystemAppearance* owner) : QObject(owner), _owner(owner) {}

public Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
        // The signal reports changes of other settings as well, so they are filtered out here.
        if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) return;
        _owner->colorSchemeChanged(appearanceSchemeValue(value.variant()));
    }

private:
    DesktopSystemAppearance* _owner;
};

}  // namespace

SystemAppearance& SystemAppearance::current() {
    if (SystemAppearance* installed = installedAppearance()) return *installed;
    // The application object becomes the parent and deletes this source at its end. The first call
    // therefore has to come after the application is created, and none may follow its destruction.
    static DesktopSystemAppearance* desktop = new DesktopSystemAppearance(QCoreApplication::instance());
    return *desktop;
}

// Emits nothing, and receivers connected to the previous source stay connected to that one.
void SystemAppearance::install(SystemAppearance* appearance) { installedAppearance() = appearance; }

bool DesktopSystemAppearance::darkFromColorScheme(uint colorScheme, bool paletteDark) {
    if (colorScheme == 1) return true;
    if (colorScheme == 2) return false;
    return paletteDark;
}

DesktopSystemAppearance::DesktopSystemAppearance(QObject* parent) : SystemAppearance(parent) {
    // Read before the application applies a palette of its own.
    _paletteDark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    // Set before the bus is tried, so the early return below leaves a usable answer.
    _dark = _paletteDark;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage read = QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
                                                       QString::fromLatin1(kPortalSettings), QStringLiteral("Read"));
    read << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // Blocks the calling thread, for 500 ms at most, so a portal that hangs delays the start only
    // briefly.
    const QDBusMessage reply = bus.call(read, QDBus::Block, 500);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        _dark = darkFromColorScheme(appearanceSchemeValue(reply.arguments().constFirst()), _paletteDark);
    } else {
        logger::logd(QStringLiteral("SystemAppearance: no settings portal, using the palette"));
    }
    // Subscribed even when the read failed, so a later signal can still correct the palette's
    // answer. The slot is matched by its text at run time: a changed parameter list would still
    // compile but receive nothing.
    bus.connect(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath), QString::fromLatin1(kPortalSettings),
                QStringLiteral("SettingChanged"), new PortalSettingsListener(this),
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

void DesktopSystemAppearance::colorSchemeChanged(uint colorScheme) {
    // With a light palette, a change from 1 to 0 turns dark off; with a dark palette it changes
    // nothing and no signal goes out.
    const bool dark = darkFromColorScheme(colorScheme, _paletteDark);
    if (dark == _dark) return;
    // Stored before the signal, so receivers that call prefersDark() see the new value.
    _dark = dark;
    Q_EMIT changed();
}

void FakeSystemAppearance::setDark(bool dark) {
    if (dark == _dark) return;
    _dark = dark;
    Q_EMIT changed();
}

#include "system_appearance.moc"
