/*
 * Builds two candidate paths from the executable's directory and picks the first that names an
 * existing regular file.
 */
#include "utils/program_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "build/install_layout.h"

QStringList ProgramFiles::candidates(const QString& name) {
    const QDir programDir(QCoreApplication::applicationDirPath());
    return {programDir.filePath(name),
            QDir::cleanPath(programDir.filePath(QStringLiteral(ZELTO_PRIVATE_DIR_FROM_BIN "/") + name))};
}

QString ProgramFiles::find(const QString& name) {
    const QStringList paths = candidates(name);
    for (const QString& path : paths) {
        // A directory of the same name does not match; isFile follows symbolic links.
        if (QFileInfo(path).isFile()) return path;
    }
    return QString();
}
