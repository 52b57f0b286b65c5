// The lists every page stands on, on a database of 100,000 bills over five
// years in two books (the local book and a shared one): the bills of one
// month, of one year and of all time, the keyword search over all bills and
// the budget tally of one year. Each runs through the DAO and, beside it, as
// the plain SQL statement that returns the same rows from the same file,
// through the project's statement wrapper, so the ratio of the two shows
// what the DAO costs above the engine.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <cstring>
#include <random>
#include <sqlite3.h>

#include "bean/bill.h"
#include "bean/book.h"
#include "bean/book_config.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/user_budget.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/database/sqlite_transaction.h"
#include "core/kv/kv.h"
#include "database/bill_dao.h"
#include "database/user_budget_dao.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "search/search_presenter_impl.h"
#include "ui/search/bill_list_stat_summary_widget.h"
#include "ui/search/search_result_list.h"
#include "utils/session_test_support.h"
#include "sqlite_row_checksum.h"
#include "bench_size.h"

namespace {

const int kQueryBenchBills = benchsize::count(100000);
constexpr qint64 kQueryBenchShared = 7;
const QString kQueryBenchUser = QStringLiteral("10001");
// One bill in about 200 has this word in its remark.
const QString kQueryBenchKeyword = QStringLiteral("trip");

// Both bounds are in local time. The end is the last second of 2024, so it can be used as an
// inclusive limit.
qint64 queryBenchStart() { return QDate(2020, 1, 1).startOfDay().toSecsSinceEpoch(); }
qint64 queryBenchEnd() { return QDate(2025, 1, 1).startOfDay().toSecsSinceEpoch() - 1; }

// One filled database shared by all the benchmarks of this file, in a temporary home directory of
// its own. It takes over process-wide state (the ZELTO_HOME variable, the open database, KV and
// the login session) and gives the variable back at the end.
class QueryBenchDatabase {
public:
    // The first caller builds and fills the database, which is slow, so each benchmark calls this
    // before its timed loop. Later calls return the same object, which lives until the process
    // exits.
    static QueryBenchDatabase& instance() {
        static QueryBenchDatabase db;
        return db;
    }

    // This body runs before the members are destroyed, so the database is closed while its
    // temporary directory still exists. A variable that was set but empty is restored as empty,
    // and one that was not set is removed again; _hadHome tells the two apart.
    ~QueryBenchDatabase() {
        DBProvider::db().close();
        KV::resetForTests();
        if (_hadHome) {
            qputenv("ZELTO_HOME", _previousHome);
        } else {
            qunsetenv("ZELTO_HOME");
        }
    }

    Book localBook() const { return Book(Book::kDefaultBookId, kQueryBenchUser); }

private:
    // The old value is saved before it is overwritten, and the new home is in place before KV
    // starts and before fill() asks for the database. A database or KV state left open by earlier
    // code is dropped first, so that the bills do not go into it.
    QueryBenchDatabase() {
        _hadHome = qEnvironmentVariableIsSet("ZELTO_HOME");
        _previousHome = qgetenv("ZELTO_HOME");
        qputenv("ZELTO_HOME", _home.path().toUtf8());
        DBProvider::db().close();
        KV::resetForTests();
        KV::init();
        _session.userId = kQueryBenchUser;
        UserApiConfigs::updateUserSwitch(QStringLiteral("tagon"), 1);
        fill();
    }

