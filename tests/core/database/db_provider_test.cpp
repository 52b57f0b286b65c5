// The database file: where it lives, the tables of a new file, the upgrade
// of older files, files of a newer version, and the one-time move from the
// documents folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <map>
#include <sys/stat.h>

#include "asset/asset_data_helper.h"
#include "asset/records/asset_flow_reader.h"
#include "bean/asset.h"
#include "core/database/db_error.h"
#include "core/database/db_provider.h"
#include "core/database/db_schema.h"
#include "core/database/sqlite_connection.h"
#include "database/asset_bill_reader.h"
#include "database/bill_dao.h"
#include "database/db_test_support.h"
#include "support/qt_printers.h"
#include "utils/logger.h"

namespace {

using dbtest::DbFixture;

// The tables a file must hold, written as their column declarations.
struct ExpectedTable {
    const char* name;
    // Column declarations separated by semicolons. The same text is parsed for comparison and
    // pasted into CREATE TABLE for old files, so each entry must be valid SQL with the name first
    // and the type second.
    const char* columns;
};

// For a new file the columns are compared in this order, for an upgraded one as a set. A table or
// column added to the schema belongs here and, with its version, in the two maps below; without
// that, the old files made by these tests would already contain it.
const ExpectedTable kExpected[] = {
    {"user_bill",
     "id INTEGER PRIMARY KEY; userid TEXT; type INTEGER DEFAULT 0; remark TEXT; money NUMBER NOT NULL; status INTEGER; "
     "cateid INTEGER; time INTEGER; createtime INTEGER; updatetime INTEGER; assetid INTEGER; fromid INTEGER; "
     "targetid INTEGER; descinfo TEXT; extra TEXT; fromact TEXT; targetact TEXT; packid INTEGER DEFAULT -1; "
     "bookid INTEGER DEFAULT -1; images TEXT; platform INTEGER DEFAULT 0; username TEXT; bookname TEXT; "
     "tags TEXT DEFAULT NULL"},
    {"category",
     "id INTEGER PRIMARY KEY; name TEXT; type INTEGER DEFAULT 0; sort INTEGER DEFAULT 0; icon TEXT; userid TEXT; "
     "parentid INTEGER DEFAULT -1; level INTEGER DEFAULT 1; editable INTEGER DEFAULT 1; bookid INTEGER DEFAULT -1"},
    {"category_icon", "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT; groupname TEXT; name TEXT; icon TEXT"},
    {"asset_type", "name TEXT; type TEXT"},
    {"user_asset",
     "id INTEGER NOT NULL PRIMARY KEY; userid TEXT NOT NULL; name TEXT NOT NULL; icon TEXT NOT NULL; color TEXT; "
     "money NUMBER NOT NULL; incount INTEGER DEFAULT 1; type INTEGER NOT NULL; stype INTEGER NOT NULL; credit TEXT; "
     "createtime INTEGER; status INTEGER DEFAULT 0; extra TEXT DEFAULT NULL; loan TEXT DEFAULT NULL; "
     "sort INTEGER DEFAULT 0; lastpaytime INTEGER DEFAULT -1; currency TEXT DEFAULT NULL; remark TEXT DEFAULT NULL"},
    {"bank", "name TEXT; icon TEXT; c TEXT; name2 TEXT DEFAULT NULL; name3 TEXT DEFAULT NULL; type2 TEXT DEFAULT ''"},
    {"user_card",
     "id INTEGER PRIMARY KEY; userid TEXT; type INTEGER DEFAULT 0; cardno TEXT; bank TEXT; owner TEXT; remark TEXT; "
     "createtime INTEGER; sort INTEGER DEFAULT 0"},
    {"user_book2",
     "bookid INTEGER PRIMARY KEY; userid TEXT; name TEXT; cover TEXT; createtime INTEGER DEFAULT 0; "
     "status INTEGER DEFAULT 0; sort INTEGER DEFAULT 0; type INTEGER DEFAULT 0; visible INTEGER DEFAULT 1; "
     "membercount INTEGER DEFAULT 1; typename TEXT; memberid TEXT; config TEXT"},
    {"book_type", "type INTEGER PRIMARY KEY; name TEXT; desc TEXT; icon TEXT DEFAULT NULL; range TEXT DEFAULT NULL"},
    {"key_value", "key TEXT; value TEXT"},
    {"user_budget",
     "budgetid INTEGER PRIMARY KEY; userid TEXT NOT NULL; bookid INTEGER NOT NULL; type INTEGER NOT NULL; "
     "typeinfo TEXT NOT NULL; flag INTEGER NOT NULL; cateid INTEGER; money NUMBER NOT NULL; "
     "createtime INTEGER DEFAULT 0; sort INTEGER DEFAULT 0"},
    {"user_installment",
     "id INTEGER PRIMARY KEY; name TEXT; userid TEXT; assetid INTEGER; type INTEGER; starttime INTEGER; "
     "updatetime INTEGER; createtime INTEGER; totalcount INTEGER; count INTEGER; totalmoney NUMBER NOT NULL; "
     "totalfee NUMBER NOT NULL; money NUMBER NOT NULL; fee NUMBER NOT NULL; status INTEGER; packid INTEGER; "
     "incount INTEGER; data TEXT NOT NULL"},
    {"user_repeattask",
     "id INTEGER PRIMARY KEY; userid TEXT; updatetime INTEGER; createtime INTEGER; type INTEGER; count INTEGER; "
     "status INTEGER; packid INTEGER; data TEXT NOT NULL"},
    {"book_member", "pkey TEXT PRIMARY KEY; id TEXT; name TEXT; avatar TEXT; bookid INTEGER"},
    {"currency3",
     "symbol TEXT NOT NULL PRIMARY KEY; name TEXT; sign TEXT; iscommon INTEGER NOT NULL DEFAULT 0; "
     "type INTEGER NOT NULL; baseprice REAL NOT NULL; pricetime INTEGER NOT NULL; logo TEXT"},
    {"user_log", "logid int NOT NULL PRIMARY KEY; userid TEXT; time INTEGER NOT NULL; tag TEXT DEFAULT NULL; message TEXT"},
    {"common_question", "title TEXT NOT NULL; answer TEXT; steps TEXT; keywords TEXT; url TEXT"},
    {"asset_snapshot",
     "dataid TEXT NOT NULL PRIMARY KEY; time INTEGER NOT NULL; assetid INTEGER NOT NULL; userid TEXT NOT NULL; "
     "value NUMBER NOT NULL; curr TEXT DEFAULT NULL"},
    {"grace_period_disable", "id INTEGER NOT NULL PRIMARY KEY"},
    {"bill_tag_groups",
     "id TEXT PRIMARY KEY; name TEXT; sort INTEGER DEFAULT 0; userid TEXT; bookid INTEGER DEFAULT -1; "
     "createtime INTEGER DEFAULT 0"},
    {"bill_tags8",
     "id TEXT PRIMARY KEY; groupid TEXT; name TEXT; sort INTEGER DEFAULT 0; bookid INTEGER DEFAULT -1; userid TEXT; "
     "color TEXT DEFAULT NULL; status INTEGER DEFAULT 1; createtime INTEGER DEFAULT 0; updatetime INTEGER DEFAULT 0"},
    {"saving_plan",
     "planid TEXT PRIMARY KEY; userid TEXT NOT NULL; name TEXT NOT NULL; remark TEXT; createtime INTEGER DEFAULT 0; "
     "updatetime INTEGER DEFAULT 0; sort INTEGER DEFAULT 0; mode TEXT NOT NULL; currency TEXT DEFAULT NULL; "
     "rule TEXT NOT NULL; icon TEXT; color TEXT; status INTEGER DEFAULT 1"},
    {"saving_transaction",
     "transid TEXT PRIMARY KEY; planid TEXT NOT NULL; userid TEXT NOT NULL; amount NUMBER NOT NULL; "
     "time INTEGER DEFAULT 0; remark TEXT; billid INTEGER DEFAULT NULL"},
};

// When the tables and columns of older versions came in: a file of version
// N has a table (or column) only when it came in at a bound not above N.
const std::map<QString, int> kTableSince = {
    {"asset_type", 13},        {"user_asset", 13},       {"bank", 13},           {"user_card", 24},
    {"book_type", 44},         {"key_value", 45},        {"user_book2", 46},     {"user_budget", 47},
    {"user_installment", 50},  {"user_repeattask", 54},  {"book_member", 306},   {"currency3", 312},
    {"user_log", 736},         {"common_question", 740}, {"asset_snapshot", 801}, {"grace_period_disable", 910},
    {"bill_tag_groups", 938},  {"bill_tags8", 938},      {"saving_plan", 939},   {"saving_transaction", 939},
};
// The keys are "table.column", and a column not listed is as old as its table. user_asset came at
// 13 and its loan at 23, so a file of version 20 has the table without the column, and one of
// version 10 has neither.
const std::map<QString, int> kColumnSince = {
    {"user_bill.fromact", 18},    {"user_bill.targetact", 18},  {"user_asset.loan", 23},
    {"category.parentid", 26},    {"category.level", 26},       {"category.editable", 38},
    {"user_bill.packid", 38},     {"user_asset.sort", 38},      {"user_asset.lastpaytime", 39},
    {"user_bill.bookid", 46},     {"category.bookid", 46},      {"user_book2.memberid", 48},
    {"user_bill.images", 49},     {"user_bill.platform", 51},   {"user_bill.username", 55},
    {"user_card.sort", 304},      {"user_book2.config", 305},   {"user_budget.sort", 307},
    {"user_asset.currency", 312}, {"bank.name2", 313},          {"bank.name3", 313},
    {"user_bill.bookname", 315},  {"book_type.icon", 737},      {"user_log.tag", 803},
    {"user_asset.remark", 903},   {"bank.type2", 913},          {"book_type.range", 914},
};

// Filled from two sides, the declarations above and the table_info of a real file, and compared
// through the texts that loose() and exact() build.
struct Column {
    QString name;
    QString type;
    bool notNull = false;
    bool primaryKey = false;
    QString defaultValue;  // as PRAGMA table_info shows it; "" for none
    QString declaration;

