#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points ZELTO_HOME at a fresh temporary folder for the lifetime of the
// object, and restores the previous value afterwards.
class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    QString path() const { return _dir.path(); }
    QString file(const QString& name) const;

private:
    QTemporaryDir _dir;
    QByteArray _previous;
    bool _hadPrevious = false;
};

// Sets TZ for the lifetime of the object (and calls tzset), restoring it after.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz);
    ~ScopedTimeZone();

private:
    QByteArray _previous;
    bool _hadPrevious = false;
};
