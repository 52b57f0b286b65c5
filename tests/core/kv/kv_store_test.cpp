/*
 * Tests the preference store against its real JSON file: what survives a reload, how the file is
 * replaced, and what happens when it is damaged. A test usually writes through one KvStore, or
 * plants raw bytes, and then loads a second store from the same path, so that the result comes
 * from disk and not from memory. Damage is handled in load(), which moves the bad file aside, logs
 * the fact and carries on with whatever entries it could read. The fixture fixes the clock and
 * captures the log, since both the kept-aside names and the messages are checked.
 */
#include "core/kv/kv_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <cmath>
#include <limits>

#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/app_paths.h"
#include "utils/clock.h"
#include "utils/logger.h"

namespace {

class KvStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        logger::captureForTests(true);
        zelto::clock::setForTests([] { return qint64(1'700'000'000'000); });
        _path = AppPaths::appDataFile(QStringLiteral("prefs.json"));
    }
    void TearDown() override {
        zelto::clock::setForTests({});
        logger::captureForTests(false);
    }

    // Reads the file into a new store, so it sees only what reached the disk. Loading a damaged
    // file this way would also move it aside.
    KvStore reloaded() const {
        KvStore store(_path);
        store.load();
        return store;
    }

    // The file is closed, and so flushed, when f goes out of scope; a load right after the call
    // sees all the bytes.
    void writeFile(const QByteArray& bytes) const {
        QFile f(_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A file that cannot be opened gives empty bytes, the same as an empty file.
    QByteArray readFile(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Keeps only the permission bits, without the file type. A missing path gives 0, which matches
    // none of the expected modes.
    static mode_t modeOf(const QString& path) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
        return st.st_mode & 0777;
    }

    TestHome _home;
    QString _path;
};

// Stricter than == on the sign of zero and looser on NaN: -0.0 and 0.0 differ here, while two NaNs
// count as the same. The kinds are compared first, so integer 12 and double 12.0 differ, and the
// std::get below cannot throw.
bool identical(const KvStore::Value& a, const KvStore::Value& b) {
    if (a.index() != b.index()) return false;
    if (const auto* d = std::get_if<double>(&a)) {
        const double e = std::get<double>(b);
        if (std::isnan(*d)) return std::isnan(e);
        return *d == e && std::signbit(*d) == std::signbit(e);
    }
    return a == b;
}

TEST_F(KvStoreTest, EveryKindSurvivesAReloadExactly) {
    // The values are ones a plain JSON round trip could change. The int.id value is above 2^53,
    // where a double can no longer hold each integer and would lose its last digits. 12.0 must not
    // come back as an integer nor "12" as a number, and JSON has no number form for NaN or the
    // infinities.
    const std::pair<const char*, KvStore::Value> values[] = {
        {"int.zero", qint64(0)},
        {"int.id", qint64(1'700'000'000'123'100'042)},
        {"int.max", std::numeric_limits<qint64>::max()},
        {"int.min", std::numeric_limits<qint64>::min()},
        {"double.whole", 12.0},
        {"double.tenth", 0.1},
        {"double.tiny", 5e-324},
        {"double.negzero", -0.0},
        {"double.nan", std::numeric_limits<double>::quiet_NaN()},
        {"double.inf", std::numeric_limits<double>::infinity()},
        {"double.neginf", -std::numeric_limits<double>::infinity()},
        {"bool.true", true},
        {"bool.false", false},
        {"string.empty", QString()},
        {"string.digits", QStringLiteral("12")},
        {"string.unicode", QStringLiteral("记账 \"quoted\" \\ \n 😀")},
        {"list.empty", QStringList()},
        {"list.items", QStringList{QStringLiteral("a"), QString(), QStringLiteral("中")}},
    };
    {
        // The writing store ends with this block, so the check below rests on the file alone.
        KvStore store(_path);
        store.load();
        for (const auto& [key, value] : values) ASSERT_TRUE(store.set(QString::fromLatin1(key), value)) << key;
    }
    const KvStore store = reloaded();
    // The count catches entries that were added or merged, which the lookups by key would miss.
    EXPECT_EQ(store.keys().size(), static_cast<qsizetype>(std::size(values)));
    for (const auto& [key, value] : values) {
        const auto loaded = store.value(QString::fromLatin1(key));
        ASSERT_TRUE(loaded.has_value()) << key;
        EXPECT_TRUE(identical(*loaded, value)) << key;
    }
    // Keys are exact text: a user-scope key and its bare key are different.
    EXPECT_FALSE(store.contains(QStringLiteral("INT.ZERO")));
}

// Kinds are never converted, not even where nothing would be lost: 5.0 is not readable as an
// integer, nor 5 as a double.
TEST_F(KvStoreTest, AReadOfAnotherKindIsATypeError) {
    KvStore store(_path);
    store.load();
    store.set(QStringLiteral("i"), qint64(5));
    store.set(QStringLiteral("d"), 5.0);
    store.set(QStringLiteral("b"), true);
    store.set(QStringLiteral("s"), QStringLiteral("5"));
    store.set(QStringLiteral("l"), QStringList{QStringLiteral("5")});

    EXPECT_THROW(store.getInt(QStringLiteral("s")), KVTypeError);
    EXPECT_THROW(store.getInt(QStringLiteral("d")), KVTypeError);
    EXPECT_THROW(store.getInt(QStringLiteral("b")), KVTypeError);
    EXPECT_THROW(store.getDouble(QStringLiteral("i")), KVTypeError);
    EXPECT_THROW(store.getString(QStringLiteral("l")), KVTypeError);
    EXPECT_THROW(store.getStringList(QStringLiteral("s")), KVTypeError);
    EXPECT_THROW(store.getBool(QStringLiteral("i")), KVTypeError);
    // EXPECT_THROW above already proves that this read throws; it is repeated to look at the key
    // and the message.
    try {
        store.getInt(QStringLiteral("s"));
    } catch (const KVTypeError& e) {
        EXPECT_EQ(e.key(), QStringLiteral("s"));
        EXPECT_STREQ(e.what(), "preference \"s\": stored text, read as integer");
    }
    // A missing key is no error, so callers can tell it from a key of the wrong kind.
    EXPECT_EQ(store.getInt(QStringLiteral("absent")), std::nullopt);
}

TEST_F(KvStoreTest, WritesReplaceTheFileAtomicallyOwnerOnly) {
    KvStore store(_path);
    store.load();
    ASSERT_TRUE(store.set(QStringLiteral("a"), qint64(1)));

    EXPECT_EQ(modeOf(_path), 0600u);
    EXPECT_EQ(modeOf(AppPaths::appDataDir()), 0700u);

    // The inode number tells a replaced file from one rewritten in place. The old file still
    // exists while the new one is being written, so the two cannot share a number.
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(_path).constData(), &before), 0);
    ASSERT_TRUE(store.set(QStringLiteral("b"), QStringLiteral("two")));
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(_path).constData(), &after), 0);
    // A new file was renamed over the old one: a reader sees either version
    // whole, never a half-written file.
    EXPECT_NE(before.st_ino, after.st_ino);
    // The replacement is a new file with permissions of its own, so the mode is checked again.
    EXPECT_EQ(modeOf(_path), 0600u);
    EXPECT_EQ(QDir(AppPaths::appDataDir()).entryList(QDir::Files), QStringList{QStringLiteral("prefs.json")})
        << "no temporary file is left behind";

    // A removal is written to disk as well, not only made in memory.
    ASSERT_TRUE(store.remove(QStringLiteral("a")));
    const KvStore again = reloaded();
    EXPECT_EQ(again.keys(), QStringList{QStringLiteral("b")});
}