    // The same column compared loosely: a DEFAULT NULL is no default.
    QString loose() const {
        const QString d = defaultValue == QLatin1String("NULL") ? QString() : defaultValue;
        // Types are put in capitals because user_log declares a lower-case int while the file side
        // is read in capitals. "tags TEXT DEFAULT NULL" becomes "tags TEXT nn=0 pk=0 d=", the same
        // text as without the default.
        return QStringLiteral("%1 %2 nn=%3 pk=%4 d=%5").arg(name, type.toUpper()).arg(notNull).arg(primaryKey).arg(d);
    }
    // Adds the default as written, so DEFAULT NULL and no default at all count as different. That
    // is demanded only of new files.
    QString exact() const { return loose() + QStringLiteral(" raw=") + defaultValue; }
};

// Reads just as much SQL as kExpected uses. "logid int NOT NULL PRIMARY KEY" gives the name logid,
// the type int, both flags set and no default.
QList<Column> parseColumns(const char* text) {
    QList<Column> out;
    for (const QString& part : QString::fromUtf8(text).split(QLatin1Char(';'))) {
        const QString decl = part.trimmed();
        const QStringList words = decl.split(QLatin1Char(' '));
        Column c;
        c.name = words[0];
        c.type = words[1];
        c.notNull = decl.contains(QLatin1String("NOT NULL"));
        c.primaryKey = decl.contains(QLatin1String("PRIMARY KEY"));
        // The default is everything after the eight characters of "DEFAULT ", up to the end of the
        // declaration. DEFAULT must therefore come last: "iscommon INTEGER NOT NULL DEFAULT 0"
        // gives 0.
        const qsizetype d = decl.indexOf(QLatin1String("DEFAULT "));
        if (d >= 0) c.defaultValue = decl.mid(d + 8);
        c.declaration = decl;
        out.append(c);
    }
    return out;
}

QList<Column> actualColumns(const QString& path, const QString& table) {
    QList<Column> out;
    for (const QString& row :
         dbtest::query(path, QStringLiteral("SELECT name, type, \"notnull\", ifnull(dflt_value, '<none>'), pk "
                                            "FROM pragma_table_info('%1')")
                                 .arg(table))) {
        const QStringList cells = row.split(QLatin1Char('|'));
        Column c;
        c.name = cells[0];
        // table_info shows the type in capitals; the schema text keeps it
        // as written.
        c.type = cells[1].toUpper();
        c.notNull = cells[2] == QLatin1String("1");
        c.defaultValue = cells[3] == QLatin1String("<none>") ? QString() : cells[3];
        // pk is the position of the column within the primary key, counted from 1, and 0 for a
        // column outside it.
        c.primaryKey = cells[4] != QLatin1String("0");
        out.append(c);
    }
    return out;
}

// The tables of the schema; those of the search index have their own test.
QStringList userTables(const QString& path) {
    // SQLite's own tables are left out because AUTOINCREMENT in category_icon makes SQLite add
    // sqlite_sequence. The search index likewise brings helper tables whose names begin with its
    // own.
    return dbtest::query(path,
                         QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
                                        "AND name NOT LIKE 'bill_search%' ORDER BY name"));
}

QStringList expectedTableNames() {
    QStringList names;
    for (const ExpectedTable& t : kExpected) names.append(QString::fromUtf8(t.name));
    // userTables sorts by name in SQL, so the expected names are sorted too and the lists can be
    // compared directly.
    names.sort();
    return names;
}

// A file as an older version of the program left it: the tables and
// columns that existed at that version, holding one bill.
void makeOldFile(const QString& path, int version) {
    // Collects one script, so the tables, the bill and the version number are written in a single
    // run.
    QString sql;
    for (const ExpectedTable& t : kExpected) {
        const QString table = QString::fromUtf8(t.name);
        const auto since = kTableSince.find(table);
        // Example for version 20: user_asset (since 13) is made, user_card (since 24) is skipped.
        // A table missing from the map, such as user_bill, exists in every version.
        if (since != kTableSince.end() && since->second > version) continue;
        QStringList decls;
        for (const Column& c : parseColumns(t.columns)) {
            // For version 20 this drops user_bill.packid (since 38) but keeps user_bill.fromact
            // (since 18), so the file has the gaps that the upgrade is meant to close.
            const auto added = kColumnSince.find(table + QLatin1Char('.') + c.name);
            if (added != kColumnSince.end() && added->second > version) continue;
            decls.append(c.declaration);
        }
        sql += QStringLiteral("CREATE TABLE %1 (%2);\n").arg(table, decls.join(QStringLiteral(", ")));
    }
    // Names just the columns that every version has; the others take their defaults. Tests find
    // this bill again as id 1 with the money 12.5.
    sql += QStringLiteral("INSERT INTO user_bill (id, userid, money, status) VALUES (1, 'u1', 12.5, 1);\n");
    // The number stored in the file is what makes it an old one: opening it later decides by this
    // value which upgrade steps to run.
    sql += QStringLiteral("PRAGMA user_version = %1;\n").arg(version);
    dbtest::exec(path, sql);
}

// Searches the lines captured so far, so it depends on the capture that DbProviderTest turns on in
// SetUp. Tests that open several files in one go may also find lines of an earlier file.
bool logHas(const QString& text) {
    for (const QString& line : logger::capturedLines()) {
        if (line.contains(text)) return true;
    }
    return false;
}

// The file is at the current version with every declared table and column.
void expectDeclaredSchema(const QString& path) {
    // The current schema version, written out here and in several tests below. Raising the version
    // of the schema means changing these numbers along with the tables above.
    EXPECT_EQ(dbtest::userVersion(path), 939);
    EXPECT_EQ(userTables(path), expectedTableNames());
    for (const ExpectedTable& t : kExpected) {
        SCOPED_TRACE(t.name);
        // Added columns come last; compare the columns as a set.
        QStringList want, got;
        // Loose texts are compared because a column that came by an upgrade or a repair may differ
        // from the declaration in how its empty default is written.
        for (const Column& c : parseColumns(t.columns)) want.append(c.loose());
        for (const Column& c : actualColumns(path, QString::fromUtf8(t.name))) got.append(c.loose());
        want.sort();
        got.sort();
        EXPECT_EQ(got, want);
    }
}

