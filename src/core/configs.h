#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The identity of this installation and of this run: the device id and the
// launch time.
class Configs {
public:
    // Records the launch time; later calls change nothing.
    static void init();
    // The local date-time recorded by init(); invalid before it.
    static QDateTime launchTime();

    // The device id: a version-4 UUID in its text form, made on first use
    // and kept in the system preference "local_device_id" for good. A stored
    // value that is not a UUID is replaced by a new one.
    static QString getDeviceID();
    // The device id if getDeviceID() has already read it in this run.
    static std::optional<QString> deviceIdIfRead();

    // Forgets the launch time and the held device id.
    static void resetForTests();
};
