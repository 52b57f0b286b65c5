// The CSV export on a database of 100,000 bills over five years in three
// books (10 assets, 60 categories, tags, remarks, fees and images): every
// bill of the local book, and of all three books merged, read page by page
// and written to a file on the disk through the export page's presenter.
// Beside them the plain SQL read of the same rows, and that read turned
// into comma-joined text and written out, with nothing of the file's rules.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <random>
#include <sqlite3.h>

#include <qcoro/qcorotask.h>

#include "account/account_manager.h"
#include "bean/bill.h"
#include "bean/book.h"
#include "bean/user.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/database/sqlite_transaction.h"
#include "core/kv/kv.h"
#include "database/bill_dao.h"
#include "database/bill_export_reader.h"
#include "export/csv_exporter.h"
#include "export/export_presenter_impl.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "sqlite_row_checksum.h"
#include "bench_size.h"

namespace {

// Everything scaled by this count is built once, in fill(). Bill times are spread by dividing by
// it, so it must stay above zero.
const int kExportBenchBills = benchsize::count(100000);
// The order matters: fill() picks the book by index, and index 0 gets the largest share. The ids
// 21 and 22 are written out again in exportPlainSql and in the query of BM_ExportCsvRowsOnly, so a
// change here has to be made there too.
const qint64 kExportBenchBooks[] = {Book::kDefaultBookId, 21, 22};
const QString kExportBenchUser = QStringLiteral("30001");

// Stands in for the page, so the presenter runs without a window: the question for a file name is
// answered at once with a fixed path, and state changes are ignored.
class ExportBenchView : public ExportView {
public:
    explicit ExportBenchView(QString path) : _path(std::move(path)) {}
    void onExportStateChanged() override {}
    std::optional<QString> chooseSaveFile(const QString&) override { return _path; }

private:
    QString _path;
};

// One filled profile in a temporary directory, shared by the benchmarks of this file. They ask for
// it before their timed loops, so the filling is never part of a result.
class ExportBenchDatabase {
public:
    static ExportBenchDatabase& instance() {
        static ExportBenchDatabase db;
        return db;
    }
    // The connection is closed in the body because _home, as a member, is destroyed only after it;
    // the directory is then removed with the database no longer open.
    ~ExportBenchDatabase() {
        DBProvider::db().close();
        AccountManager::resetForTests();
        BookManager::resetForTests();
        KV::resetForTests();
        // qgetenv gives an empty array both for an unset variable and for an empty one, so the
        // flag is what tells whether to restore or to unset.
        if (_hadHome) {
            qputenv("ZELTO_HOME", _previousHome);
        } else {
            qunsetenv("ZELTO_HOME");
        }
    }
    QString outPath() const { return _home.filePath(QStringLiteral("export.csv")); }

private:
    ExportBenchDatabase() {
        _hadHome = qEnvironmentVariableIsSet("ZELTO_HOME");
        _previousHome = qgetenv("ZELTO_HOME");
        // The variable has to point at the temporary directory before KV, the managers and the
        // database are used again below. _home already exists here, since members are built before
        // the constructor's body.
        qputenv("ZELTO_HOME", _home.path().toUtf8());
        DBProvider::db().close();
        AccountManager::resetForTests();
        BookManager::resetForTests();
        KV::resetForTests();
        KV::init();
        S::load(AppLocale(QStringLiteral("en")));
        User user;
        user.id = kExportBenchUser;
        user.name = QStringLiteral("Bench");
        user.time = 1600000000;
        AccountManager::instance().onPreLogin(user, QStringLiteral("token"));
        BookManager::instance().init();
        fill();
    }