    // Writes categories, tags, budgets and bills in one transaction that also spans the two DAO
    // saves. SQLite then commits once instead of after each statement, which would dominate the
    // set-up time with this many rows.
    void fill() {
        SqliteConnection& db = DBProvider::db().database();
        SqliteTransaction transaction(db);
        for (const qint64 book : {Book::kDefaultBookId, kQueryBenchShared}) {
            // 10 top-level categories with 5 subcategories each, per book.
            for (int parent = 0; parent < 10; ++parent) {
                // Steps of 10 leave room for the five children: parent 3 of the local book is 1030
                // with children 1031 to 1035, and the same parent of the shared book is 2030. The
                // bills below compute their category ids by the same rule, so both places must
                // change together.
                const qint64 parentId = (book == kQueryBenchShared ? 2000 : 1000) + parent * 10;
                db.execute(QStringLiteral("INSERT INTO category (id, name, type, parentid, level, userid, bookid) "
                                          "VALUES (?, ?, ?, -1, 1, ?, ?)"),
                           {parentId, QStringLiteral("Category %1").arg(parent), parent < 8 ? 0 : 1, kQueryBenchUser,
                            book});
                for (int child = 1; child <= 5; ++child) {
                    db.execute(QStringLiteral("INSERT INTO category (id, name, type, parentid, level, userid, bookid) "
                                              "VALUES (?, ?, ?, ?, 2, ?, ?)"),
                               {parentId + child, QStringLiteral("Sub %1.%2").arg(parent).arg(child),
                                parent < 8 ? 0 : 1, parentId, kQueryBenchUser, book});
                }
            }
        }
        // The ids tag0 to tag19 are the ones the bills below pick from.
        for (int t = 0; t < 20; ++t) {
            db.execute(QStringLiteral("INSERT INTO bill_tags8 (id, name, userid, groupid) VALUES (?, ?, ?, 'g1')"),
                       {QStringLiteral("tag%1").arg(t), QStringLiteral("Tag %1").arg(t), kQueryBenchUser});
        }
        // A year's budgets of the local book: the total and four categories.
        const DateFilter year = DateFilter::newYearFilter(2024);
        UserBudgetDao::List budgets;
        budgets.append(std::make_shared<UserBudget>(Book::kDefaultBookId, UserBudget::kFlagTotal, 50000,
                                                    UserBudget::kTypeYear, UserBudget::buildTypeInfo(year),
                                                    kQueryBenchUser, 1));
        for (int i = 0; i < 4; ++i) {
            auto b = std::make_shared<UserBudget>(Book::kDefaultBookId, UserBudget::kFlagCategory, 5000,
                                                  UserBudget::kTypeYear, UserBudget::buildTypeInfo(year),
                                                  kQueryBenchUser, 2 + i);
            // These are the top-level ids 1000, 1010, 1020 and 1030. The bills carry subcategory
            // ids only, such as 1031, so no bill names a budget's category directly; the link goes
            // through the parent.
            b->cateid = 1000 + i * 10;
            budgets.append(b);
        }
        UserBudgetDao().saveAll(budgets);

        // The fixed seed gives the same bills on each run of a build, so timings can be compared.
        // Adding, removing or moving a draw shifts all the later ones and changes the data set.
        std::mt19937 random(20240301);
        // Gives a number from 0 to n - 1; n must be above zero.
        auto below = [&random](int n) { return int(random() % unsigned(n)); };
        const qint64 start = queryBenchStart();
        const qint64 span = queryBenchEnd() - start;
        BillDao::List bills;
        bills.reserve(kQueryBenchBills);
        for (int i = 0; i < kQueryBenchBills; ++i) {
            auto b = std::make_shared<Bill>();
            // Ids are 1000 apart and rise with the time, so sorting by time and sorting by id
            // agree. They are far beyond 32 bits.
            b->id = 1577836800000000000 + qint64(i) * 1000 + 100000;
            // Evenly spaced: 100,000 bills over 1,827 days are about 1,578 seconds apart. The
            // product needs 64 bits, and since i stays below the count the last bill falls before
            // the end.
            b->time = start + span * i / kQueryBenchBills;
            b->createtime = b->time;
            b->updatetime = b->time;
            const bool shared = below(100) < 40;
            b->bookId = shared ? kQueryBenchShared : Book::kDefaultBookId;
            // About half of the shared book's bills belong to a second user. A query on that book
            // must therefore not filter by userid, while the local book's bills all belong to the
            // bench user.
            b->userid = shared && below(2) == 0 ? QStringLiteral("10002") : kQueryBenchUser;
            // No bill is stored as deleted, so the status condition of the plain statements is
            // evaluated for each row but drops none.
            b->status = below(100) < 98 ? Bill::kStatusSynced : Bill::kStatusChanged;
            b->money = double(below(100000)) / 100;
            b->assetid = 1 + below(10);
            b->descinfo = QStringLiteral("Asset %1").arg(b->assetid);
            const int kind = below(100);
            // Parent 3 and child 4 of the local book give 1034. The category is drawn without
            // regard to the type, so an income bill can carry a spend category; transfers lose
            // theirs again below.
            b->cateid = (shared ? 2000 : 1000) + below(10) * 10 + 1 + below(5);
            if (kind < 70) {
                b->type = Bill::kTypeSpend;
            } else if (kind < 85) {
                b->type = Bill::kTypeIncome;
            } else if (kind < 95) {
                b->type = Bill::kTypeTransfer;
                // A transfer has no category. Its source is the asset already drawn, and its
                // target is drawn separately, so about one in ten has the same asset on both
                // sides.
                b->cateid = -1;
                b->fromid = b->assetid;
                b->targetid = 1 + below(10);
            } else {
                b->type = Bill::kTypeBaoxiao;
            }
            // About 30 in 100 bills get exactly one tag; the others keep their extra data unset.
            if (below(100) < 30) {
                b->extra = BillExtra();
                b->extra->tagIDs = QStringList{QStringLiteral("tag%1").arg(below(20))};
            }
            // One draw decides the remark: 0 gives a bill the keyword search finds, 1 to 19 a note
            // that does not match, and the other 180 values leave it empty. With 100,000 bills
            // that is about 500 matches. The capital T still matches "trip", as LIKE ignores the
            // case of ASCII letters.
            const int remark = below(200);
            if (remark == 0) {
                b->remark = QStringLiteral("Trip to town %1").arg(i);
            } else if (remark < 20) {
                b->remark = QStringLiteral("note %1").arg(i);
            }
            bills.append(std::move(b));
        }
        BillDao().saveAll(bills);
        transaction.commit();
    }

