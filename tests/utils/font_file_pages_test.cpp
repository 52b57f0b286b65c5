// Handing back the resident pages of mapped font files: only read-only
// private mappings of font files without pages of their own are released,
// and their contents read the same afterwards.
#include "utils/font_file_pages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

TEST(FontFilePagesTest, FontFilesAreKnownByTheirEnding) {
    // The ending is compared without regard to case and needs its dot: Face.OTF counts, a file
    // called just ttf does not.
    const struct {
        const char* path;
        bool font;
    } rows[] = {
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", true},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", true},
        {"/fonts/Face.OTF", true},
        {"/fonts/collection.otc", true},
        {"/fonts/type1.pfb", true},
        {"/var/cache/fontconfig/9b89f8e3-le64.cache-8", false},
        {"/usr/lib/x86_64-linux-gnu/libfreetype.so.6", false},
        {"/home/me/ttf", false},
        {"", false},
    };
    for (const auto& row : rows) EXPECT_EQ(font_file_pages::isFontFile(QString::fromLatin1(row.path)), row.font) << row.path;
}

#ifdef Q_OS_LINUX

// The resident kilobytes of the mapping that starts at the address.
qint64 residentKb(const void* start) {
    // The kernel lists each mapping as a header line that begins with its address range in hex,
    // followed by fields such as Rss.
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) return -1;
    // The dash closes the start address, so a longer address with the same leading digits cannot
    // match.
    const QByteArray wanted = QByteArray::number(reinterpret_cast<quintptr>(start), 16) + '-';
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        // From the matching header on, the first Rss line belongs to that mapping, and its number
        // stands before the unit.
        if (line.startsWith(wanted)) inside = true;
        else if (inside && line.startsWith("Rss:")) return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    // A mapping that is not found gives -1 and not 0, so it can pass neither as released nor as
    // resident.
    return -1;
}

TEST(FontFilePagesTest, OnlyUntouchedReadOnlyFontMappingsAreReleased) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr qsizetype kSize = 256 * 1024;
    struct Row {
        const char* name;
        int protection;         // of the mapping
        bool writeThenSeal;     // a page copied by a write, then made read-only
        bool released;
    };
    const Row rows[] = {
        {"face.ttf", PROT_READ, false, true},
        {"collection.TTC", PROT_READ, false, true},
        {"notes.bin", PROT_READ, false, false},
        {"writable.ttf", PROT_READ | PROT_WRITE, false, false},
        {"copied.otf", PROT_READ | PROT_WRITE, true, false},
    };
    struct Mapped {
        const Row* row;
        char* data;
        QByteArray expected;
    };
    // All five files stay mapped until the single release call, which has to pick the right ones
    // among them.
    std::vector<Mapped> mapped;
    for (const Row& row : rows) {
        QByteArray content(kSize, Qt::Uninitialized);
        // The length of the name shifts the pattern, and the five lengths differ, so no two files
        // have the same contents.
        for (qsizetype i = 0; i < kSize; ++i) content[i] = char((i * 131 + qstrlen(row.name)) & 0xff);
        const QString path = dir.filePath(QString::fromLatin1(row.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), kSize);
        file.close();
        const int fd = ::open(QFile::encodeName(path).constData(), row.protection & PROT_WRITE ? O_RDWR : O_RDONLY);
        ASSERT_GE(fd, 0);
        // The mapping stays valid after its descriptor is closed. MAP_PRIVATE keeps writes out of
        // the file.
        void* at = mmap(nullptr, kSize, row.protection, MAP_PRIVATE, fd, 0);
        ::close(fd);
        ASSERT_NE(at, MAP_FAILED);
        char* data = static_cast<char*>(at);
        if (row.writeThenSeal) {
            // Offset 5000 lies in the second 4096-byte page. The write gives the mapping its own
            // copy of that page, which the file does not hold; dropping it would bring back the
            // file's byte and lose the X.
            data[5000] = 'X';
            content[5000] = 'X';
            ASSERT_EQ(mprotect(data, kSize, PROT_READ), 0);
        }
        // volatile keeps the compiler from removing the reads, which bring every page into memory.
        volatile char sum = 0;
        for (qsizetype i = 0; i < kSize; i += 4096) sum = sum + data[i];
        ASSERT_GT(residentKb(data), 0) << row.name;
        mapped.push_back({&row, data, content});
    }

    EXPECT_GT(font_file_pages::release(), 0);

    for (const Mapped& m : mapped) {
        SCOPED_TRACE(m.row->name);
        // The resident size is read before the contents, because comparing the contents loads
        // released pages again.
        if (m.row->released) EXPECT_EQ(residentKb(m.data), 0);
        else EXPECT_GT(residentKb(m.data), 0);
        EXPECT_EQ(QByteArray(m.data, kSize), m.expected) << "the contents read the same afterwards";
        munmap(m.data, kSize);
    }
}

#endif

}  // namespace
