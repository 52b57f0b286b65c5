/*
 * Keeps blocks of bytes as files in one private folder, under random names made here. open() picks
 * and checks the folder and keeps its descriptor in _dir; files are then reached relative to that
 * descriptor, and nothing works while it is negative. Writers go through createFile(), writeAll()
 * and finishFile(), so a caller learns a name after the bytes and the folder entry are flushed,
 * and a failed write removes its file. A temporary folder stays locked while in use, and the
 * destructor deletes it with its files.
 */
#include "stored_files.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Must agree with createFile(), which joins four 32-bit words of 8 digits each: 4 x 8 = 32.
// Otherwise isName() would refuse the names made here.
constexpr int kNameDigits = 32;

const char* const kTemporaryPrefix = "zelto-server-files-";

QString systemError(const QString& what) {
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// What is written before it goes to the disk.
constexpr qint64 kFlushBytes = 1024 * 1024;

// Writes the bytes at the file's end (`written` bytes so far), sending each
// megabyte to the disk as it is written: a large file flushed at once would
// hold up every other flush of the disk meanwhile (the state's commits)
// until all of it is written.
bool writeAll(int fd, const char* data, qint64 size, qint64& written) {
    while (size > 0) {
        // A write ends at a megabyte boundary at the latest, so that the test for a full megabyte
        // below can hit. With 1,500,000 bytes written, 2,097,152 - 1,500,000 leaves room for
        // 597,152.
        const qint64 room = kFlushBytes - written % kFlushBytes;
        const ssize_t n = ::write(fd, data, size_t(std::min(size, room)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= n;
        written += n;
        if (written % kFlushBytes == 0) {
            // This megabyte starts to the disk; the one before is waited for.
            ::sync_file_range(fd, written - kFlushBytes, kFlushBytes, SYNC_FILE_RANGE_WRITE);
            // The range waited for starts two megabytes back, so it exists from the second full
            // megabyte on. These calls only pace the disk and their results are ignored; the fsync
            // in finishFile() decides success.
            if (written >= 2 * kFlushBytes)
                ::sync_file_range(fd, written - 2 * kFlushBytes, kFlushBytes,
                                  SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        }
    }
    return true;
}

}  // namespace

StoredFiles::~StoredFiles() {
    if (_dir < 0) return;
    if (_temporary) {
        // rmdir takes only an empty folder, so the files go first, while _dir is still open for
        // names() and remove().
        for (const QString& name : names()) remove(name);
        ::close(_dir);
        ::rmdir(QFile::encodeName(_path).constData());
        return;
    }
    ::close(_dir);
}

bool StoredFiles::open(const QString& dataFile, QString* error) {
    QByteArray path;
    if (dataFile.isEmpty()) {
        removeLeftFolders(QDir::tempPath());
        QByteArray pattern =
            QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + QLatin1String(kTemporaryPrefix) + QStringLiteral("XXXXXX"));
        // mkdtemp replaces the X's in the buffer itself, so the path is taken from `pattern` after
        // the call.
        if (!::mkdtemp(pattern.data())) {
            *error = systemError(QStringLiteral("cannot make a folder for stored files"));
            return false;
        }
        path = pattern;
        _temporary = true;
    } else {
        path = QFile::encodeName(dataFile + QStringLiteral(".files"));
        // An existing folder is the normal case on a restart; whether it is acceptable is decided
        // by the checks on the opened descriptor.
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
            *error = systemError(QStringLiteral("cannot make the folder of stored files %1").arg(QFile::decodeName(path)));
            return false;
        }
    }
    // A link or a plain file in the folder's place fails to open here. Owner and mode are then
    // read from the descriptor, so they belong to the very folder used later, even if the path is
    // renamed meanwhile.
    const int dir = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (dir < 0 || ::fstat(dir, &info) != 0) {
        *error = systemError(QStringLiteral("cannot open the folder of stored files %1").arg(QFile::decodeName(path)));
        if (dir >= 0) ::close(dir);
        return false;
    }
    // A folder of another user's is not taken, nor one that others may
    // enter: this one's files become the owner's only.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        ((info.st_mode & 077) != 0 && ::fchmod(dir, 0700) != 0)) {
        *error = QStringLiteral("the folder of stored files %1 is not a private folder of this user").arg(QFile::decodeName(path));
        ::close(dir);
        return false;
    }
    // Held while the server runs (released when the folder is closed).
    if (_temporary) ::flock(dir, LOCK_EX | LOCK_NB);
    _dir = dir;
    _path = QFile::decodeName(path);
    return true;
}

void StoredFiles::removeLeftFolders(const QString& temporary) {
    const QDir folder(temporary);
    for (const QString& name : folder.entryList({QLatin1String(kTemporaryPrefix) + QLatin1Char('*')}, QDir::Dirs | QDir::NoSymLinks)) {
        // Each round has its own object: on `continue` its destructor just closes the descriptor,
        // while _temporary makes it delete the folder. A folder changed 40 seconds ago stays; one
        // changed 61 seconds ago goes if its lock can be taken at once.
        StoredFiles left;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        left._dir = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat info {};
        // Another user's, one made a moment ago (its server locks it next),
        // or one whose server runs, stays.
        if (left._dir < 0 || ::fstat(left._dir, &info) != 0 || info.st_uid != ::geteuid() ||
            info.st_mtime > ::time(nullptr) - 60 || ::flock(left._dir, LOCK_EX | LOCK_NB) != 0)
            continue;
        left._path = QFile::decodeName(path);
        left._temporary = true;  // removed with its files as `left` goes
    }
}