    // Declared first, so it exists before the constructor body reads its path and is removed last,
    // after the session.
    QTemporaryDir _home;
    QByteArray _previousHome;
    bool _hadHome = false;
    FakeLoginSession _session;
};

// Starts from the local book and adds the shared one on request.
BookFilter queryBenchBooks(bool both) {
    BookFilter filter(QueryBenchDatabase::instance().localBook());
    if (both) filter.addBook(Book(kQueryBenchShared, kQueryBenchUser));
    return filter;
}

// Turns the benchmark argument into a period: 0 is November 2024, 1 is the year 2024 and anything
// else is the default filter without dates.
DateFilter queryBenchFilter(int kind) {
    switch (kind) {
    case 0:
        return DateFilter::create(2024, 11);
    case 1:
        return DateFilter::newYearFilter(2024);
    default:
        return DateFilter();
    }
}

// The rows of a statement with every column taken out once, as the engine
// hands them over, nothing built from them.
qsizetype queryBenchPlainRows(const QString& sql, const SqlArgs& args) {
    // The statement is prepared anew on each call, so preparing and binding count towards the
    // measured time.
    SqliteStatement statement(DBProvider::db().database(), sql);
    statement.bindAll(args);
    sqlite3_stmt* stmt = statement.handle();
    qsizetype count = 0;
    quint64 checksum = 0;
    while (statement.step()) {
        // Reading each column into a checksum makes SQLite really deliver the values. Stepping
        // alone could leave columns undecoded and make the plain statement look cheaper than it
        // is.
        checksum += sqliteRowChecksum(stmt);
        ++count;
    }
    benchmark::DoNotOptimize(checksum);
    return count;
}

// --- the bills of a period in the local book ------------------------------

void BM_ListByTime(benchmark::State& state) {
    QueryBenchDatabase::instance();
    const DateFilter filter = queryBenchFilter(int(state.range(0)));
    const BookFilter books = queryBenchBooks(false);
    qsizetype count = 0;
    for (auto _ : state) {
        // The DAO is also made inside the loop, and the list is freed at the end of each pass, so
        // both belong to the measured time.
        const BillDao::List bills = BillDao().listByTime(kQueryBenchUser, books, filter, nullptr);
        count = bills.size();
        benchmark::DoNotOptimize(bills.data());
    }
    state.counters["bills"] = double(count);
}
BENCHMARK(BM_ListByTime)->ArgName("month0_year1_all2")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_ListByTimePlainSql(benchmark::State& state) {
    QueryBenchDatabase::instance();
    // The bounds are worked out once, outside the timing; the first is bound to time>= and the
    // second to time<=.
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(queryBenchFilter(int(state.range(0))), nullptr);
    const QString sql = QStringLiteral(
        "SELECT * FROM user_bill WHERE userid=? AND bookid=? AND time>=? AND time<=? AND status!=? "
        "ORDER BY time DESC, packid DESC, id DESC");
    qsizetype count = 0;
    for (auto _ : state) {
        count = queryBenchPlainRows(sql, {kQueryBenchUser, Book::kDefaultBookId, range[0], range[1],
                                          Bill::kStatusDeleted});
    }
    state.counters["bills"] = double(count);
}
BENCHMARK(BM_ListByTimePlainSql)->ArgName("month0_year1_all2")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The floor of the list: the same rows, and the row of each category and tag
// the bills name, each looked up once by its key, as the list hands every
// bill out with its category and tags. The ids are gathered from the rows
// (a tag id from the extra data's "tags", each distinct text read once).
void BM_ListByTimePlainSqlWithNames(benchmark::State& state) {
    QueryBenchDatabase::instance();
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(queryBenchFilter(int(state.range(0))), nullptr);
    SqliteConnection& db = DBProvider::db().database();
    qsizetype count = 0;
    for (auto _ : state) {
        SqliteStatement rows(db, QStringLiteral(
            "SELECT * FROM user_bill WHERE userid=? AND bookid=? AND time>=? AND time<=? AND status!=? "
            "ORDER BY time DESC, packid DESC, id DESC"));
        rows.bindAll({kQueryBenchUser, Book::kDefaultBookId, range[0], range[1], Bill::kStatusDeleted});
        sqlite3_stmt* stmt = rows.handle();
        int cateColumn = -1;
        int extraColumn = -1;
        // SELECT * promises no positions, so the two columns are found by name, once per pass and
        // not per row.
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            if (std::strcmp(sqlite3_column_name(stmt, c), "cateid") == 0) cateColumn = c;
            if (std::strcmp(sqlite3_column_name(stmt, c), "extra") == 0) extraColumn = c;
        }
        quint64 checksum = 0;
        QSet<qint64> categories;
        QSet<QByteArray> extras;
        count = 0;
        while (rows.step()) {
            checksum += sqliteRowChecksum(stmt);
            ++count;
            // A NULL category is skipped. The -1 of the transfers does get in, and costs one
            // lookup that finds no row.
            if (sqlite3_column_type(stmt, cateColumn) == SQLITE_INTEGER) categories.insert(sqlite3_column_int64(stmt, cateColumn));
            if (sqlite3_column_type(stmt, extraColumn) == SQLITE_TEXT) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, extraColumn));
                // This wraps SQLite's own buffer without copying, which is enough to ask the set
                // but holds only until the next step. The insert below therefore makes a deep
                // copy, and only for a text not seen before. The length is asked after the text,
                // the order SQLite wants.
                const QByteArray raw = QByteArray::fromRawData(text, sqlite3_column_bytes(stmt, extraColumn));
                if (!extras.contains(raw)) extras.insert(QByteArray(raw.constData(), raw.size()));
            }
        }
        QSet<QString> tags;
        for (const QByteArray& text : std::as_const(extras)) {
            // With exceptions switched off, broken JSON gives a discarded value, which the
            // is_object check below skips along with extra data that has no tag list.
            const nlohmann::json extra = nlohmann::json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
            if (!extra.is_object() || !extra.contains("tags") || !extra["tags"].is_array()) continue;
            for (const nlohmann::json& id : extra["tags"]) {
                if (id.is_string()) tags.insert(QString::fromStdString(id.get<std::string>()));
            }
        }
        SqliteStatement category(db, QStringLiteral("SELECT * FROM category WHERE id=? LIMIT 1"));
        for (const qint64 id : std::as_const(categories)) {
            // One prepared statement serves all the ids. SQLite refuses a new binding on a
            // statement that has been stepped, so the reset must come first.
            category.reset();
            category.bind(1, id);
            if (category.step()) checksum += sqliteRowChecksum(category.handle());
        }
        SqliteStatement tag(db, QStringLiteral("SELECT * FROM bill_tags8 WHERE id=? LIMIT 1"));
        for (const QString& id : std::as_const(tags)) {
            tag.reset();
            tag.bind(1, id);
            if (tag.step()) checksum += sqliteRowChecksum(tag.handle());
        }
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["bills"] = double(count);
}
BENCHMARK(BM_ListByTimePlainSqlWithNames)->ArgName("month0_year1_all2")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// --- the keyword search over every bill of both books ---------------------

