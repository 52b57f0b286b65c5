#include "utils/app_paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

QString ensureOwnerOnlyDir(const QString& path) {
    QDir dir(path);
    if (!dir.exists()) {
        dir.mkpath(QStringLiteral("."));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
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

QString AppPaths::appDataFile(const QString& name) { return QDir(appDataDir()).filePath(name); }