TEST_F(KvStoreTest, AFailedWriteReportsFalseAndKeepsTheMemoryCopy) {
    KvStore store(_path);
    store.load();
    ASSERT_TRUE(store.set(QStringLiteral("a"), qint64(1)));
    // The folder disappears under the store: the file cannot be replaced.
    ASSERT_TRUE(QDir(AppPaths::appDataDir()).removeRecursively());
    EXPECT_FALSE(store.set(QStringLiteral("a"), qint64(2)));
    // The return value speaks for the disk only. The new value 2 stays in force in memory, though
    // a restart would not find it.
    EXPECT_EQ(store.getInt(QStringLiteral("a")), 2);
    EXPECT_FALSE(logger::capturedLines().filter(QStringLiteral("cannot be written")).isEmpty());
}

TEST_F(KvStoreTest, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    // In each case nothing in the file is usable. The garbage needs its length of 10 given,
    // because its first byte is zero and would otherwise end the string. A newer format number is
    // treated like damage, so a file this code does not understand is kept and not overwritten.
    const std::pair<const char*, QByteArray> damaged[] = {
        {"garbage", QByteArray("\x00\xff\x13garbage", 10)},
        {"truncated", R"({"format":1,"values":{"a":{"type":"int","val)"},
        {"not an object", "[1,2,3]"},
        {"no format", R"({"values":{}})"},
        {"newer format", R"({"format":2,"values":{}})"},
        {"empty file", ""},
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        // Starts the capture afresh for each case; the count of exactly one message below depends
        // on it.
        logger::captureForTests(true);
        writeFile(bytes);
        KvStore store(_path);
        store.load();

        EXPECT_TRUE(store.keys().isEmpty());
        ASSERT_FALSE(store.keptAsidePath().isEmpty());
        EXPECT_EQ(readFile(store.keptAsidePath()), bytes) << "the damaged file is kept unchanged";
        // The file was moved, not copied, so the path stays free until the next write.
        EXPECT_FALSE(QFile::exists(_path));
        const QStringList errors = logger::capturedLines().filter(QStringLiteral("is damaged"));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(store.keptAsidePath()));

        // The store works on; the damaged copy stays.
        ASSERT_TRUE(store.set(QStringLiteral("fresh"), qint64(1)));
        EXPECT_EQ(reloaded().getInt(QStringLiteral("fresh")), 1);
        EXPECT_EQ(readFile(store.keptAsidePath()), bytes);
        QFile::remove(store.keptAsidePath());
    }
}

