#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The folder of the server's stored files (uploaded objects, the parts of
// unfinished uploads, the records of waiting import packs): beside the data
// file as "<data file>.files" when the server keeps one, else a private
// temporary folder that goes with the server. The folder is the owner's
// only (0700), every file in it too (0600).
//
// A temporary folder is locked (flock) while its server runs: one whose
// server was killed is removed by the next server that starts.
//
// Names are made here, never taken from a request: 32 hexadecimal digits
// of random bits; a file is created anew (never over another, never
// through a link) and written whole, flushed to the disk, before its name
// is given. Every function that takes a name refuses any name this folder
// would not make. What names a file is the caller's affair (the state);
// create(), read() and remove() may run on any thread.
class StoredFiles {
public:
    StoredFiles() = default;
    ~StoredFiles();
    StoredFiles(const StoredFiles&) = delete;
    StoredFiles& operator=(const StoredFiles&) = delete;

    // Opens the folder beside the data file (made when missing), or a new
    // temporary one for an empty `dataFile`; false, with the reason, when
    // it cannot be made or is not a private folder of this user.
    bool open(const QString& dataFile, QString* error);
    bool isOpen() const { return _dir >= 0; }
    const QString& path() const { return _path; }

    static bool isName(const QString& name);

    // A new file of these bytes: its name, or none (and the reason).
    std::optional<QString> create(const char* data, qint64 size, QString* error) const;
    std::optional<QString> create(const QByteArray& bytes, QString* error) const {
        return create(bytes.constData(), bytes.size(), error);
    }
    // A new file of the files' bytes one after another: its name, or none.
    std::optional<QString> join(const QStringList& names, QString* error) const;
    // The file's bytes; none when there is no such file, or when it is
    // larger than maxBytes.
    std::optional<QByteArray> read(const QString& name, qint64 maxBytes) const;
    // The file's size; -1 when there is none.
    qint64 size(const QString& name) const;
    // Removes the file; false when there was none.
    bool remove(const QString& name) const;
    // The names of the files in the folder.
    QStringList names() const;

private:
    // Removes the temporary folders of servers that no longer run.
    static void removeLeftFolders(const QString& temporary);
    int openFile(const QString& name) const;
    // A new, empty file: its descriptor and name.
    int createFile(QString* name, QString* error) const;
    bool finishFile(int fd, const QString& name, QString* error) const;

    int _dir = -1;
    QString _path;
    bool _temporary = false;
};