void BM_SearchKeyword(benchmark::State& state) {
    QueryBenchDatabase::instance();
    const BookFilter books = queryBenchBooks(true);
    qsizetype count = 0;
    for (auto _ : state) {
        // Both books are searched in one call, where the plain version beside it needs two
        // statements.
        const BillDao::List bills = BillDao().search(kQueryBenchUser, books, {.keyword = kQueryBenchKeyword});
        count = bills.size();
        benchmark::DoNotOptimize(bills.data());
    }
    state.counters["bills"] = double(count);
}
BENCHMARK(BM_SearchKeyword)->Unit(benchmark::kMillisecond);

// No category, tag or amount matches the keyword, so the remark alone
// decides, as here.
void BM_SearchKeywordPlainSql(benchmark::State& state) {
    QueryBenchDatabase::instance();
    const QString local = QStringLiteral(
        "SELECT * FROM user_bill WHERE userid=? AND bookid=? AND status!=? AND remark LIKE ? "
        "ORDER BY time DESC, packid DESC, id DESC");
    const QString shared = QStringLiteral(
        "SELECT * FROM user_bill WHERE bookid=? AND status!=? AND remark LIKE ? "
        "ORDER BY time DESC, packid DESC, id DESC");
    const QString pattern = QStringLiteral("%") + kQueryBenchKeyword + QStringLiteral("%");
    qsizetype count = 0;
    for (auto _ : state) {
        // The arguments follow the order of the question marks. The shared statement has no
        // userid, because that book also holds another user's bills. The two results are only
        // counted, not merged into one order.
        count = queryBenchPlainRows(local, {kQueryBenchUser, Book::kDefaultBookId, Bill::kStatusDeleted, pattern}) +
                queryBenchPlainRows(shared, {kQueryBenchShared, Bill::kStatusDeleted, pattern});
    }
    state.counters["bills"] = double(count);
}
BENCHMARK(BM_SearchKeywordPlainSql)->Unit(benchmark::kMillisecond);

