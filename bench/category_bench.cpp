// The category pages at size: 1,000 categories (100 top-level ones with 9
// subcategories each) read, built and painted in a management tab and in
// the choose sheet of a 1200 x 700 window; and a delete that moves the
// category id of its bills among 100,000 bills in one statement, beside the
// same UPDATE done with the plainest SQL.
//
// The rows go into whatever database the run has open (a temporary home
// when none), under a book and user of their own, and are removed after.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QListView>
#include <QPainter>
#include <QTemporaryDir>

#include "account/account_manager.h"
#include "bean/user.h"
#include "category/base_presenter.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_transaction.h"
#include "core/kv/kv.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "ui/category/category_list_model.h"
#include "ui/category/choose/choose_category_sheet_widget.h"
#include "ui/category/manage/category_manage_page.h"
#include "bench_size.h"

namespace {

constexpr qint64 kCategoryBenchBook = 909090;
constexpr int kCategoryBenchParents = 100;
// At most nine: the ids of two parents lie ten apart, so a tenth subcategory would get an id that
// belongs to the next parent's group and replace that row.
constexpr int kCategoryBenchSubs = 9;
const int kCategoryBenchBills = benchsize::count(100000);
constexpr qint64 kCategoryBenchFirstBill = 909090000000;
constexpr qint64 kCategoryBenchFrom = 9090000 + 10;  // the first parent's first subcategory
// No generated bill starts with this id: the other bills use 9090030 to 9090990. The rows moved
// here are thus exactly those that came from the first id, and the next move can take them back.
constexpr qint64 kCategoryBenchTo = 9090000 + 20;

// Gives the open connection after a setup that runs once per process. A home that is already in
// the environment is kept, and the temporary one is used only when there is none, so this has to
// be decided before KV starts. The connection itself is asked for again on each call and not
// remembered.
SqliteConnection& categoryBenchDatabase() {
    static QTemporaryDir home;
    if (!qEnvironmentVariableIsSet("ZELTO_HOME")) qputenv("ZELTO_HOME", home.path().toUtf8());
    static const bool ready = [] {
        KV::init();
        S::load(AppLocale(QStringLiteral("en")));
        // A user who is already signed in stays signed in, so the benchmarks here cannot count on
        // u1 being the current account.
        if (!AccountManager::instance().isLogin()) {
            User user;
            user.id = QStringLiteral("u1");
            user.platform = User::kPlatformEmail;
            AccountManager::instance().onPreLogin(user, QStringLiteral("tok"));
        }
        return true;
    }();
    (void)ready;
    return DBProvider::db().database();
}

// The benchmark library may call a benchmark function several times while it settles the number of
// iterations, so the tree is stored and removed around each call. INSERT OR REPLACE lets this work
// even when rows of an interrupted run are still there. The single transaction spares a commit for
// each of the 1,000 rows.
void categoryBenchStoreTree() {
    SqliteConnection& db = categoryBenchDatabase();
    SqliteTransaction transaction(db);
    for (int p = 0; p < kCategoryBenchParents; ++p) {
        // Parent 2 gets 9090020 and its subcategories 9090021 to 9090029. Top-level rows carry -1
        // as their parent and level 1, the others their parent's id and level 2.
        const qint64 parentId = 9090000 + qint64(p) * 10;
        db.execute(QStringLiteral("INSERT OR REPLACE INTO category (id, name, type, sort, icon, parentid, level, userid, "
                                  "bookid) VALUES (?, ?, 0, ?, ?, -1, 1, 'u1', ?)"),
                   {parentId, QStringLiteral("Category %1").arg(p), p, QStringLiteral("assets/category/food.png"),
                    kCategoryBenchBook});
        for (int s = 0; s < kCategoryBenchSubs; ++s)
            db.execute(QStringLiteral("INSERT OR REPLACE INTO category (id, name, type, sort, icon, parentid, level, "
                                      "userid, bookid) VALUES (?, ?, 0, ?, ?, ?, 2, 'u1', ?)"),
                       {parentId + s + 1 + (s >= 9 ? 1 : 0), QStringLiteral("Sub %1.%2").arg(p).arg(s), s,
                        QStringLiteral("assets/category/drinks.png"), parentId, kCategoryBenchBook});
    }
    transaction.commit();
}

void categoryBenchRemoveTree() {
    categoryBenchDatabase().execute(QStringLiteral("DELETE FROM category WHERE bookid=?"), {kCategoryBenchBook});
}

void BM_CategoryManageBuildAndPaint(benchmark::State& state) {
    categoryBenchStoreTree();
    Book book(kCategoryBenchBook, QStringLiteral("u1"));
    QImage canvas(1200, 700, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // A new tab in each iteration, so its construction, the reading of the categories and its
        // destruction are all measured along with the painting.
        CateManageSinglePage tab(0, book, {}, {});
        tab.resize(1200, 700);
        tab._loadData(false);
        for (int row = 0; row < 8; ++row) tab.toggle(row);
        // Lays the list out at once. The benchmark runs no event loop in which a layout put off by
        // the view could happen.
        tab.listView()->doItemsLayout();
        tab.render(&canvas);
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.counters["categories"] = kCategoryBenchParents * (kCategoryBenchSubs + 1);
    categoryBenchRemoveTree();
}
BENCHMARK(BM_CategoryManageBuildAndPaint)->Unit(benchmark::kMillisecond);

void BM_CategoryChooseSheetBuildAndPaint(benchmark::State& state) {
    categoryBenchStoreTree();
    QImage canvas(1200, 700, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The read from the database and the filtering are inside the loop, so they count towards
        // the time of opening the sheet.
        const QList<Category> flat =
            ChooseCategorySheetWidget::_filterList(BasePresenter().loadList(kCategoryBenchBook, 0), 2, std::nullopt);
        QListView view;
        // The view takes no ownership through setModel or setItemDelegate. Model and delegate are
        // freed at the end of the iteration only because the view is their parent.
        auto* model = new CategoryListModel(&view);
        view.setModel(model);
        view.setItemDelegate(new CategoryChooseSheetDelegate(&view));
        // Lets the view use one measured size for all rows. Without it the layout would ask the
        // delegate about each of the rows.
        view.setUniformItemSizes(true);
        view.resize(1200, 700);
        model->setCategories(flat);
        view.doItemsLayout();
        view.render(&canvas);
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.counters["rows"] = kCategoryBenchParents * (kCategoryBenchSubs + 1);
    categoryBenchRemoveTree();
}
BENCHMARK(BM_CategoryChooseSheetBuildAndPaint)->Unit(benchmark::kMillisecond);

// Spreads the bills one minute apart. With 100,000 bills, 1,000 fall in the category to be moved
// and the rest are shared among 97 other ids. The user name ucatbench is what the removal looks
// for, so the two must stay the same.
void categoryBenchStoreBills() {
    SqliteConnection& db = categoryBenchDatabase();
    SqliteTransaction transaction(db);
    for (int i = 0; i < kCategoryBenchBills; ++i) {
        // One bill in a hundred is in the deleted category.
        const qint64 cate = i % 100 == 0 ? kCategoryBenchFrom : 9090000 + qint64(i % 97) * 10 + 30;
        db.execute(QStringLiteral("INSERT OR REPLACE INTO user_bill (id, userid, bookid, cateid, type, money, time, "
                                  "status) VALUES (?, 'ucatbench', ?, ?, 0, 1.5, ?, 1)"),
                   {kCategoryBenchFirstBill + i, kCategoryBenchBook, cate, qint64(1577836800) + i * 60});
    }
    transaction.commit();
}

void categoryBenchRemoveBills() {
    categoryBenchDatabase().execute(QStringLiteral("DELETE FROM user_bill WHERE userid='ucatbench'"), {});
}

// What the delete does to the local bills: every bill of the category gets
// the replacement's id, one UPDATE (its own transaction) over the index.
void BM_CategoryDeleteMovesBills(benchmark::State& state) {
    categoryBenchStoreBills();
    // The ids change places after each iteration: the first moves the bills from 9090010 to
    // 9090020, the second moves them back. Without the swap, the second iteration would find no
    // bills to move.
    qint64 from = kCategoryBenchFrom, to = kCategoryBenchTo;
    int moved = 0;
    for (auto _ : state) {
        // Only the result of the last iteration is kept for the counter. It can stand for all of
        // them because the same bills move each time.
        moved = BillDao().updateFieldsBy({QStringLiteral("cateid")}, {from}, {{QStringLiteral("cateid"), to}});
        std::swap(from, to);
    }
    state.counters["bills"] = kCategoryBenchBills;
    state.counters["moved"] = moved;
    categoryBenchRemoveBills();
}
BENCHMARK(BM_CategoryDeleteMovesBills)->Unit(benchmark::kMillisecond);

void BM_CategoryDeleteMovesBillsPlainSql(benchmark::State& state) {
    categoryBenchStoreBills();
    SqliteConnection& db = categoryBenchDatabase();
    qint64 from = kCategoryBenchFrom, to = kCategoryBenchTo;
    for (auto _ : state) {
        // The condition names the category alone, without book or user. Bills of other books under
        // one of the two ids would be moved as well, so these ids must stay unused elsewhere in
        // the database.
        db.execute(QStringLiteral("UPDATE user_bill SET cateid=? WHERE cateid=?"), {to, from});
        std::swap(from, to);
    }
    state.counters["bills"] = kCategoryBenchBills;
    categoryBenchRemoveBills();
}
BENCHMARK(BM_CategoryDeleteMovesBillsPlainSql)->Unit(benchmark::kMillisecond);

}  // namespace