TEST_F(KvStoreTest, AnUnreadableEntryCostsThatEntryOnlyAndTheOthersAreWrittenBack) {
    // Every file holds a login text, a user switch and a list around the one
    // bad entry "bad".
    const std::pair<const char*, const char*> badEntries[] = {
        {"unknown type", R"({"type":"date","value":1})"},
        {"int holds a text", R"({"type":"int","value":"1"})"},
        {"int beyond 64 bits", R"({"type":"int","value":18446744073709551615})"},
        {"list holds a number", R"({"type":"stringList","value":["x",1]})"},
        {"double holds a list", R"({"type":"double","value":[1]})"},
        {"no value", R"({"type":"string"})"},
        {"not an entry", "42"},
    };
    for (const auto& [name, bad] : badEntries) {
        SCOPED_TRACE(name);
        logger::captureForTests(true);
        // Good entries stand on both sides of the bad one, so a reader that stopped at the first
        // error would lose the later two.
        const QByteArray bytes = QByteArray(R"({"format":1,"values":{)") +
                                 R"("login_user":{"type":"string","value":"u1-record"},)" + R"("bad":)" + bad +
                                 R"(,"u1_isVibrateOpen":{"type":"int","value":1},)" +
                                 R"("hosts":{"type":"stringList","value":["a","b"]}}})";
        writeFile(bytes);
        KvStore store(_path);
        store.load();

        // The keys come back sorted, not in the order of the file, where "login_user" is first.
        EXPECT_EQ(store.keys(), (QStringList{"hosts", "login_user", "u1_isVibrateOpen"}));
        EXPECT_EQ(store.getString(QStringLiteral("login_user")), QStringLiteral("u1-record"));
        EXPECT_EQ(store.getInt(QStringLiteral("u1_isVibrateOpen")), 1);
        EXPECT_EQ(store.getStringList(QStringLiteral("hosts")), (QStringList{"a", "b"}));
        ASSERT_FALSE(store.keptAsidePath().isEmpty());
        EXPECT_EQ(readFile(store.keptAsidePath()), bytes) << "the damaged file is kept unchanged";
        const QStringList dropped = logger::capturedLines().filter(QStringLiteral("\"bad\" cannot be read"));
        EXPECT_EQ(dropped.size(), 1);
        EXPECT_TRUE(logger::capturedLines().filter(QStringLiteral("u1-record")).isEmpty()) << "values are not logged";

        // The readable entries are on disk already: a start that writes
        // nothing still finds them.
        const KvStore next = reloaded();
        EXPECT_EQ(next.keys(), store.keys());
        // The rewritten file no longer holds the bad entry, so the next start finds no damage and
        // sets nothing aside.
        EXPECT_TRUE(next.keptAsidePath().isEmpty());
        EXPECT_EQ(next.getString(QStringLiteral("login_user")), QStringLiteral("u1-record"));
        QFile::remove(store.keptAsidePath());
    }
}

TEST_F(KvStoreTest, ASecondDamagedFileDoesNotReplaceTheFirstOneKeptAside) {
    writeFile("first");
    KvStore first(_path);
    first.load();
    // Loading moved the first file away, so this creates a new one at the same path.
    writeFile("second");
    KvStore second(_path);
    second.load();  // same clock reading: the name must still be new
    ASSERT_NE(first.keptAsidePath(), second.keptAsidePath());
    EXPECT_EQ(readFile(first.keptAsidePath()), QByteArray("first"));
    EXPECT_EQ(readFile(second.keptAsidePath()), QByteArray("second"));
}

TEST_F(KvStoreTest, AMissingFileIsAnEmptyStoreAndCreatesNothingUntilAWrite) {
    KvStore store(_path);
    store.load();
    EXPECT_TRUE(store.keys().isEmpty());
    EXPECT_TRUE(store.keptAsidePath().isEmpty());
    EXPECT_FALSE(QFile::exists(_path));
    // Removing a key that is not there counts as success and writes no file.
    EXPECT_TRUE(store.remove(QStringLiteral("nothing")));
    EXPECT_FALSE(QFile::exists(_path));
    // A missing file is the normal first start, so it is not reported as damage.
    EXPECT_TRUE(logger::capturedLines().isEmpty());
}

}  // namespace
