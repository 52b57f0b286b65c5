/*
 * Picks the files to open or the path to save through a selector that can be swapped at run time.
 * Callers ask current() for the selector, which is the installed one or else a Qt-based one built
 * on demand. Both dialog methods of the Qt one choose a start folder from the kind of file, then
 * go through runFileDialog, which shrinks and centres the dialog over the parent's window. A
 * cancelled dialog comes back as an empty list, which saveFile turns into no value.
 */
#include "ui/common/file_selector.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <initializer_list>

namespace {

// Returns a reference to the static pointer, so install() can assign through it and current()
// reads the same slot. It starts as null.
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

// One extension outside the list makes the whole group a non-picture: {"PNG", "jpg"} passes,
// {"jpg", "pdf"} does not. The final check keeps an empty group from passing for want of a
// mismatch.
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

namespace {

// Runs a Qt file dialog fitted over the program's window. Qt's own dialog
// (there is no desktop portal here) asks for more room than a narrow
// window has; a desktop's native dialog places itself and ignores this.
QStringList runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& start, const QString& filter) {
    QFileDialog dialog(parent, QString(), start, filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
    if (const QWidget* window = parent ? parent->window() : nullptr) {
        // The minimum size has to drop first, as a widget's geometry cannot go below its minimum
        // and the fitted size would be widened again.
        dialog.setMinimumSize(std::min(dialog.minimumWidth(), window->width()),
                              std::min(dialog.minimumHeight(), window->height()));
        dialog.setGeometry(QtFileSelector::placeOver(dialog.sizeHint(), window->geometry()));
    }
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

}  // namespace

FilePick QtFileSelector::openFiles(QWidget* parent, const FileTypeGroup& group) {
    QStringList patterns;
    for (const QString& extension : group.extensions) {
        // Both spellings go in for file systems that tell case apart: "jpg" gives "*.jpg *.JPG".
        patterns.append(QStringLiteral("*.") + extension);
        patterns.append(QStringLiteral("*.") + extension.toUpper());
    }
    const QString filter = group.label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    return FilePick{runFileDialog(parent, QFileDialog::AcceptOpen, openFolder(group), filter), std::nullopt};
}

QString QtFileSelector::openFolder(const FileTypeGroup& group) {
    return isPictureGroup(group) ? startFolder({QStandardPaths::PicturesLocation, QStandardPaths::DocumentsLocation})
                                 : startFolder({QStandardPaths::DownloadLocation, QStandardPaths::DocumentsLocation});
}

QString QtFileSelector::saveFolder(const QString& suggestedName) {
    // Only the part after the last dot counts, so "a.b.png" is a picture. A name without a dot
    // gives an empty suffix, which matches no picture type and leads to the documents.
    if (isPictureGroup(FileTypeGroup{QString(), {QFileInfo(suggestedName).suffix()}})) {
        // A picture belongs in the pictures folder, even the first one.
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        // mkpath also returns true when the folder is already there.
        if (!pictures.isEmpty() && QDir().mkpath(pictures)) return pictures;
        return startFolder({QStandardPaths::DocumentsLocation});
    }
    return startFolder({QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation});
}

QRect QtFileSelector::placeOver(const QSize& wanted, const QRect& window) {
    // A dialog wanting 800 by 600 over a 400 by 700 window at (100, 50) becomes 400 by 600, placed
    // at (100, 100).
    const QSize size = wanted.boundedTo(window.size());
    return QRect(window.x() + (window.width() - size.width()) / 2, window.y() + (window.height() - size.height()) / 2,
                 size.width(), size.height());
}

std::optional<QString> QtFileSelector::saveFile(QWidget* parent, const QString& suggestedName) {
    const QString start = QDir(saveFolder(suggestedName)).filePath(suggestedName);
    const QStringList chosen = runFileDialog(parent, QFileDialog::AcceptSave, start, QString());
    if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
    return chosen.first();
}
