#include "utils/app_paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// Makes the folder when it is missing, and takes group and other access
// away from it every time: a folder made by an earlier version, or opened up
// by hand, becomes owner-only again. No permission is ever added.
QString ensureOwnerOnlyDir(const QString& path) {
    QDir dir(path);
    if (!dir.exists()) dir.mkpath(QStringLiteral("."));
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(dir.absolutePath());
    struct stat st {};
    if (::stat(native.constData(), &st) == 0 && (st.st_mode & 077) != 0)
        ::chmod(native.constData(), st.st_mode & 07700);
#else
    QFile::setPermissions(path, QFile::permissions(path) &
                                    (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser));
#endif
    return dir.absolutePath();
}

}  // namespace

QString AppPaths::appDataDir() {
    const QByteArray home = qgetenv("ZELTO_HOME");
    if (!home.isEmpty()) return ensureOwnerOnlyDir(QString::fromLocal8Bit(home));
    return ensureOwnerOnlyDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString AppPaths::documentsDir() {
    const QByteArray home = qgetenv("ZELTO_HOME");
    // Under ZELTO_HOME the documents folder is a sub-folder, so a test can
    // put a file "in documents" without reaching the user's own.
    if (!home.isEmpty()) return QDir(QString::fromLocal8Bit(home)).filePath(QStringLiteral("Documents"));
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString AppPaths::tempDir() { return QStandardPaths::writableLocation(QStandardPaths::TempLocation); }

QString AppPaths::cacheDir() {
    const QByteArray home = qgetenv("ZELTO_HOME");
    if (!home.isEmpty()) return ensureOwnerOnlyDir(QDir(QString::fromLocal8Bit(home)).filePath(QStringLiteral("cache")));
    return ensureOwnerOnlyDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}

QString AppPaths::cacheSubDir(const QString& name) { return ensureOwnerOnlyDir(QDir(cacheDir()).filePath(name)); }

QString AppPaths::appDataFile(const QString& name) { return QDir(appDataDir()).filePath(name); }