    void fill() {
        SqliteConnection& db = DBProvider::db().database();
        // One transaction spans the categories, tags and bills; without it SQLite would commit
        // each single insert by itself, which is far slower.
        SqliteTransaction transaction(db);
        // 10 top-level categories with 5 subcategories each (60 in all).
        for (int parent = 0; parent < 10; ++parent) {
            // Steps of 10 leave room for the children: parent 3 is 1030 and its children are 1031
            // to 1035, so no ids collide.
            const qint64 parentId = 1000 + parent * 10;
            db.execute(QStringLiteral("INSERT INTO category (id, name, type, parentid, level, userid, bookid) "
                                      "VALUES (?, ?, ?, -1, 1, ?, -1)"),
                       {parentId, QStringLiteral("Category %1").arg(parent), parent < 8 ? 0 : 1, kExportBenchUser});
            for (int child = 1; child <= 5; ++child) {
                db.execute(QStringLiteral("INSERT INTO category (id, name, type, parentid, level, userid, bookid) "
                                          "VALUES (?, ?, ?, ?, 2, ?, -1)"),
                           {parentId + child, QStringLiteral("Sub %1.%2").arg(parent).arg(child), parent < 8 ? 0 : 1,
                            parentId, kExportBenchUser});
            }
        }
        for (int t = 0; t < 20; ++t) {
            db.execute(QStringLiteral("INSERT INTO bill_tags8 (id, name, userid, groupid) VALUES (?, ?, ?, 'g1')"),
                       {QStringLiteral("tag%1").arg(t), QStringLiteral("Tag %1").arg(t), kExportBenchUser});
        }
        // The fixed seed gives a build the same bills on every run. The draws form one sequence,
        // so adding, removing or moving a below() call changes all the values after it.
        std::mt19937 random(20240305);
        // Gives 0 to n - 1, and n must be above zero. The generator is captured by reference so
        // that each call moves the same sequence on.
        auto below = [&random](int n) { return int(random() % unsigned(n)); };
        const qint64 start = QDate(2020, 1, 1).startOfDay().toSecsSinceEpoch();
        // One second less than the five years, so no bill can reach 2025.
        const qint64 span = QDate(2025, 1, 1).startOfDay().toSecsSinceEpoch() - 1 - start;
        BillDao::List bills;
        bills.reserve(kExportBenchBills);
        for (int i = 0; i < kExportBenchBills; ++i) {
            auto b = std::make_shared<Bill>();
            b->id = 1577836800000000000 + qint64(i) * 1000 + 100000;
            // Multiplying before dividing keeps the spacing even: with 100,000 bills the span of
            // about 157,852,799 s gives steps of about 1,578.5 s, where dividing first would cut
            // each to 1,578. The product, near 1.6e13, needs the 64 bits of span.
            b->time = start + span * i / kExportBenchBills;
            b->createtime = b->time;
            b->updatetime = b->time;
            const int book = below(100);
            // Draws 0 to 59 go to the local book, 60 to 84 to book 21 and 85 to 99 to book 22:
            // shares of 60, 25 and 15 percent.
            b->bookId = kExportBenchBooks[book < 60 ? 0 : book < 85 ? 1 : 2];
            b->userid = kExportBenchUser;
            b->status = below(100) < 98 ? Bill::kStatusSynced : Bill::kStatusChanged;
            b->money = double(below(100000)) / 100;
            b->assetid = 1 + below(10);
            b->fromact = QStringLiteral("Asset %1").arg(b->assetid);
            // Always lands on a subcategory made above: draws of 3 and 1 give 1000 + 30 + 1 + 1 =
            // 1032.
            b->cateid = 1000 + below(10) * 10 + 1 + below(5);
            // 70 percent spending, 15 income, 10 transfers and 5 of the last type. Transfers
            // replace the category drawn above with -1.
            const int kind = below(100);
            if (kind < 70) {
                b->type = Bill::kTypeSpend;
            } else if (kind < 85) {
                b->type = Bill::kTypeIncome;
            } else if (kind < 95) {
                b->type = Bill::kTypeTransfer;
                b->cateid = -1;
                b->fromid = b->assetid;
                b->targetid = 1 + below(10);
                b->targetact = QStringLiteral("Asset %1").arg(b->targetid);
            } else {
                b->type = Bill::kTypeBaoxiao;
            }
            if (below(100) < 30) {
                // The extra must be given a value before its fields are written through the arrow.
                // The tag ids match the twenty inserted above, and about a third of these bills
                // also get a fee, positive or negative.
                b->extra = BillExtra();
                b->extra->tagIDs = QStringList{QStringLiteral("tag%1").arg(below(20))};
                if (below(3) == 0) b->extra->transfee = below(2) ? 1.5 : -2;
            }
            // The comma puts the separator inside a field, which the exporter has to handle and
            // the plain join below does not.
            if (below(100) < 40) b->remark = QStringLiteral("note %1, with a comma").arg(i);
            if (below(100) < 5) b->images = QStringList{QStringLiteral("img%1").arg(i)};
            bills.append(std::move(b));
        }
        BillDao().saveAll(bills);
        transaction.commit();
    }

