#include "ui/common/file_selector.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace {

FileSelector*& installedFileSelector() {
    static FileSelector* selector = nullptr;
    return selector;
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
    const QString start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return FilePick{QFileDialog::getOpenFileNames(parent, QString(), start, filter), std::nullopt};
}

std::optional<QString> QtFileSelector::saveFile(QWidget* parent, const QString& suggestedName) {
    const QString start = QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)).filePath(suggestedName);
    const QString path = QFileDialog::getSaveFileName(parent, QString(), start);
    if (path.isEmpty()) return std::nullopt;
    return path;
}
