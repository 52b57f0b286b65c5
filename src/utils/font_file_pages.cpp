#include "utils/font_file_pages.h"

#include <QFile>
#include <QList>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace font_file_pages {

bool isFontFile(const QString& path) {
    static const char* const kEndings[] = {".ttf", ".ttc", ".otf", ".otc", ".pfb", ".pfa"};
    for (const char* ending : kEndings)
        if (path.endsWith(QLatin1String(ending), Qt::CaseInsensitive)) return true;
    return false;
}

#ifdef Q_OS_LINUX
namespace {

struct FontMapping {
    quintptr start = 0;
    quintptr end = 0;
    qint64 residentKb = 0;
    qint64 ownKb = 0;  // anonymous (copied) pages inside the mapping
    bool candidate = false;
};

// "7f..-7f.. r--p 00000000 fe:00 1057188   /usr/share/fonts/x.ttc"
bool readHeader(const QByteArray& line, FontMapping& mapping) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 6) return false;
    const QList<QByteArray> range = fields[0].split('-');
    if (range.size() != 2) return false;
    bool okStart = false;
    bool okEnd = false;
    mapping = FontMapping();
    mapping.start = static_cast<quintptr>(range[0].toULongLong(&okStart, 16));
    mapping.end = static_cast<quintptr>(range[1].toULongLong(&okEnd, 16));
    if (!okStart || !okEnd || mapping.end <= mapping.start) return false;
    // The path is everything after the inode (it may hold spaces).
    const int pathAt = line.indexOf('/');
    const QString path = pathAt < 0 ? QString() : QString::fromLocal8Bit(line.mid(pathAt).trimmed());
    mapping.candidate = fields[1] == "r--p" && isFontFile(path);
    return true;
}

qint64 kbValue(const QByteArray& line) { return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong(); }

qint64 releaseMapping(const FontMapping& m) {
    if (!m.candidate || m.ownKb != 0 || m.residentKb == 0) return 0;
    if (madvise(reinterpret_cast<void*>(m.start), m.end - m.start, MADV_DONTNEED) != 0) return 0;
    return m.residentKb * 1024;
}

}  // namespace

qint64 release() {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) return 0;
    // Read whole before any change, so the file describes one state.
    const QList<QByteArray> lines = smaps.readAll().split('\n');
    QList<FontMapping> found;
    FontMapping current;
    bool inMapping = false;
    for (const QByteArray& line : lines) {
        const int colon = line.indexOf(':');
        const int space = line.indexOf(' ');
        const bool field = colon > 0 && (space < 0 || colon < space);
        if (!field) {
            if (inMapping && current.candidate) found.append(current);
            inMapping = readHeader(line, current);
            continue;
        }
        if (!inMapping || !current.candidate) continue;
        if (line.startsWith("Rss:")) current.residentKb = kbValue(line);
        else if (line.startsWith("Anonymous:")) current.ownKb = kbValue(line);
    }
    if (inMapping && current.candidate) found.append(current);
    qint64 released = 0;
    for (const FontMapping& m : found) released += releaseMapping(m);
    return released;
}
#else
qint64 release() { return 0; }
#endif

}  // namespace font_file_pages