// The same for the local book alone, beside the search page's one-book case.
void BM_SearchKeywordPlainSqlLocalBook(benchmark::State& state) {
    QueryBenchDatabase::instance();
    const QString local = QStringLiteral(
        "SELECT * FROM user_bill WHERE userid=? AND bookid=? AND status!=? AND remark LIKE ? "
        "ORDER BY time DESC, packid DESC, id DESC");
    const QString pattern = QStringLiteral("%") + kQueryBenchKeyword + QStringLiteral("%");
    qsizetype count = 0;
    for (auto _ : state) {
        // The bills of the shared book are left out, so the count is lower than in the two-book
        // case.
        count = queryBenchPlainRows(local, {kQueryBenchUser, Book::kDefaultBookId, Bill::kStatusDeleted, pattern});
    }
    state.counters["bills"] = double(count);
}
BENCHMARK(BM_SearchKeywordPlainSqlLocalBook)->Unit(benchmark::kMillisecond);

// The same rows found through the remarks' search index, as one statement:
// the index gives the bills whose folded remark holds the keyword, each
// read by its id, then sorted. The floor of the indexed search.
void BM_SearchKeywordPlainSqlIndexed(benchmark::State& state) {
    QueryBenchDatabase::instance();
    // In SQLite a CROSS JOIN keeps the written order, so the index is read first and each hit then
    // fetches its bill by id. With a plain join the planner could start from user_bill instead.
    // The MATCH placeholder comes first, so the phrase leads both argument lists below.
    const QString join = QStringLiteral(
        "SELECT user_bill.* FROM bill_search CROSS JOIN user_bill ON user_bill.id=bill_search.rowid "
        "WHERE bill_search MATCH ? AND ");
    const QString local = join + QStringLiteral(
        "userid=? AND bookid=? AND status!=? ORDER BY time DESC, packid DESC, id DESC");
    const QString shared = join + QStringLiteral("bookid=? AND status!=? ORDER BY time DESC, packid DESC, id DESC");
    // The double quotes make the keyword one literal phrase, so no part of it is read as a search
    // operator.
    const QString phrase = QLatin1Char('"') + kQueryBenchKeyword + QLatin1Char('"');
    // The argument 1 searches the local book alone, 2 adds the shared one.
    const bool allBooks = state.range(0) > 1;
    qsizetype count = 0;
    for (auto _ : state) {
        count = queryBenchPlainRows(local, {phrase, kQueryBenchUser, Book::kDefaultBookId, Bill::kStatusDeleted});
        if (allBooks) count += queryBenchPlainRows(shared, {phrase, kQueryBenchShared, Bill::kStatusDeleted});
    }
    state.counters["bills"] = double(count);
}
BENCHMARK(BM_SearchKeywordPlainSqlIndexed)->ArgName("books")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One keystroke of the search page, from the keyword the box reports to the
// painted rows: the search in every chosen book (the local book; or it, the
// shared book and an empty third one), the month grouping with its sums,
// the summary card, the list model's new rows with their layout, and the
// first paint of the rows a 1200 x 700 window shows.
class QueryBenchSearchView : public SearchView {
public:
    QueryBenchSearchView() : summary(QStringLiteral("Summary"), false, {}) {
        list.resize(1200, 600);
        summary.resize(1176, 200);
        list.setIndexWidget(list.resultModel()->index(SearchResultModel::kSummaryRow), &summary);
        // The canvas takes its size from the viewport once, so the list must be resized before
        // this and not afterwards.
        canvas = QImage(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }
    QString keywordText() const override { return kQueryBenchKeyword; }
    // Does the page's share of a keystroke. The card and the list are filled from the presenter's
    // grouped result; the found bills are only counted. No event loop runs here, so the layout and
    // the paint are forced by hand; otherwise Qt would put them off and they would go unmeasured.
    void onGetListFromLocal(const QString&, const QList<std::shared_ptr<Bill>>& found) override {
        bills = found.size();
        summary.setList(&presenter->result());
        list.resultModel()->setResult(presenter->result());
        list.doItemsLayout();
        canvas.fill(Qt::white);
        list.viewport()->render(&canvas);
    }
    void onSearchFailed(const QString&) override { failed = true; }
    void onSearchStateChanged() override {}

    // Set after construction, since the presenter itself needs the view first. It must be set
    // before the first search, because the result is read through it without a check.
    SearchPresenterImpl* presenter = nullptr;
    SearchResultListView list;
    // Declared after the list so that it is destroyed first. setIndexWidget makes it a child of
    // the list's viewport, and a list destroyed earlier would try to delete this member itself.
    BillListStatSummaryWidget summary;
    QImage canvas;
    qsizetype bills = 0;
    bool failed = false;
};

void BM_SearchPageKeystroke(benchmark::State& state) {
    QueryBenchDatabase::instance();
    // The texts are loaded before the widgets are built.
    S::load(AppLocale(QStringLiteral("en")));
    QueryBenchSearchView view;
    SearchPresenterImpl presenter(&view);
    view.presenter = &presenter;
    BookFilter books = queryBenchBooks(state.range(0) > 1);
    // The third book has id 8, for which the fill stores nothing, so it adds the cost of one more
    // search but no bills.
    if (state.range(0) > 2) books.addBook(Book(kQueryBenchShared + 1, kQueryBenchUser));
    // The books are chosen through the presenter's own three steps, in this order and once,
    // outside the timing.
    presenter.startChooseBook();
    presenter.setChooseBooks(books.books);
    presenter.confirmChooseBook();
    for (auto _ : state) {
        presenter.loadFromLocal();
        benchmark::DoNotOptimize(view.canvas.constBits());
    }
    // A failed search would otherwise show up as a very fast one; this marks the run as an error
    // instead of reporting its time.
    if (view.failed) state.SkipWithError("the search failed");
    state.counters["bills"] = double(view.bills);
}
BENCHMARK(BM_SearchPageKeystroke)->ArgName("books")->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// --- the budget tally of one year -----------------------------------------

void BM_BudgetTallyYear(benchmark::State& state) {
    QueryBenchDatabase& db = QueryBenchDatabase::instance();
    const DateFilter year = DateFilter::newYearFilter(2024);
    qsizetype count = 0;
    for (auto _ : state) {
        const QList<UserBudget> budgets = UserBudgetDao().listByDateFilter(kQueryBenchUser, db.localBook(), year);
        // The count is taken from the first budget of the list; an empty list gives 0 instead of
        // reading a missing element.
        count = budgets.isEmpty() ? 0 : budgets.first().count;
        benchmark::DoNotOptimize(budgets.data());
    }
    state.counters["bills"] = double(count);
}
BENCHMARK(BM_BudgetTallyYear)->Unit(benchmark::kMillisecond);

// The year's rows and its budget rows, as the tally reads them.
void BM_BudgetTallyYearPlainSql(benchmark::State& state) {
    QueryBenchDatabase::instance();
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(DateFilter::newYearFilter(2024), nullptr);
    const QString bills = QStringLiteral(
        "SELECT * FROM user_bill WHERE userid=? AND bookid=? AND time>=? AND time<=? AND status!=? "
        "ORDER BY time DESC, packid DESC, id DESC");
    const QString budgets = QStringLiteral(
        "SELECT * FROM user_budget WHERE userid=? AND bookid=? AND type=? AND typeinfo=? ORDER BY flag ASC, createtime ASC");
    qsizetype count = 0;
    for (auto _ : state) {
        // The budget rows are read within the timing but their number is dropped, so the counter
        // reports bills alone.
        queryBenchPlainRows(budgets, {kQueryBenchUser, Book::kDefaultBookId, UserBudget::kTypeYear,
                                      QStringLiteral("2024")});
        count = queryBenchPlainRows(bills, {kQueryBenchUser, Book::kDefaultBookId, range[0], range[1],
                                            Bill::kStatusDeleted});
    }
    state.counters["bills"] = double(count);
}
BENCHMARK(BM_BudgetTallyYearPlainSql)->Unit(benchmark::kMillisecond);

}  // namespace