// The pattern admits neither a slash nor a dot, so an accepted name cannot lead out of the folder.
bool StoredFiles::isName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{%1}$").arg(kNameDigits));
    return pattern.match(name).hasMatch();
}

int StoredFiles::createFile(QString* name, QString* error) const {
    if (_dir < 0) {
        *error = QStringLiteral("the folder of stored files is not open");
        return -1;
    }
    for (int tries = 0; tries < 4; ++tries) {
        std::array<quint32, 4> bits{};
        QRandomGenerator::system()->fillRange(bits.data(), bits.size());
        QString candidate;
        // Each word is padded to 8 digits: 0x1f becomes 0000001f. Without the zeros the name's
        // length would vary and isName() would refuse it.
        for (const quint32 word : bits) candidate += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
        const int fd = ::openat(_dir, candidate.toLatin1().constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // The umask may have taken bits from the mode given to openat; fchmod sets exactly 0600.
        if (fd >= 0) {
            ::fchmod(fd, 0600);
            *name = candidate;
            return fd;
        }
        // Only a name already in use is worth another draw; other errors would just repeat.
        if (errno != EEXIST) break;
    }
    *error = systemError(QStringLiteral("cannot make a stored file"));
    return -1;
}

// Takes over the descriptor: it is closed on success and on failure, so callers must not close it
// again. The folder is flushed as well, because the file's own fsync need not cover its directory
// entry.
bool StoredFiles::finishFile(int fd, const QString& name, QString* error) const {
    // On the disk, and named there, before anyone is told of it.
    const bool flushed = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (flushed && closed && ::fsync(_dir) == 0) return true;
    *error = systemError(QStringLiteral("cannot write a stored file"));
    remove(name);
    return false;
}

std::optional<QString> StoredFiles::create(const char* data, qint64 size, QString* error) const {
    QString name;
    const int fd = createFile(&name, error);
    if (fd < 0) return std::nullopt;
    qint64 written = 0;
    if (!writeAll(fd, data, size, written)) {
        *error = systemError(QStringLiteral("cannot write a stored file"));
        ::close(fd);
        remove(name);
        return std::nullopt;
    }
    if (!finishFile(fd, name, error)) return std::nullopt;
    return name;
}

// The parts are left in place. An empty list gives an empty file; one part that cannot be opened
// or read fails the whole join.
std::optional<QString> StoredFiles::join(const QStringList& names, QString* error) const {
    QString name;
    const int fd = createFile(&name, error);
    if (fd < 0) return std::nullopt;
    QByteArray buffer(1024 * 1024, Qt::Uninitialized);
    // Counts across the parts, since the megabytes are those of the new file: after a part of
    // 700,000 bytes the next write stops at 348,576.
    qint64 written = 0;
    for (const QString& part : names) {
        const int in = openFile(part);
        bool ok = in >= 0;
        while (ok) {
            const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            ok = writeAll(fd, buffer.constData(), n, written);
        }
        if (in >= 0) ::close(in);
        if (!ok) {
            *error = systemError(QStringLiteral("cannot join the parts of a stored file"));
            ::close(fd);
            remove(name);
            return std::nullopt;
        }
    }
    if (!finishFile(fd, name, error)) return std::nullopt;
    return name;
}

int StoredFiles::openFile(const QString& name) const {
    if (_dir < 0 || !isName(name)) {
        // Sets a reason that join() can report, since no system call has failed here.
        errno = ENOENT;
        return -1;
    }
    return ::openat(_dir, name.toLatin1().constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

std::optional<QByteArray> StoredFiles::read(const QString& name, qint64 maxBytes) const {
    const int fd = openFile(name);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<QByteArray> out;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxBytes) {
        QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += n;
        }
        // A file that ended before the size fstat gave yields nothing rather than a buffer with
        // uninitialized bytes at its end.
        if (done == bytes.size()) out = std::move(bytes);
    }
    ::close(fd);
    return out;
}

qint64 StoredFiles::size(const QString& name) const {
    const int fd = openFile(name);
    if (fd < 0) return -1;
    struct stat info {};
    const qint64 out = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? qint64(info.st_size) : -1;
    ::close(fd);
    return out;
}

bool StoredFiles::remove(const QString& name) const {
    if (_dir < 0 || !isName(name)) return false;
    return ::unlinkat(_dir, name.toLatin1().constData(), 0) == 0;
}

QStringList StoredFiles::names() const {
    QStringList out;
    if (_dir < 0) return out;
    // closedir closes the descriptor it was given, so it gets a duplicate and _dir survives. The
    // duplicate shares its read position with _dir: without the rewind a second listing would
    // start at the end, and two listings must not run at the same time.
    const int fd = ::dup(_dir);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0) ::close(fd);
        return out;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QString::fromLatin1(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String("..")) out.append(name);
    }
    ::closedir(dir);
    return out;
}