// Tests compare the bytes before and after an open to prove that a file was not touched. A file
// that cannot be opened gives an empty array.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    // The mask keeps the nine permission bits and drops the file type. A path that cannot be
    // examined gives 0.
    return st.st_mode & 0777;
}

// Turns on log capture around every test, since many checks read what the opening reported. It is
// switched off again before the base fixture is torn down.
class DbProviderTest : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        logger::captureForTests(true);
    }
    void TearDown() override {
        logger::captureForTests(false);
        DbFixture::TearDown();
    }
};

TEST_F(DbProviderTest, NewFileHasExactlyTheDeclaredTablesAtTheCurrentVersion) {
    // A profile folder that does not exist yet: the program makes it.
    const QString profile = _home.file(QStringLiteral("profile"));
    // The program takes its folder from this variable, so it must be set before the first call of
    // database(), which creates both the folder and the file in it.
    qputenv("ZELTO_HOME", profile.toLocal8Bit());
    DBProvider::db().database();
    const QString path = QDir(profile).filePath(QStringLiteral("zeltoapp.db"));
    ASSERT_EQ(DBProvider::getDataBaseFile(), path);

    EXPECT_EQ(dbtest::userVersion(path), 939);
    EXPECT_EQ(userTables(path), expectedTableNames());
    for (const ExpectedTable& t : kExpected) {
        SCOPED_TRACE(t.name);
        QStringList want, got;
        for (const Column& c : parseColumns(t.columns)) want.append(c.exact());
        for (const Column& c : actualColumns(path, QString::fromUtf8(t.name))) got.append(c.exact());
        // The lists are not sorted here: a new file is made straight from the current
        // declarations, so the order and the written form of the defaults must match too.
        EXPECT_EQ(got, want);
    }
    // table_info says nothing about AUTOINCREMENT, so the stored CREATE text is read instead.
    const QString iconSql =
        dbtest::query(path, QStringLiteral("SELECT sql FROM sqlite_master WHERE name='category_icon'")).value(0);
    EXPECT_TRUE(iconSql.contains(QLatin1String("AUTOINCREMENT")));
    // The lower-case int keeps logid an ordinary key, not the row id.
    const QString logSql = dbtest::query(path, QStringLiteral("SELECT sql FROM sqlite_master WHERE name='user_log'")).value(0);
    EXPECT_TRUE(logSql.contains(QLatin1String("logid int NOT NULL PRIMARY KEY"))) << logSql.toStdString();

    // A new file is logged as created at the current version and must not run through the upgrade
    // steps, which would report themselves as Upgrading.
    EXPECT_TRUE(logHas(QStringLiteral("创建数据库 version=939")));
    EXPECT_FALSE(logHas(QStringLiteral("Upgrading")));

    struct stat fileStat {}, dirStat {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &fileStat), 0);
    ASSERT_EQ(::stat(profile.toLocal8Bit().constData(), &dirStat), 0);
    // Only the owner may read the bills: 0600 for the file and 0700 for the folder made for it.
    EXPECT_EQ(fileStat.st_mode & 0777, 0600u);
    EXPECT_EQ(dirStat.st_mode & 0777, 0700u);
}

TEST_F(DbProviderTest, ConnectionIsSharedUntilClosedAndReopenedAfter) {
    // Keeps the address to compare it with the next call, which must return the very same
    // connection. After close() the connection is gone and the pointer must not be used again.
    SqliteConnection* first = &DBProvider::db().database();
    EXPECT_EQ(&DBProvider::db().database(), first);
    first->execute(QStringLiteral("INSERT INTO key_value (key, value) VALUES (?, ?)"), {"k", "v"});
    DBProvider::db().close();
    EXPECT_FALSE(DBProvider::db().isOpen());
    // Asking again opens the file anew. The row written over the first connection has to come back
    // from the disk.
    SqliteConnection& again = DBProvider::db().database();
    SqliteStatement read = again.prepare(QStringLiteral("SELECT value FROM key_value WHERE key=?"));
    read.bind(1, "k");
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.columnText(0), QStringLiteral("v"));
}

// Runs its test once for each starting version in the list below; the parameter is the version
// given to makeOldFile.
class DbUpgradeTest : public DbProviderTest, public ::testing::WithParamInterface<int> {};

TEST_P(DbUpgradeTest, OlderFileEndsWithEveryDeclaredTableAndKeepsItsRows) {
    const int version = GetParam();
    makeOldFile(dbPath(), version);
    DBProvider::db().database();

    expectDeclaredSchema(dbPath());
    // bookid came with version 46, so in files below that the upgrade adds it and the old bill
    // must receive its default, -1. The other values must come through unchanged.
    EXPECT_EQ(dbtest::query(dbPath(), QStringLiteral("SELECT id, userid, money, status, bookid FROM user_bill")),
              QStringList{QStringLiteral("1|u1|12.5|1|-1")});
    // An old file must be upgraded and not replaced, so the line that a new database logs may not
    // appear.
    EXPECT_FALSE(logHas(QStringLiteral("创建数据库")));
}

// The versions lie around the changes that matter: 1 and 10 before user_asset exists, 20 before
// its loan column, 899 and 900 on both sides of the import clean-up, 937 and 938 on both sides of
// the new tag tables. A file of 938 still lacks the two saving tables.
INSTANTIATE_TEST_SUITE_P(Versions, DbUpgradeTest, ::testing::Values(1, 10, 20, 45, 300, 312, 736, 899, 900, 937, 938));

TEST_F(DbProviderTest, TablesCreatedByTheLadderInTheirCurrentFormSkipTheLaterColumnSteps) {
    // Version 10 lies below 13, so the upgrade itself has to create user_asset before it reaches
    // the steps that add columns to it.
    makeOldFile(dbPath(), 10);
    DBProvider::db().database();
    // Step 13 made user_asset with every column; the steps that would add
    // loan, sort and remark again are skipped, not failed.
    for (const char* column : {"loan", "sort", "lastpaytime", "currency", "remark"}) {
        EXPECT_TRUE(logHas(QStringLiteral("Column user_asset.%1 exists").arg(QLatin1String(column)))) << column;
    }
    EXPECT_EQ(dbtest::userVersion(dbPath()), 939);
}

TEST_F(DbProviderTest, FromVersion20TheLoanColumnIsAdded) {
    makeOldFile(dbPath(), 20);
    // Makes sure the old file really lacks the column; otherwise the check after the upgrade would
    // prove nothing.
    ASSERT_FALSE(dbtest::query(dbPath(), QStringLiteral("SELECT name FROM pragma_table_info('user_asset')")).contains("loan"));
    DBProvider::db().database();
    EXPECT_TRUE(dbtest::query(dbPath(), QStringLiteral("SELECT name FROM pragma_table_info('user_asset')")).contains("loan"));
    // The other side of the test above: the table was there without loan, so the step adds the
    // column and does not log it as existing.
    EXPECT_FALSE(logHas(QStringLiteral("Column user_asset.loan exists")));
}