    QTemporaryDir _home;
    QByteArray _previousHome;
    bool _hadHome = false;
};

// The export of the page's presenter: read, built and written to the file.
void BM_ExportCsv(benchmark::State& state) {
    ExportBenchDatabase& db = ExportBenchDatabase::instance();
    const bool allBooks = state.range(0) == 1;
    ExportBenchView view(db.outPath());
    qint64 count = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        // A new presenter for each run, so no choice or count is carried over from the run before;
        // its construction is timed too.
        ExportPresenterImpl presenter(&view);
        if (allBooks) {
            presenter.startChooseBook();
            // The choice is emptied first, so that each toggle adds its book instead of taking out
            // one already chosen.
            presenter.setChooseBooks({});
            for (const qint64 id : kExportBenchBooks) presenter.toggleChooseBook(Book(id, kExportBenchUser));
            presenter.confirmChooseBook();
        }
        // The export is a coroutine; waitFor runs an event loop until it has finished, so the
        // count and the file size read next are final.
        QCoro::waitFor(presenter._startExport());
        count = presenter.state().exportedCount;
        bytes = QFileInfo(db.outPath()).size();
    }
    state.counters["bills"] = double(count);
    state.counters["MB"] = double(bytes) / 1e6;
}
// Argument 0 exports the local book and 1 all three. Wall-clock time is used because waiting for
// the disk does not show in the thread's CPU time.
BENCHMARK(BM_ExportCsv)->ArgName("local0_all1")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The writer's share alone: the rows of every bill of the three books built
// into UTF-8 bytes in memory as the file gets them, from bills already read.
void BM_ExportCsvRowsOnly(benchmark::State& state) {
    ExportBenchDatabase::instance();
    BillExportQuery query;
    query.userId = kExportBenchUser;
    query.bookIds = {Book::kDefaultBookId, 21, 22};
    query.end = QDate(2030, 1, 1).startOfDay().toSecsSinceEpoch();
    // 200,000 is above the full count of 100,000, so the single next() below can return every
    // bill; a larger database would need a larger number here.
    BillExportReader reader(query, 200000);
    const BillDao::List bills = reader.next();
    const CsvExporter exporter(QStringLiteral("/unused.csv"));
    qsizetype bytes = 0;
    for (auto _ : state) bytes = exporter.rowsOf(bills).size();
    state.counters["bills"] = double(bills.size());
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_ExportCsvRowsOnly)->Unit(benchmark::kMillisecond);

// Both statements have exactly one placeholder, the user id, so the callers bind the same way for
// either. In the merged one the user limits only the local book.
QString exportPlainSql(bool allBooks) {
    return allBooks ? QStringLiteral("SELECT * FROM user_bill WHERE ((userid=? AND bookid=-1) OR bookid IN (21, 22)) "
                                     "AND status!=0 ORDER BY time DESC, packid DESC, id DESC")
                    : QStringLiteral("SELECT * FROM user_bill WHERE userid=? AND bookid=-1 AND status!=0 "
                                     "ORDER BY time DESC, packid DESC, id DESC");
}

// The same rows in one statement, every column taken out once.
void BM_ExportPlainSqlRead(benchmark::State& state) {
    ExportBenchDatabase::instance();
    const QString sql = exportPlainSql(state.range(0) == 1);
    qsizetype count = 0;
    for (auto _ : state) {
        SqliteStatement statement(DBProvider::db().database(), sql);
        statement.bindAll({kExportBenchUser});
        quint64 checksum = 0;
        count = 0;
        while (statement.step()) {
            checksum += sqliteRowChecksum(statement.handle());
            ++count;
        }
        // Keeps the compiler from dropping the checksum, and with it the column reads being timed.
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["bills"] = double(count);
}
BENCHMARK(BM_ExportPlainSqlRead)->ArgName("local0_all1")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The same rows joined by commas as the engine gives them and written to a
// file: the floor of any export of these rows.
void BM_ExportPlainSqlToFile(benchmark::State& state) {
    ExportBenchDatabase& db = ExportBenchDatabase::instance();
    const QString sql = exportPlainSql(state.range(0) == 1);
    qsizetype count = 0;
    for (auto _ : state) {
        SqliteStatement statement(DBProvider::db().database(), sql);
        statement.bindAll({kExportBenchUser});
        sqlite3_stmt* stmt = statement.handle();
        QByteArray out;
        count = 0;
        while (statement.step()) {
            const int columns = sqlite3_column_count(stmt);
            for (int c = 0; c < columns; ++c) {
                if (c) out += ',';
                // A NULL column comes as a null pointer with length 0 and adds nothing, leaving an
                // empty field. The bytes are copied at once, as SQLite's pointer does not outlive
                // the next step.
                out.append(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c));
            }
            out += "\r\n";
            ++count;
        }
        // A name of its own beside the export, in the same temporary directory; opening it for
        // writing only empties what the previous run left.
        QFile file(db.outPath() + QStringLiteral(".plain"));
        file.open(QIODevice::WriteOnly);
        file.write(out);
        // Hands Qt's buffer to the system within the timed run; it does not force the data onto
        // the disk.
        file.flush();
    }
    state.counters["bills"] = double(count);
}
BENCHMARK(BM_ExportPlainSqlToFile)->ArgName("local0_all1")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
