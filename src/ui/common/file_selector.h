#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// One group of file types of an open dialog ("images": jpg, png ...).
struct FileTypeGroup {
    QString label;
    QStringList extensions;
};

// What an open dialog gave: the chosen files (empty when cancelled), or
// why it failed.
struct FilePick {
    QStringList files;
    std::optional<QString> error;
};

// The desktop file dialogs. The program uses the system's (QFileDialog);
// tests install one that answers as they say.
class FileSelector {
public:
    virtual ~FileSelector() = default;
    // Several existing files of the group's types.
    virtual FilePick openFiles(QWidget* parent, const FileTypeGroup& group) = 0;
    // Where to save a file, offering the name; none when cancelled.
    virtual std::optional<QString> saveFile(QWidget* parent, const QString& suggestedName) = 0;

    // The installed selector, else the system's.
    static FileSelector& current();
    // Not owned; nullptr restores the system's.
    static void install(FileSelector* selector);
};

// The system's dialogs.
class QtFileSelector final : public FileSelector {
public:
    FilePick openFiles(QWidget* parent, const FileTypeGroup& group) override;
    std::optional<QString> saveFile(QWidget* parent, const QString& suggestedName) override;

    // The existing folder the open dialog starts in: pictures from the
    // pictures folder, other files from the downloads, else the documents or
    // the home folder.
    static QString openFolder(const FileTypeGroup& group);
    // The folder the save dialog starts in: a picture in the pictures
    // folder (made when the user has none yet), other files in the
    // documents, else the downloads or the home folder.
    static QString saveFolder(const QString& suggestedName);
    // The dialog's place on the screen: its own size, but never wider or
    // taller than the program's window, and over that window, so that a
    // narrow window shows the whole dialog with its buttons.
    static QRect placeOver(const QSize& wanted, const QRect& window);
};
