#include "ui/common/file_selector.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <initializer_list>

namespace {

FileSelector*& installedFileSelector() {
    static FileSelector* selector = nullptr;
    return selector;
}

// The folder a dialog starts in: the first of the standard folders that
// exists (a folder that is not there would end up as the file's name), else
// the home folder.
QString startFolder(std::initializer_list<QStandardPaths::StandardLocation> locations) {
    for (const QStandardPaths::StandardLocation location : locations) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QDir(folder).exists()) return folder;
    }
    return QDir::homePath();
}

bool isPictureGroup(const FileTypeGroup& group) {
    for (const QString& extension : group.extensions) {
        const QString lower = extension.toLower();
        if (lower != QLatin1String("jpg") && lower != QLatin1String("jpeg") && lower != QLatin1String("png") &&
            lower != QLatin1String("gif") && lower != QLatin1String("bmp") && lower != QLatin1String("webp") &&
            lower != QLatin1String("heic"))
            return false;
    }
    return !group.extensions.isEmpty();
}

}  // namespace

FileSelector& FileSelector::current() {
    static QtFileSelector system;
    return installedFileSelector() ? *installedFileSelector() : system;
}

void FileSelector::install(FileSelector* selector) { installedFileSelector() = selector; }

FilePick QtFileSelector::openFiles(QWidget* parent, const FileTypeGroup& group) {
    QStringList patterns;
    for (const QString& extension : group.extensions) {
        patterns.append(QStringLiteral("*.") + extension);
        patterns.append(QStringLiteral("*.") + extension.toUpper());
    }
    const QString filter = group.label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    return FilePick{QFileDialog::getOpenFileNames(parent, QString(), openFolder(group), filter), std::nullopt};
}

QString QtFileSelector::openFolder(const FileTypeGroup& group) {
    return isPictureGroup(group) ? startFolder({QStandardPaths::PicturesLocation, QStandardPaths::DocumentsLocation})
                                 : startFolder({QStandardPaths::DownloadLocation, QStandardPaths::DocumentsLocation});
}

std::optional<QString> QtFileSelector::saveFile(QWidget* parent, const QString& suggestedName) {
    const bool picture = isPictureGroup(FileTypeGroup{QString(), {QFileInfo(suggestedName).suffix()}});
    const QString folder = picture ? startFolder({QStandardPaths::PicturesLocation, QStandardPaths::DocumentsLocation})
                                   : startFolder({QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation});
    const QString start = QDir(folder).filePath(suggestedName);
    const QString path = QFileDialog::getSaveFileName(parent, QString(), start);
    if (path.isEmpty()) return std::nullopt;
    return path;
}