TEST_F(DbProviderTest, ImportCleanUpRunsOnlyBelowVersion900AndOnlyForTheLoggedInUser) {
    struct Case {
        int version;
        // The bills left after opening, as id, user, status and pack id.
        QStringList remaining;
    };
    // Only bill 1 meets all conditions: user u1, status 10087 and a pack id that is set. Bill 2
    // has another status, bill 3 the pack id 0, and bill 4 another user. From version 900 on the
    // step counts as done, so all four stay.
    const Case cases[] = {
        {899, {"2|u1|2|5", "3|u1|10087|0", "4|u2|10087|5"}},
        {900, {"1|u1|10087|5", "2|u1|2|5", "3|u1|10087|0", "4|u2|10087|5"}},
    };
    // The clean-up runs while the file is opened, so the user id has to be available before
    // database() is called.
    DBProvider::setLoginUserIdProvider([] { return QStringLiteral("u1"); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The connection left from the row before must be closed before its file is deleted and a
        // new one put in the same place.
        DBProvider::db().close();
        QFile::remove(dbPath());
        makeOldFile(dbPath(), c.version);
        dbtest::exec(dbPath(), QStringLiteral("DELETE FROM user_bill;"
                                              "INSERT INTO user_bill (id, userid, money, status, packid) VALUES"
                                              " (1, 'u1', 1, 10087, 5), (2, 'u1', 1, 2, 5), (3, 'u1', 1, 10087, 0),"
                                              " (4, 'u2', 1, 10087, 5);"));
        DBProvider::db().database();
        EXPECT_EQ(dbtest::query(dbPath(), QStringLiteral("SELECT id, userid, status, packid FROM user_bill ORDER BY id")),
                  c.remaining);
    }
}

TEST_F(DbProviderTest, TagsOfTheFormerTableMoveIntoTheNewOneAndTheFormerTableStays) {
    // Version 937 is the last one before bill_tags8, so opening the file creates the new tag table
    // and moves the tags.
    makeOldFile(dbPath(), 937);
    // id and groupid are declared without a type on purpose. A TEXT column would turn 42 and 7
    // into texts, while an untyped one keeps them as integers, and it is these rows that the move
    // has to sort out.
    dbtest::exec(dbPath(),
                 QStringLiteral("CREATE TABLE bill_tags (id PRIMARY KEY, groupid, name TEXT, sort INTEGER, "
                                "bookid INTEGER, userid TEXT, color TEXT, status INTEGER, createtime INTEGER, updatetime INTEGER);"
                                "INSERT INTO bill_tags VALUES ('t1', 'g1', 'Food', 2, 3, 'u1', 'FF0000', 2, 100, 200);"
                                "INSERT INTO bill_tags VALUES ('t2', NULL, 'Trip', NULL, NULL, 'u1', NULL, NULL, NULL, NULL);"
                                // A group id of the wrong kind gives no tag; an id that is not a text is unreadable.
                                "INSERT INTO bill_tags VALUES ('t3', 7, 'Odd', 0, 0, 'u1', NULL, 1, 0, 0);"
                                "INSERT INTO bill_tags VALUES (42, NULL, 'Num', 0, 0, 'u1', NULL, 1, 0, 0);"));
    DBProvider::db().database();

    // Empty values of t2 are filled where the new table has a meaningful default: sort becomes 0,
    // status 1 and both times 0. Its group and book stay null. t3 and the tag with the id 42 are
    // missing.
    EXPECT_EQ(dbtest::query(dbPath(), QStringLiteral("SELECT id, groupid, name, sort, bookid, userid, color, status, "
                                                     "createtime, updatetime FROM bill_tags8 ORDER BY id")),
              (QStringList{QStringLiteral("t1|g1|Food|2|3|u1|FF0000|2|100|200"),
                           QStringLiteral("t2|NULL|Trip|0|NULL|u1|NULL|1|0|0")}));
    // The move copies and deletes nothing: the former table still has its four rows, although just
    // two were taken over, as the log line with count=2 says.
    EXPECT_EQ(dbtest::query(dbPath(), QStringLiteral("SELECT count(*) FROM bill_tags")).value(0), QStringLiteral("4"));
    EXPECT_TRUE(logHas(QStringLiteral("======迁移 user_tag 表成功,count=2")));
    EXPECT_TRUE(logHas(QStringLiteral("Skipped an unreadable row of bill_tags")));
    EXPECT_EQ(dbtest::userVersion(dbPath()), 939);
}

TEST_F(DbProviderTest, OlderFileLackingATableOrColumnIsBroughtToTheSchemaAndKeepsItsBills) {
    struct Case {
        const char* name;
        int version;
        // SQL run on the finished old file to take something away that a file of this version
        // should have.
        const char* damage;
        // The expected log text without its common beginning; it names the table or column that
        // was put back.
        const char* repairLog;
    };
    // The versions place the damage at different points of the upgrade. At 303 a later step needs
    // the missing user_card, at 900 no remaining step would bring username back, and at 500 and
    // 899 the clean-up on the way to 900 reads the column that is missing.
    const Case cases[] = {
        // The ladder's step 304 would add a column to the missing table.
        {"303 without user_card", 303, "DROP TABLE user_card", "created the missing table user_card"},
        {"305 without user_budget", 305, "DROP TABLE user_budget", "created the missing table user_budget"},
        {"303 without two tables", 303, "DROP TABLE user_card; DROP TABLE key_value", "created the missing table key_value"},
        // No ladder step adds these again; the declared schema does.
        {"900 without a bill column", 900, "ALTER TABLE user_bill DROP COLUMN username",
         "added the missing column user_bill.username"},
        {"737 without a not-null column with a default", 737,
         "ALTER TABLE currency3 DROP COLUMN iscommon", "added the missing column currency3.iscommon"},
        // The import clean-up of the step 900 reads these; it finds nothing
        // to clean, and the columns come with their defaults.
        {"500 without the bills' pack id", 500, "ALTER TABLE user_bill DROP COLUMN packid",
         "added the missing column user_bill.packid"},
        {"899 without the bills' status", 899, "ALTER TABLE user_bill DROP COLUMN status",
         "added the missing column user_bill.status"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Capture is turned on again for each row, as the repair line looked for below has to come
        // from this file.
        logger::captureForTests(true);
        makeOldFile(dbPath(), c.version);
        dbtest::exec(dbPath(), QString::fromUtf8(c.damage));

        const DbOpenStatus status = DBProvider::db().tryOpen();
        EXPECT_EQ(status.state, DbOpenStatus::State::Ready) << status.message.toStdString();
        // Reading the bill through the DAO shows that the repaired file works with the program's
        // own queries, not just that its tables are complete.
        const auto bill = BillDao().findItemById(1);
        ASSERT_TRUE(bill);
        EXPECT_EQ(bill->at("money"), 12.5);
        EXPECT_TRUE(logHas(QStringLiteral("Repaired the database: ") + QLatin1String(c.repairLog)));
        // Closed before the schema is read from the path, and before the file is deleted for the
        // next row.
        DBProvider::db().close();
        expectDeclaredSchema(dbPath());

        QFile::remove(dbPath());
    }
}

TEST_F(DbProviderTest, FileThatCannotBeBroughtToTheSchemaStaysUntouchedUntilANewDatabaseIsStartedBesideIt) {
    makeOldFile(dbPath(), 303);
    // Missing tables could be made, but a missing money column of the bills
    // cannot be added (it may not be null and has no default).
    dbtest::exec(dbPath(), QStringLiteral("DROP TABLE user_card; ALTER TABLE user_bill DROP COLUMN money"));
    // Taken after the damage and before the first attempt to open, so it is the state that every
    // failed attempt has to leave behind.
    const QByteArray before = fileBytes(dbPath());

    const DbOpenStatus failed = DBProvider::db().tryOpen();
    EXPECT_EQ(failed.state, DbOpenStatus::State::Failed);
    // The message has to say both that the file keeps its version 303 and which column stands in
    // the way. The missing user_card could have been made, but it must not be made when the whole
    // repair cannot succeed.
    EXPECT_TRUE(failed.message.contains(QLatin1String("stays at version 303"))) << failed.message.toStdString();
    EXPECT_TRUE(failed.message.contains(QLatin1String("user_bill lacks its column money"))) << failed.message.toStdString();
    EXPECT_FALSE(DBProvider::db().isOpen());
    EXPECT_EQ(fileBytes(dbPath()), before);
    // database() has no status to return, so it throws where tryOpen() reports a failure. This
    // second attempt may not change the file either.
    EXPECT_THROW(DBProvider::db().database(), DbError);
    EXPECT_EQ(fileBytes(dbPath()), before);

    // Moves the unusable file to a name beginning with zeltoapp.db.unopenable- and creates an
    // empty database in its old place, so the program can go on and the old bills are not lost.
    const DbOpenStatus fresh = DBProvider::db().startNewDatabase();
    EXPECT_EQ(fresh.state, DbOpenStatus::State::Ready) << fresh.message.toStdString();
    const QStringList aside = QDir(_home.path()).entryList({QStringLiteral("zeltoapp.db.unopenable-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(fileBytes(_home.file(aside[0])), before) << "the old file is kept as it was";
    EXPECT_TRUE(BillDao().listAll().isEmpty());
    DBProvider::db().close();
    // The database that took the old one's place must have the full schema, not something derived
    // from the damaged file.
    expectDeclaredSchema(dbPath());
}

TEST_F(DbProviderTest, TheOwnersModeBitsAreKeptAndAReadOnlyFileIsOpenedReadOnly) {
    struct Case {
        const char* name;
        // The mode set before opening; expectedMode is what must be there afterwards, both while
        // the file is open and once it is closed.
        mode_t mode;
        int version;
        mode_t expectedMode;
        DbOpenStatus::State expectedState;
        bool openedBefore = false;  // the program has written it (in its own journal mode)
    };
    using State = DbOpenStatus::State;
    // For writable files the rights of group and others are removed and those of the owner kept:
    // 0664 becomes 0600 and 0744 becomes 0700. Read-only files keep their mode as it is. An old
    // read-only file fails because it would need an upgrade that cannot be written.
    const Case cases[] = {
        {"shared writable", 0664, 939, 0600, State::Ready},
        {"owner with exec bit", 0744, 939, 0700, State::Ready},
        {"owner-only", 0600, 939, 0600, State::Ready},
        {"read-only for all", 0444, 939, 0444, State::ReadOnly},
        {"read-only for the owner", 0400, 939, 0400, State::ReadOnly},
        {"read-only and old", 0444, 303, 0444, State::Failed},
        {"read-only after the program wrote it", 0444, 939, 0444, State::ReadOnly, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeOldFile(dbPath(), c.version);
        // An opening by the program leaves the file in write-ahead-log mode, which is harder to
        // read without write access, so this case is tested apart from a file that was never
        // opened.
        if (c.openedBefore) {
            DBProvider::db().database();
            DBProvider::db().close();
        }
        // The mode is changed last, since neither making the file nor the program's first opening
        // could write to it afterwards.
        ASSERT_EQ(::chmod(QFile::encodeName(dbPath()).constData(), c.mode), 0);
        const QByteArray before = fileBytes(dbPath());

        const DbOpenStatus status = DBProvider::db().tryOpen();
        EXPECT_EQ(status.state, c.expectedState) << status.message.toStdString();
        EXPECT_EQ(modeOf(dbPath()), c.expectedMode);
        if (c.expectedState == State::Ready) {
            EXPECT_FALSE(DBProvider::db().isReadOnly());
            // A real write is the proof that the file is usable: the one bill has status 1 and is
            // removed as synced, so the count is 1.
            EXPECT_EQ(BillDao().deleteSyncedData(), 1);
        } else {
            if (c.expectedState == State::ReadOnly) {
                EXPECT_TRUE(status.message.contains(QLatin1String("changes cannot be saved"))) << status.message.toStdString();
                EXPECT_TRUE(DBProvider::db().isReadOnly());
                ASSERT_TRUE(BillDao().findItemById(1));
                // Caught by hand instead of with EXPECT_THROW, because the kind of the error and
                // its message are checked as well.
                try {
                    BillDao().deleteSyncedData();
                    ADD_FAILURE() << "a write to a read-only file should fail";
                } catch (const DbError& e) {
                    EXPECT_TRUE(e.isReadOnly());
                    EXPECT_TRUE(e.message().contains(QLatin1String("read-only; changes cannot be saved"))) << e.what();
                }
            } else {
                EXPECT_TRUE(status.message.contains(QLatin1String("read-only"))) << status.message.toStdString();
            }
            // Holds for the read-only and the failed rows alike: neither opening, reading nor the
            // refused deletion may change a byte.
            EXPECT_EQ(fileBytes(dbPath()), before);
        }
        DBProvider::db().close();
        EXPECT_EQ(modeOf(dbPath()), c.expectedMode);
        // Just a file opened for writing ends at 939; the old read-only one stays at 303.
        EXPECT_EQ(dbtest::userVersion(dbPath()), c.expectedState == State::Ready ? 939 : c.version);
        QFile::remove(dbPath());
    }
}

// The names of the files beside the database file (its journals), in order.
QStringList dbProviderTestJournalFiles(const QString& path) {
    // SQLite names its journals after the database file with -wal, -shm or -journal added, so the
    // pattern finds whichever of them exist.
    const QFileInfo info(path);
    QStringList names = QDir(info.path()).entryList({info.fileName() + QStringLiteral("-*")}, QDir::Files);
    names.sort();
    return names;
}

// Leaves the latest bill only in the -wal file, as a program that ended
// before it folded its log into the file does, with -wal and -shm beside.
void dbProviderTestBillOnlyInTheLog(const QString& path, qint64 id) {
    // Uses SQLite directly, because the program's own connection would not leave its log behind.
    // The last connection to close normally copies the log into the main file and deletes it; the
    // setting below forbids that.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // A connection without the program's own functions writes bills too:
    // the search index's triggers are plain SQL.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Automatic checkpoints are off too, so nothing moves the new bill into the main file while
    // the connection is open. It differs from bill 1 in its money and remark.
    const QByteArray sql = QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                                          "INSERT INTO user_bill (id, userid, money, status, remark) VALUES (%1, 'u1', 7.5, 1, 'from the log');")
                               .arg(id)
                               .toUtf8();
    ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A separate void function, since ASSERT_EQ can be used only where nothing is returned. A failure
// ends this helper, not the test that called it.
void dbProviderTestSetMode(const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

// A file or folder that may not be written is read where it lies: nothing
// is created, changed or removed beside it, and a later writable start
// finds the file as it was.
TEST_F(DbProviderTest, AReadOnlyFileOrFolderIsReadInPlaceAndLeavesNothingBesideIt) {
    struct Case {
        const char* name;
        mode_t fileMode;
        mode_t folderMode;
        bool writtenBefore;  // the program wrote it (in write-ahead-log mode)
        bool logLeftOver;    // and its latest bill is still only in the -wal file
    };
    // A read-only file and a read-only folder are told apart, because in a folder without write
    // access SQLite cannot create its journal files even if the database file itself is writable.
    // The last two rows add a log that has to be read but cannot be folded in.
    const Case cases[] = {
        {"read-only file the program wrote", 0444, 0700, true, false},
        {"read-only file never opened by the program", 0444, 0700, false, false},
        {"writable file in a read-only folder", 0644, 0500, true, false},
        {"read-only file in a read-only folder", 0444, 0500, true, false},
        {"read-only file whose log was not folded in", 0444, 0700, true, true},
        {"read-only folder with a log not folded in", 0644, 0500, true, true},
    };
    const QString folder = _home.file(QStringLiteral("profile"));
    const QString path = QDir(folder).filePath(QStringLiteral("zeltoapp.db"));
    qputenv("ZELTO_HOME", folder.toLocal8Bit());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts with an empty folder, so journals left by an earlier row cannot be
        // counted as new ones.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        makeOldFile(path, 939);
        if (c.writtenBefore) {
            DBProvider::db().database();
            DBProvider::db().close();
        }
        if (c.logLeftOver) dbProviderTestBillOnlyInTheLog(path, 2);
        dbProviderTestSetMode(path, c.fileMode);
        // The journals present before opening, which are exactly those that must be there
        // afterwards: none, or -shm and -wal when a log was left over.
        const QStringList beside = dbProviderTestJournalFiles(path);
        ASSERT_EQ(beside, c.logLeftOver ? QStringList({"zeltoapp.db-shm", "zeltoapp.db-wal"}) : QStringList());
        const QByteArray before = fileBytes(path);
        // The folder is locked last; with 0500 no file could be created in it any more.
        dbProviderTestSetMode(folder, c.folderMode);

        const DbOpenStatus status = DBProvider::db().tryOpen();
        EXPECT_EQ(status.state, DbOpenStatus::State::ReadOnly) << status.message.toStdString();
        EXPECT_TRUE(status.message.contains(QLatin1String("changes cannot be saved"))) << status.message.toStdString();
        EXPECT_EQ(dbProviderTestJournalFiles(path), beside);
        const auto bill = BillDao().findItemById(1);
        ASSERT_TRUE(bill);
        EXPECT_EQ(bill->at("money"), 12.5);
        // Bill 2 exists only in the -wal file. Finding it shows that the log was read along with
        // the file, and missing it would mean that the newest bills silently disappear.
        EXPECT_EQ(BillDao().findItemById(2).has_value(), c.logLeftOver) << "the bill still in the log is shown";
        EXPECT_THROW(BillDao().deleteSyncedData(), DbError);
        DBProvider::db().close();
        // Checked a second time after closing, because this is when SQLite would normally fold in
        // and delete the log.
        EXPECT_EQ(dbProviderTestJournalFiles(path), beside);
        EXPECT_EQ(modeOf(path), c.fileMode);
        EXPECT_EQ(fileBytes(path), before);

        // Made writable again, the file opens for writing as usual.
        dbProviderTestSetMode(folder, 0700);
        // Both modes have to be opened up, as the folder must let SQLite create its journals and
        // the file must accept the changes.
        dbProviderTestSetMode(path, 0600);
        const DbOpenStatus writable = DBProvider::db().tryOpen();
        EXPECT_EQ(writable.state, DbOpenStatus::State::Ready) << writable.message.toStdString();
        // Both bills have status 1. With the log left over the writable start must see bill 2 as
        // well and delete two, otherwise one.
        EXPECT_EQ(BillDao().deleteSyncedData(), c.logLeftOver ? 2 : 1);
        DBProvider::db().close();
        EXPECT_EQ(dbtest::query(path, QStringLiteral("SELECT count(*) FROM user_bill")), QStringList{"0"});
    }
    // The folder may not stay locked, or the temporary folder around it could not be cleared away.
    dbProviderTestSetMode(folder, 0700);
}

// Journal files that an earlier read-only open left read-only are given
// back to their owner, so that the writable start can write.
TEST_F(DbProviderTest, JournalFilesLeftReadOnlyAreMadeWritableForAWritableStart) {
    makeOldFile(dbPath(), 939);
    DBProvider::db().database();
    DBProvider::db().close();
    // Leaves real journals with a bill in them, so that dropping the files instead of making them
    // writable would lose data and show in the count at the end.
    dbProviderTestBillOnlyInTheLog(dbPath(), 2);
    // The database file itself stays writable; just its two journals are locked, which is enough
    // to keep SQLite from writing.
    for (const char* suffix : {"-wal", "-shm"}) dbProviderTestSetMode(dbPath() + QLatin1String(suffix), 0444);

    const DbOpenStatus status = DBProvider::db().tryOpen();
    EXPECT_EQ(status.state, DbOpenStatus::State::Ready) << status.message.toStdString();
    for (const char* suffix : {"-wal", "-shm"}) EXPECT_EQ(modeOf(dbPath() + QLatin1String(suffix)), 0600u) << suffix;
    EXPECT_TRUE(logHas(QStringLiteral("Gave the journal file")));
    // Two deletions prove both that writing works and that the bill from the log was kept.
    EXPECT_EQ(BillDao().deleteSyncedData(), 2);
}

// The statements a call runs on the open connection, as prepared (values
// as "?"), each once.
QStringList dbProviderTestStatementsOf(const std::function<void()>& call) {
    QStringList statements;
    sqlite3* db = DBProvider::db().database().handle();
    // The lambda captures nothing, because SQLite takes a plain C function pointer. The list
    // travels through the context argument and comes back here as the second parameter.
    const auto trace = [](unsigned, void* list, void* statement, void*) -> int {
        // sqlite3_sql returns the text as prepared, with the placeholders unfilled, so calls with
        // different values give the same entry.
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
        auto* out = static_cast<QStringList*>(list);
        if (!out->contains(sql)) out->append(sql);
        return 0;
    };
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, trace, &statements);
    call();
    // Tracing must end before the function returns, as SQLite holds the address of the local list
    // and would go on writing to it.
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    return statements;
}

// The lines of a statement's query plan (EXPLAIN QUERY PLAN's detail column).
QStringList dbProviderTestPlanOf(const QString& path, const QString& sql) {
    QStringList lines;
    // A row of the plan has the form id|parent|notused|detail. Taking everything from the fourth
    // field on keeps a detail whole even if it contains the separator itself.
    for (const QString& row : dbtest::query(path, QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
        lines.append(row.section(QLatin1Char('|'), 3));
    return lines;
}

// New files, upgraded files and files of this version made before the
// indexes existed all end with the indexes of the list queries, which the
// queries then use.
TEST_F(DbProviderTest, EveryWritableFileGetsTheListIndexes) {
    struct Case {
        const char* name;
        int version;  // 0: a new file
        // The file starts with indexes under former names, which have to be gone after opening.
        bool withReplacedIndexes;
    };
    for (const Case& c : {Case{"new", 0, false}, Case{"upgraded from 938", 938, false},
                          Case{"current, made without them", 939, false},
                          Case{"current, with the indexes they replace", 939, true}}) {
        SCOPED_TRACE(c.name);
        DBProvider::db().close();
        QFile::remove(dbPath());
        if (c.version > 0) makeOldFile(dbPath(), c.version);
        // Made by hand, since makeOldFile creates no indexes. Some cover the same columns as the
        // new ones, and leaving them would cost time on every write without helping a query.
        if (c.withReplacedIndexes) {
            dbtest::exec(dbPath(), QStringLiteral("CREATE INDEX idx_user_bill_assetid ON user_bill (assetid);"
                                                  "CREATE INDEX idx_user_bill_fromid ON user_bill (fromid);"
                                                  "CREATE INDEX idx_user_bill_targetid ON user_bill (targetid);"
                                                  "CREATE INDEX idx_user_bill_from_time ON user_bill (fromid, time, packid);"
                                                  "CREATE INDEX idx_user_bill_target_time ON user_bill (targetid, time, packid);"
                                                  "CREATE INDEX idx_user_bill_packid ON user_bill (packid);"));
        }
        DBProvider::db().database();
        // The list has to match exactly, so a missing index fails here and so does a former one
        // that was not dropped.
        EXPECT_EQ(dbtest::query(dbPath(), QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND "
                                                         "name LIKE 'idx_%' ORDER BY name")),
                  (QStringList{"idx_user_bill_asset_time", "idx_user_bill_book_time", "idx_user_bill_cateid",
                               "idx_user_bill_set_from_time", "idx_user_bill_set_pack_time",
                               "idx_user_bill_set_target_time", "idx_user_bill_unsynced"}));
        // A push counts and reads only the bills it sends.
        for (const char* sql : {"SELECT count(id) FROM user_bill WHERE (userid='u' or userid='' ) AND status IN (0,2) "
                                "AND type!=5",
                                "SELECT * FROM user_bill WHERE (userid='u' or userid='' ) AND status IN (0,2) AND type!=5 "
                                "ORDER BY time DESC, packid DESC, id DESC LIMIT 50"}) {
            // EXPLAIN QUERY PLAN runs nothing; it reports how SQLite would read the table, so the
            // check works on a file without matching bills.
            const QString plan = dbtest::query(dbPath(), QStringLiteral("EXPLAIN QUERY PLAN ") + QLatin1String(sql))
                                     .join(QLatin1Char('\n'));
            EXPECT_TRUE(plan.contains(QLatin1String("idx_user_bill_unsynced"))) << sql << "\n" << plan.toStdString();
        }
        // An asset's bills are three runs, each read from its asset index in
        // time order without a sort, also within a period.
        const char* runIndexes[] = {"idx_user_bill_asset_time", "idx_user_bill_set_from_time",
                                    "idx_user_bill_set_target_time"};
        // The run number picks the index from the array above, so the order of the array must
        // follow the runs of AssetBillReader.
        for (int run = 0; run < AssetBillReader::kRunCount; ++run) {
            // Each run is tried without a period and with both ends of one, because the added
            // terms could lead SQLite to another index.
            for (const bool bounded : {false, true}) {
                const QString sql = AssetBillReader::sql(run, bounded, bounded);
                const QString plan =
                    dbtest::query(dbPath(), QStringLiteral("EXPLAIN QUERY PLAN ") + sql).join(QLatin1Char('\n'));
                EXPECT_TRUE(plan.contains(QLatin1String(runIndexes[run]))) << sql.toStdString() << "\n" << plan.toStdString();
                // TEMP B-TREE is how SQLite's plan names a separate sort. Its absence means the
                // index already delivers the rows in order.
                EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << sql.toStdString() << "\n" << plan.toStdString();
            }
        }
        const QStringList plan = dbtest::query(
            dbPath(), QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM user_bill WHERE userid='u' AND bookid=-1 AND "
                                     "time>=1 AND time<=2 AND status!=0 ORDER BY time DESC, packid DESC, id DESC"));
        EXPECT_TRUE(plan.join(QLatin1Char(' ')).contains(QLatin1String("idx_user_bill_book_time")))
            << plan.join(QLatin1Char('\n')).toStdString();
        // Making and replacing indexes must not touch the bills: an old file still has its one
        // bill, a new file none.
        EXPECT_EQ(dbtest::query(dbPath(), QStringLiteral("SELECT count(*) FROM user_bill")).value(0),
                  c.version > 0 ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

// The search index is made once when a file is opened, filled with the
// bills already there: a new file, a file upgraded from an older version,
// one of this version made without it, and one left with only some of its
// parts (which is made again whole). Opening the file again makes nothing.
TEST_F(DbProviderTest, OpeningAFileMakesTheSearchIndexOnce) {
    // The inner double quotes make the keyword a phrase for the full-text search, so it is not
    // read as search syntax. The remark returned shows which state of the bill the index holds.
    const auto indexFinds = [this](const char* keyword) {
        return dbtest::query(dbPath(), QStringLiteral("SELECT rowid, remark FROM bill_search WHERE bill_search MATCH '\"%1\"'")
                                           .arg(QLatin1String(keyword)));
    };
    // Counts how often the index was built by its creation statement in the log, since a rebuilt
    // index would otherwise look the same as one that was kept.
    const auto made = [] {
        qsizetype count = 0;
        for (const QString& line : logger::capturedLines())
            if (line.contains(QLatin1String("CREATE VIRTUAL TABLE bill_search"))) ++count;
        return count;
    };
    struct Case {
        const char* name;
        int version;  // 0: a new file
        bool partial;
    };
    for (const Case& c : {Case{"new", 0, false}, Case{"upgraded from 938", 938, false},
                          Case{"current, made without it", 939, false}, Case{"current, a trigger missing", 939, true}}) {
        SCOPED_TRACE(c.name);
        DBProvider::db().close();
        QFile::remove(dbPath());
        // Turning the capture off and on starts a fresh log, so made() counts only what this row
        // builds.
        logger::captureForTests(false);
        logger::captureForTests(true);
        if (c.version > 0) {
            makeOldFile(dbPath(), c.version);
            // Written before the file has a search index, so the word can be found later only if
            // building the index also reads the bills already there.
            dbtest::exec(dbPath(), QStringLiteral("UPDATE user_bill SET remark='Kayak RENTAL' WHERE id=1"));
        }
        DBProvider::db().database();
        DBProvider::db().close();
        // The file now has a complete index. One part is taken away and the bill changed, which
        // leaves the index with the old remark, Kayak RENTAL.
        if (c.partial) {
            // Without its update trigger the index misses this change.
            dbtest::exec(dbPath(), QStringLiteral("DROP TRIGGER bill_search_update;"
                                                  "UPDATE user_bill SET remark='Canoe Rental' WHERE id=1"));
        }
        // The second opening. It must build nothing when the index is whole, and build the
        // complete index again when the trigger is missing.
        DBProvider::db().database();
        DBProvider::db().close();
        EXPECT_TRUE(DBProvider::hasSearchIndex(DBProvider::db().database()));
        DBProvider::db().close();
        // The file has been opened three times by now. A whole index was built once, a damaged one
        // exactly once more.
        EXPECT_EQ(made(), c.partial ? 2 : 1);
        if (c.version == 0) {
            EXPECT_TRUE(indexFinds("rental").isEmpty());
        } else {
            // The lower-case keyword finds RENTAL, so letter case does not matter. In the damaged
            // row Canoe must appear, which shows that the index was filled again and not just
            // given its trigger back.
            EXPECT_EQ(indexFinds("rental"), QStringList{c.partial ? "1|Canoe Rental" : "1|Kayak RENTAL"});
        }
    }
}

// A file whose search index has the triggers of the builds before the
// current ones keeps its index: only the triggers are made again, and the
// index, which those triggers kept in step, still finds what it found.
TEST_F(DbProviderTest, FormerSearchTriggersAreReplacedWithoutRefillingTheIndex) {
    // Starts from a current file with a complete index, whose insert triggers are then exchanged
    // for the former one.
    DBProvider::db().close();
    QFile::remove(dbPath());
    makeOldFile(dbPath(), 939);
    DBProvider::db().database();
    DBProvider::db().close();
    // The parts as a former build left them, and a bill those triggers
    // indexed.
    QString former = QStringLiteral("DROP TRIGGER bill_search_insert; DROP TRIGGER bill_search_replace; ") +
                     DbSchema::formerSearchIndexCreateSql().at(1) + QLatin1Char(';');
    // This bill is indexed by the former trigger alone. It has to be found at the end without the
    // index having been filled again.
    former += QStringLiteral("INSERT OR REPLACE INTO user_bill (id, money, remark) VALUES (2, 1, 'Kayak RENTAL');");
    dbtest::exec(dbPath(), former);
    // Clears the log of the first opening, which did create the index, so the search for the
    // creation statement covers the next opening only.
    logger::captureForTests(false);
    logger::captureForTests(true);
    SqliteConnection& db = DBProvider::db().database();
    for (const QString& line : logger::capturedLines())
        EXPECT_FALSE(line.contains(QLatin1String("CREATE VIRTUAL TABLE bill_search"))) << line.toStdString();
    QStringList expected = DbSchema::searchIndexCreateSql();
    // Sorted in the same way as the query below, as the order in which the parts were created
    // plays no role.
    std::sort(expected.begin(), expected.end());
    QStringList stored;
    SqliteStatement parts(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name='bill_search' OR "
                                             "(type='trigger' AND tbl_name='user_bill') ORDER BY sql"));
    while (parts.step()) stored.append(parts.columnText(0));
    // sqlite_master keeps the text of each statement, so equal lists mean that the current
    // triggers are in place and no former one is left beside them.
    EXPECT_EQ(stored, expected);
    // Goes through the new triggers, while bill 2 came through the former one; the search below
    // must find both.
    db.exec(QStringLiteral("INSERT OR REPLACE INTO user_bill (id, money, remark) VALUES (3, 1, 'Canoe rental')"));
    DBProvider::db().close();
    EXPECT_EQ(dbtest::query(dbPath(), QStringLiteral("SELECT rowid, remark FROM bill_search WHERE bill_search MATCH "
                                                     "'\"rental\"' ORDER BY rowid")),
              (QStringList{"2|Kayak RENTAL", "3|Canoe rental"}));
    // A built-in command of SQLite's full-text search: it verifies the index and ends with an
    // error if the index is inconsistent.
    dbtest::exec(dbPath(), QStringLiteral("INSERT INTO bill_search (bill_search) VALUES ('integrity-check')"));
}

// The indexes of a bill's source, target and pack hold only the bills with
// that column set, and SQLite uses them only for a statement that carries
// their term: every statement that looks bills up by those columns uses
// its indexes and reads no whole table; those read in the bill order from
// one index are not sorted either.
TEST_F(DbProviderTest, StatementsByAssetOrPackUseTheirIndexes) {
    const QString user = QStringLiteral("u1");
    Asset asset;
    // The id is all that is set here, to match the 7 used in the other calls.
    asset.assetId = 7;
    struct Case {
        const char* name;
        // Really executed on the open database while its statements are traced, so the check
        // covers the SQL the program sends and not a copy of it.
        std::function<void()> call;
        QStringList indexes;
        bool inOrder;  // read in the bill order from the index, no sort
    };
    // The order counts, as the indexes found are compared as a list: an index is added when the
    // first statement that uses it comes up, and within one plan in the order given here.
    const QStringList allThree = {"idx_user_bill_asset_time", "idx_user_bill_set_from_time", "idx_user_bill_set_target_time"};
    const Case cases[] = {
        {"an asset's bills", [&] { BillDao().listByAsset(user, 7, 2000000000, 0); }, allThree, false},
        {"an asset's bills of all time", [&] { BillDao().listByAsset(user, 7, -1, -1); }, allThree, false},
        {"an asset's new name in its bills", [&] { BillDao().changeAssetName(user, 7, "a", "b"); }, allThree, false},
        {"an asset's flows", [&] { AssetFlowReader::listByAsset(user, asset); }, allThree, false},
        {"an asset's removal", [&] { AssetDataHelper().deleteAsset(user, 7); }, allThree, false},
        {"a pack's bills, newest first", [&] { BillDao().listByPackId(user, 5, std::nullopt, true); },
         {"idx_user_bill_set_pack_time"}, true},
        {"a pack's bills, oldest first", [&] { BillDao().listByPackId(user, 5, std::nullopt, false); },
         {"idx_user_bill_set_pack_time"}, true},
        {"a reimbursement pack's bills of an account", [&] { BillDao().listByPackId(user, 5, 7, true); },
         {"idx_user_bill_set_pack_time"}, true},
        {"an import pack's removal", [&] { BillDao().deleteImportList(user, 5); }, {"idx_user_bill_set_pack_time"}, false},
        {"the clean-up of import bills",
         [&] { BillDao::deleteWrongDeletedImportBills(DBProvider::db().database(), user); },
         {"idx_user_bill_set_pack_time"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList used;
        int statements = 0;
        for (const QString& sql : dbProviderTestStatementsOf(c.call)) {
            // Keeps just the statements that touch the bills. Inserts are left out because they
            // look nothing up through these indexes.
            if (!sql.contains(QLatin1String("user_bill")) || sql.startsWith(QLatin1String("INSERT"))) continue;
            ++statements;
            const QStringList plan = dbProviderTestPlanOf(dbPath(), sql);
            const std::string shown = sql.toStdString() + "\n" + plan.join(QLatin1Char('\n')).toStdString();
            // Compares whole plan lines. "SCAN user_bill" alone means that the full table is read,
            // while a scan through an index carries further words and does not match.
            EXPECT_FALSE(plan.contains(QStringLiteral("SCAN user_bill"))) << shown;
            if (c.inOrder) {
                EXPECT_FALSE(plan.join(QLatin1Char(' ')).contains(QLatin1String("TEMP B-TREE"))) << shown;
            }
            for (const QString& index : c.indexes)
                if (plan.join(QLatin1Char(' ')).contains(index) && !used.contains(index)) used.append(index);
        }
        // Guards against an empty trace: without a single statement the checks inside the loop
        // would never have run.
        EXPECT_GT(statements, 0);
        EXPECT_EQ(used, c.indexes);
    }
}

TEST_F(DbProviderTest, FileOfANewerVersionIsOpenedUntouched) {
    makeOldFile(dbPath(), 939);
    // The dropped table is the probe. For a file of version 939 or below it would be created
    // again, so its absence afterwards shows that neither upgrade nor repair ran on version 950.
    dbtest::exec(dbPath(), QStringLiteral("DROP TABLE saving_plan; PRAGMA user_version = 950;"));
    DBProvider::db().database();
    DBProvider::db().close();
    // The number must not be lowered to 939 either, or the newer program would later upgrade a
    // file that already has its changes.
    EXPECT_EQ(dbtest::userVersion(dbPath()), 950);
    EXPECT_FALSE(userTables(dbPath()).contains(QStringLiteral("saving_plan")));
}

// A database in write-ahead-log mode whose latest rows are still only in
// its -wal file: moving the main file alone would lose them.
void makeWalFileWithPendingRows(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // Closing would otherwise copy the log into the main file, and the test could no longer tell
    // whether the -wal file was moved with it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;", nullptr, nullptr, nullptr), SQLITE_OK);
    // The table itself is created in the log too, so a main file moved without its -wal would lack
    // not just the row but the table.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE key_value (key TEXT, value TEXT); INSERT INTO key_value VALUES ('moved', 'yes');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

TEST_F(DbProviderTest, FileInTheDocumentsFolderMovesOnceWithItsJournalFiles) {
    makeWalFileWithPendingRows(documentsPath());
    ASSERT_TRUE(QFileInfo::exists(documentsPath() + QStringLiteral("-wal")));

    // Asking for the path is what triggers the move; no database has been opened yet at this
    // point.
    EXPECT_EQ(DBProvider::getDataBaseFile(), dbPath());
    EXPECT_TRUE(QFileInfo::exists(dbPath()));
    EXPECT_TRUE(QFileInfo::exists(dbPath() + QStringLiteral("-wal")));
    // The empty suffix stands for the main file, so the loop covers the database and both of its
    // journals in the old folder.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        EXPECT_FALSE(QFileInfo::exists(documentsPath() + QLatin1String(suffix))) << suffix;
    }
    // The files are first copied under names ending in .moving; none of these may be left after a
    // successful move.
    EXPECT_TRUE(QDir(_home.path()).entryList({QStringLiteral("*.moving")}, QDir::AllEntries).isEmpty());

    SqliteConnection& db = DBProvider::db().database();
    SqliteStatement read = db.prepare(QStringLiteral("SELECT value FROM key_value WHERE key='moved'"));
    ASSERT_TRUE(read.step());
    EXPECT_EQ(read.columnText(0), QStringLiteral("yes"));
    // The moved file had one table and no version number of its own. Opening it in the new place
    // brings it up to the current version and keeps the row.
    EXPECT_EQ(db.userVersion(), 939);

    struct stat fileStat {};
    ASSERT_EQ(::stat(dbPath().toLocal8Bit().constData(), &fileStat), 0);
    EXPECT_EQ(fileStat.st_mode & 0777, 0600u);
}

TEST_F(DbProviderTest, DocumentsFolderIsNotLookedAtOnceTheFileIsInPlace) {
    // A database already stands in the new place, which has to be enough to leave the documents
    // folder alone, even though a file with other rows lies there.
    makeOldFile(dbPath(), 939);
    makeWalFileWithPendingRows(documentsPath());
    DBProvider::db().database();
    EXPECT_TRUE(QFileInfo::exists(documentsPath()));
    // The row 'moved' exists only in the documents file, so a count of 0 proves that the file in
    // use was neither replaced nor merged.
    EXPECT_FALSE(dbtest::query(dbPath(), QStringLiteral("SELECT count(*) FROM key_value WHERE key='moved'")).value(0).toInt());
}

TEST_F(DbProviderTest, FailedMoveLeavesTheOldFileAndNothingHalfDone) {
    makeWalFileWithPendingRows(documentsPath());
    // Something in the way of the copy.
    ASSERT_TRUE(QDir().mkpath(dbPath() + QStringLiteral("-wal.moving")));
    // The new path is returned even though the move failed. The reason goes to the log, and the
    // caller gets no error from this call.
    EXPECT_EQ(DBProvider::getDataBaseFile(), dbPath());
    EXPECT_TRUE(logHas(QStringLiteral("========zelto db 迁移失败: ")));
    // A folder blocks just the copy of the -wal file, yet the main file may not appear in the new
    // place either: without its log it would lack the latest rows, and as a file in place it would
    // keep the move from being tried again.
    EXPECT_FALSE(QFileInfo::exists(dbPath()));
    EXPECT_FALSE(QFileInfo::exists(dbPath() + QStringLiteral(".moving")));
    // The old files are removed only after a complete move, so both must still be there for the
    // next attempt.
    EXPECT_TRUE(QFileInfo::exists(documentsPath()));
    EXPECT_TRUE(QFileInfo::exists(documentsPath() + QStringLiteral("-wal")));
}

}  // namespace
