/*
 * Overrides an environment variable for an object's lifetime. Whether it was set is kept apart
 * from its value, because qgetenv gives an empty array both for an unset variable and for an empty
 * one.
 */
#include "support/test_home.h"

#include <QDir>
#include <ctime>

TestHome::TestHome() {
    _hadPrevious = qEnvironmentVariableIsSet("ZELTO_HOME");
    _previous = qgetenv("ZELTO_HOME");
    qputenv("ZELTO_HOME", _dir.path().toLocal8Bit());
}

TestHome::~TestHome() {
    if (_hadPrevious) qputenv("ZELTO_HOME", _previous);
    else qunsetenv("ZELTO_HOME");
}

QString TestHome::file(const QString& name) const { return QDir(_dir.path()).filePath(name); }

ScopedTimeZone::ScopedTimeZone(const char* tz) {
    _hadPrevious = qEnvironmentVariableIsSet("TZ");
    _previous = qgetenv("TZ");
    qputenv("TZ", tz);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (_hadPrevious) qputenv("TZ", _previous);
    else qunsetenv("TZ");
    tzset();
}
