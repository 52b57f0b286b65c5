/*
 * Holds the launch time and the device id in one function-local state, each filled once per run.
 * The device id comes from memory, then from the system preference, then from a newly made UUID
 * that is stored.
 */
#include "core/configs.h"

#include <QUuid>

#include "core/kv/kv.h"
#include "utils/clock.h"
#include "utils/logger.h"

namespace {

const char* const kDeviceIdKey = "local_device_id";

struct ConfigsState {
    QDateTime launchTime;
    std::optional<QString> deviceId;
};

ConfigsState& configsState() {
    static ConfigsState s;
    return s;
}

}  // namespace

void Configs::init() {
    ConfigsState& s = configsState();
    if (!s.launchTime.isValid()) s.launchTime = QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs());
}

QDateTime Configs::launchTime() { return configsState().launchTime; }

QString Configs::getDeviceID() {
    ConfigsState& s = configsState();
    if (s.deviceId) return *s.deviceId;
    const QString key = QString::fromLatin1(kDeviceIdKey);
    QString id;
    try {
        // A stored value of another type throws and leaves id empty, so it is replaced just like a
        // missing one.
        id = KV::getSysString(key).value_or(QString());
    } catch (const KVTypeError&) {
    }
    // The id travels in a request header: anything but a UUID is replaced.
    if (!id.isEmpty() && QUuid::fromString(id).isNull()) {
        logger::loge(QStringLiteral("the stored device id is not a UUID; making a new one"));
        id.clear();
    }
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        KV::saveSysString(key, id);
    }
    s.deviceId = id;
    return id;
}

std::optional<QString> Configs::deviceIdIfRead() { return configsState().deviceId; }

// The stored preference stays, so the next getDeviceID() reads the id from there again.
void Configs::resetForTests() { configsState() = ConfigsState(); }
