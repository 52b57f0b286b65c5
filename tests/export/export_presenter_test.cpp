// The export through its presenter on a real database file: which bills a
// default export writes and in which order, the type and asset filters,
// several books merged page by page, the row texts and file names, and what
// the user sees when there is nothing to export, the dialog is cancelled or
// the file cannot be written.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <algorithm>

#include <qcoro/qcorotask.h>

#include "account/account_manager.h"
#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/book.h"
#include "bean/user.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "core/kv/kv.h"
#include "core/platform/url_launcher.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/bill_export_reader.h"
#include "database/db_test_support.h"
#include "export/export_presenter_impl.h"
#include "export/export_type_choice.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/qt_printers.h"
#include "support/recording_toasts.h"
#include "utils/clock.h"
#include "utils/device_utils.h"

namespace {

// The user that the fixture logs in and that exportBill stamps on its bills. The two have to
// agree, since a bill of another user is left out of the export.
const QString kExportUser = QStringLiteral("e1");
constexpr qint64 kExportTrip = 31;
constexpr qint64 kExportHouse = 32;

// A view that answers the save dialog as told and counts the redraws.
class FakeExportView : public ExportView {
public:
    void onExportStateChanged() override { ++changes; }
    // Notes the suggested name before answering, so a cancelled dialog counts as asked too. A test
    // tells from the size of asked whether the export got as far as the dialog.
    std::optional<QString> chooseSaveFile(const QString& suggestedName) override {
        asked.append(suggestedName);
        return answer;
    }
    // The path the user picks. Empty stands for a cancelled dialog, and writtenIds() dereferences
    // it, so it must be set before the rows are read back.
    std::optional<QString> answer;
    QStringList asked;
    int changes = 0;
};

// A synced bill of the logged-in user. The money equals the id, and packId, the asset ids and
// extra keep their defaults until a test sets them.
Bill exportBill(qint64 id, qint64 time, int type = Bill::kTypeSpend, qint64 book = Book::kDefaultBookId) {
    Bill b;
    b.id = id;
    b.userid = kExportUser;
    b.type = type;
    b.money = double(id);
    b.bookId = book;
    b.status = Bill::kStatusSynced;
    b.time = time;
    return b;
}

class ExportPresenterTest : public dbtest::DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        // Clears the process-wide singletons before anything is set up, so leftovers of an earlier
        // test cannot reach this one.
        resetAll();
        KV::init();
        S::load(AppLocale(QStringLiteral("en")));
        // Stops the clock at 2024-03-05 08:09:10, which is what makes the stamp
        // "_2024-03-05_080910" in the suggested file names predictable.
        zelto::clock::setForTests([] { return QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10)).toMSecsSinceEpoch(); });
        User user;
        user.id = kExportUser;
        user.name = QStringLiteral("Eve");
        user.time = 1600000000;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // logged-in user.
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("token")));
        BookManager::instance().init();
        ToastSink::install(&toasts);
        UrlLauncher::install(&launcher);
        // The view accepts the dialog by default. Tests that need a cancel or another path change
        // the answer themselves.
        view.answer = _home.file(QStringLiteral("out.csv"));
    }
    void TearDown() override {
        // The launcher and the toast sink were installed as plain pointers to members of this
        // fixture. They are taken out here because gtest destroys the fixture after each test.
        UrlLauncher::install(nullptr);
        ToastSink::install(nullptr);
        zelto::clock::setForTests(nullptr);
        resetAll();
        DbFixture::TearDown();
    }
    static void resetAll() {
        AccountManager::resetForTests();
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        EventBus::resetForTests();
        KV::resetForTests();
    }
    // Stores copies, so changing a bill after save() does not touch the database.
    static void save(const QList<Bill>& bills) {
        BillDao::List list;
        for (const Bill& b : bills) list.append(std::make_shared<Bill>(b));
        BillDao().saveAll(list);
    }
    std::unique_ptr<ExportPresenterImpl> makePresenter() {
        auto presenter = std::make_unique<ExportPresenterImpl>(&view);
        // Pages of three make even small data sets cross a page border: the four rows of the
        // default export already need a second page.
        presenter->setPageSize(3);
        return presenter;
    }
    // Picks the books the way the user does, through the chooser. It returns void because
    // ASSERT_TRUE can only be used in such a function.
    static void chooseBooks(ExportPresenterImpl& presenter, const QList<qint64>& ids) {
        presenter.startChooseBook();
        // With an empty choice to begin with, each toggle below adds its book. Toggling one that
        // was already chosen would take it out.
        presenter.setChooseBooks({});
        for (const qint64 id : ids) presenter.toggleChooseBook(Book(id, kExportUser));
        ASSERT_TRUE(presenter.confirmChooseBook());
    }
    // The ids of the written rows, in file order ("zt" taken off).
    QList<qint64> writtenIds() const {
        QFile file(*view.answer);
        // A file that cannot be opened gives an empty list, so a comparison with expected ids
        // fails instead of crashing.
        if (!file.open(QIODevice::ReadOnly)) return {};
        // The file has no line break after its last row. With one, split() would give an extra
        // empty line, read below as id 0.
        const QList<QByteArray> lines = file.readAll().split('\n');
        QList<qint64> ids;
        for (qsizetype i = 1; i < lines.size(); ++i) ids.append(lines[i].mid(2, lines[i].indexOf(',') - 2).toLongLong());
        return ids;
    }
    // Blocks until the export coroutine is done while the event loop keeps running, so the checks
    // after it see the final state.
    static void run(ExportPresenterImpl& presenter) { QCoro::waitFor(presenter._startExport()); }

    FakeExportView view;
    RecordingToastSink toasts;
    FakeUrlLauncher launcher;
};

TEST_F(ExportPresenterTest, TheDefaultExportWritesTheCurrentBookNewestFirst) {
    const qint64 t = QDateTime(QDate(2023, 6, 1), QTime(12, 0)).toSecsSinceEpoch();
    // The bills that must not appear (4 deleted, 5 of another user, 7 in another book) are newer
    // than the ones that must, so a lost filter would show at the top of the file.
    Bill deleted = exportBill(4, t + 40);
    deleted.status = Bill::kStatusDeleted;
    Bill stranger = exportBill(5, t + 50);
    stranger.userid = QStringLiteral("somebody");
    // Unlike the deleted status, the changed one does not keep a bill out. At t - 100 it is the
    // oldest and comes last.
    Bill changed = exportBill(6, t - 100);
    changed.status = Bill::kStatusChanged;
    // 2 and 3 share a time: the pack id, then the id, decide.
    Bill packed = exportBill(3, t + 20);
    packed.packId = 9;
    save({exportBill(1, t), exportBill(2, t + 20), packed, deleted, stranger, changed,
          exportBill(7, t + 60, Bill::kTypeIncome, kExportTrip)});
    auto presenter = makePresenter();
    EXPECT_EQ(presenter->_getBooksName(), S::current().book_default_name());
    run(*presenter);
    EXPECT_EQ(writtenIds(), (QList<qint64>{3, 2, 1, 6}));
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Export Completed!")});
    EXPECT_EQ(view.asked, QStringList{QStringLiteral("Zelto_") + S::current().book_default_name() +
                                      QStringLiteral("_2024-03-05_080910.csv")});
    const ExportState& state = presenter->state();
    EXPECT_FALSE(state.busy);
    EXPECT_EQ(state.exportedCount, 4);
    EXPECT_EQ(state.filePath, view.answer);
    // Asks for at least three redraws and leaves the exact number open, so a change in how often
    // progress is reported does not break the test.
    EXPECT_GT(view.changes, 2);

    // "View" hands the file's address to the system.
    EXPECT_TRUE(presenter->_startShareFile());
    EXPECT_EQ(launcher.launched, QList<QUrl>{QUrl::fromLocalFile(*view.answer)});

    // Any option change brings the start button back; the old order flips.
    presenter->flipSort();
    EXPECT_FALSE(presenter->state().filePath);
    EXPECT_EQ(presenter->_getSortName(), QStringLiteral("Sort by time"));
    // The view gives the same path again, so this also shows that a second export replaces the old
    // file: rows left from the first would make the list longer.
    run(*presenter);
    // The exact reverse of the first order, including 2 and 3, which share a time. The tie-break
    // turns round together with the time.
    EXPECT_EQ(writtenIds(), (QList<qint64>{6, 1, 2, 3}));
}

TEST_F(ExportPresenterTest, TypeAndAssetFilters) {
    // Times rise with the ids, so newest first means falling ids in every expected list below.
    const qint64 t = QDateTime(QDate(2023, 6, 1), QTime(12, 0)).toSecsSinceEpoch();
    Bill spend = exportBill(1, t + 1);
    spend.assetid = 100;
    // Asset 100 appears in three different fields: as assetid of bill 1, targetid of bill 2 and
    // fromid of bill 3. A filter on it has to look at all three to find them.
    Bill transferIn = exportBill(2, t + 2, Bill::kTypeTransfer);
    transferIn.fromid = 200;
    transferIn.targetid = 100;
    Bill transferOut = exportBill(3, t + 3, Bill::kTypeTransfer);
    transferOut.fromid = 100;
    transferOut.targetid = 300;
    Bill income = exportBill(4, t + 4, Bill::kTypeIncome);
    income.assetid = 200;
    Bill refund = exportBill(5, t + 5, Bill::kTypeRefund);
    refund.assetid = 300;
    save({spend, transferIn, transferOut, income, refund});

    // Returns an optional because the page tells "no filter chosen" (nullopt) from a filter that
    // holds codes. In these cases -1 is the code for All.
    const auto types = [](QList<int> codes) {
        TypesFilter filter(false);
        for (const int code : codes) filter.add(code);
        return std::optional<TypesFilter>(filter);
    };
    const auto asset = [](qint64 id) {
        Asset a;
        a.assetId = id;
        a.name = QStringLiteral("A%1").arg(id);
        return a;
    };
    // Several assets widen the result: 200 matches bills 2 and 4, 300 matches 3 and 5, and bill 1
    // drops out. The type and asset filters narrow each other: transfers are 2 and 3, asset 300 is
    // in 3 and 5, so 3 remains.
    const struct {
        const char* what;
        std::optional<TypesFilter> types;
        QList<Asset> assets;
        QList<qint64> ids;
    } cases[] = {
        {"nothing chosen", std::nullopt, {}, {5, 4, 3, 2, 1}},
        {"All", types({-1}), {}, {5, 4, 3, 2, 1}},
        {"transfers", types({2}), {}, {3, 2}},
        {"income and refunds", types({1, 20}), {}, {5, 4}},
        {"asset, source or target", std::nullopt, {asset(100)}, {3, 2, 1}},
        {"two assets", std::nullopt, {asset(200), asset(300)}, {5, 4, 3, 2}},
        {"both filters", types({2}), {asset(300)}, {3}},
    };
    // One presenter serves all the cases. That works because each round sets both filters, an
    // empty one included, so nothing carries over from the round before.
    auto presenter = makePresenter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        presenter->setTypesFilter(c.types);
        presenter->setAssets(c.assets);
        run(*presenter);
        EXPECT_EQ(writtenIds(), c.ids);
        EXPECT_EQ(presenter->state().exportedCount, c.ids.size());
    }
    // Row texts of the last case and a few more.
    EXPECT_EQ(presenter->_getExportTypeName(), QStringLiteral("Transfer"));
    EXPECT_EQ(presenter->_getAssetsName(), QStringLiteral("A300"));
    // A single asset is shown by name, two or more by their number, and none as "All".
    presenter->setAssets({asset(1), asset(2)});
    EXPECT_EQ(presenter->_getAssetsName(), QStringLiteral("Assets(2)"));
    presenter->setAssets({});
    EXPECT_EQ(presenter->_getAssetsName(), QStringLiteral("All"));
    presenter->setTypesFilter(types({0, 1}));
    EXPECT_EQ(presenter->_getExportTypeName(), QStringLiteral("Expense,Income"));
    presenter->setTypesFilter(types({-1}));
    EXPECT_EQ(presenter->_getExportTypeName(), QStringLiteral("All"));
}

TEST_F(ExportPresenterTest, SeveralBooksAreMergedByTimeAcrossPages) {
    // Three books of interleaved times, with ties across books, read three
    // bills a page: the file has the order one query over every book gives.
    QList<Bill> bills;
    const qint64 t = QDateTime(QDate(2022, 1, 1), QTime(0, 0)).toSecsSinceEpoch();
    const qint64 books[] = {Book::kDefaultBookId, kExportTrip, kExportHouse};
    for (qint64 id = 1; id <= 40; ++id) {
        // 7919 leaves 2 when divided by 13, so a bill lies (2 * id) % 13 hours after t. Ids 1, 14,
        // 27 and 40 all fall on hour 2, in the trip, house, default and trip books. Such ties
        // reach across books and need the merge to compare more than the time.
        Bill b = exportBill(id, t + (id * 7919 % 13) * 3600, Bill::kTypeSpend, books[id % 3]);
        // Odd and even ids get different pack ids, so within a tie both the pack id and the id
        // have a part in the order.
        b.packId = id % 2;
        bills.append(b);
    }
    save(bills);
    for (const bool newestFirst : {true, false}) {
        SCOPED_TRACE(newestFirst);
        auto presenter = makePresenter();
        chooseBooks(*presenter, {kExportTrip, Book::kDefaultBookId, kExportHouse});
        if (!newestFirst) presenter->flipSort();
        // The view outlives the presenters of both rounds. Choosing books and flipping the order
        // open no dialog, so the count is still that of the earlier rounds.
        EXPECT_EQ(view.asked.size(), newestFirst ? 0 : 1);
        run(*presenter);
        EXPECT_TRUE(view.asked.last().startsWith(QStringLiteral("Zelto_books3_")));
        // The expected order comes from a single database query over the same books, not from a
        // list written by hand. The paged merge must match it row by row.
        const BillDao::List expected =
            BillDao().listByTime(kExportUser, presenter->state().bookFilter, DateFilter(), nullptr,
                                 {.loadParentCategory = true, .sortByTimeDesc = newestFirst});
        QList<qint64> expectedIds;
        for (const auto& b : expected) expectedIds.append(b->id);
        // Guards the comparison: two lists that were both empty or cut short would otherwise
        // agree.
        ASSERT_EQ(expectedIds.size(), 40);
        EXPECT_EQ(writtenIds(), expectedIds);
    }
    // One page's reader gives the same order in one go.
    BillExportQuery query;
    query.userId = kExportUser;
    query.bookIds = {kExportTrip, kExportHouse};
    // The latest bill is at t + 12 hours, so an end at 100 hours cuts off nothing.
    query.end = t + 100 * 3600;
    BillExportReader whole(query, 1000);
    // Of the ids 1 to 40, 14 leave 1 when divided by 3 (trip) and 13 leave 2 (house), which makes
    // 27.
    EXPECT_EQ(whole.count(), 27);
    BillExportReader paged(query, 4);
    QList<qint64> wholeIds;
    for (const auto& b : whole.next()) wholeIds.append(b->id);
    QList<qint64> pagedIds;
    // An empty page marks the end. Pages may be shorter than asked for, as 27 rows cannot fill
    // pages of 4, hence the check for at most 4.
    for (BillDao::List page = paged.next(); !page.isEmpty(); page = paged.next()) {
        EXPECT_LE(page.size(), 4);
        for (const auto& b : page) pagedIds.append(b->id);
    }
    EXPECT_EQ(pagedIds, wholeIds);
    EXPECT_TRUE(whole.next().isEmpty());
}

TEST_F(ExportPresenterTest, WhatTheUserSeesWhenItCannotExport) {
    auto presenter = makePresenter();
    // Nothing to export: "No data", no dialog.
    run(*presenter);
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("No data")});
    EXPECT_TRUE(view.asked.isEmpty());
    EXPECT_FALSE(presenter->state().busy);

    // With one bill stored, the failures further down cannot come from an empty export.
    save({exportBill(1, 1700000000)});
    // No book chosen: the chooser refuses to close, the export says why.
    presenter->startChooseBook();
    presenter->setChooseBooks({});
    EXPECT_FALSE(presenter->confirmChooseBook());
    EXPECT_EQ(toasts.texts.last(), QStringLiteral("Please select at least one account book"));
    // The refused choice did not reach the state: the one book from before is still there, so the
    // next export finds the bill and gets to the dialog.
    ExportState empty = presenter->state();
    EXPECT_EQ(empty.bookFilter.books.size(), 1);

    // A cancelled dialog: "Export Failed!", nothing written, back to the
    // options.
    toasts.texts.clear();
    // An empty answer is how the fake view cancels.
    view.answer.reset();
    run(*presenter);
    EXPECT_EQ(view.asked.size(), 1);
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Export Failed!")});
    EXPECT_FALSE(presenter->state().filePath);
    EXPECT_FALSE(presenter->state().busy);

    // A file that cannot be made: "Export Failed!", the result row with the
    // path, and no file.
    const QString blocker = _home.file(QStringLiteral("plainfile"));
    {
        // A plain file stands where the path needs a directory, so creating "plainfile/out.csv"
        // fails whatever rights the test runs with.
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    view.answer = blocker + QStringLiteral("/out.csv");
    toasts.texts.clear();
    run(*presenter);
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Export Failed!")});
    // Unlike a cancel, a failed write keeps the chosen path in the state.
    EXPECT_EQ(presenter->state().filePath, view.answer);
    EXPECT_FALSE(QFile::exists(*view.answer));
    EXPECT_FALSE(presenter->state().busy);

    // Logged out, the filter rows say so.
    toasts.texts.clear();
    AccountManager::instance().onLogout();
    EXPECT_FALSE(presenter->canChooseFilters());
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Please log in first")});
}

TEST_F(ExportPresenterTest, ATapWhileBusyStartsNothingAndAClosedPageWritesNothing) {
    QList<Bill> bills;
    // At three bills a page this is ten pages, which leaves work to do after the coroutine first
    // suspends.
    for (qint64 id = 1; id <= 30; ++id) bills.append(exportBill(id, 1700000000 + id));
    save(bills);
    auto presenter = makePresenter();
    // A QCoro task starts running when it is called, not when it is awaited. The export is
    // therefore already busy on the next line, before anything waits for it.
    QCoro::Task<> first = presenter->_startExport();
    EXPECT_TRUE(presenter->state().busy);
    // The second call sees the busy state and ends without asking for a file. The first export
    // goes on and completes normally.
    QCoro::waitFor(presenter->_startExport());
    EXPECT_EQ(view.asked.size(), 1);
    QCoro::waitFor(std::move(first));
    EXPECT_EQ(writtenIds().size(), 30);
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Export Completed!")});

    // The page goes while the file is written: no file, no toast.
    toasts.texts.clear();
    // A new name, because out.csv exists from the export above and would hide whether this one
    // wrote anything.
    view.answer = _home.file(QStringLiteral("gone.csv"));
    QCoro::Task<> abandoned = presenter->_startExport();
    // Destroys the presenter while its coroutine is suspended. When resumed, the coroutine has to
    // notice this before it touches the presenter, and it must still finish, or the wait below
    // would not return.
    presenter.reset();
    QCoro::waitFor(std::move(abandoned));
    EXPECT_FALSE(QFile::exists(*view.answer));
    EXPECT_TRUE(toasts.texts.isEmpty());
}

TEST_F(ExportPresenterTest, TheCellsFollowTheInterfaceLanguage) {
    // A flagged spending without a category, and a refund of it.
    Bill spend = exportBill(1, 1700000000);
    spend.extra.emplace();
    spend.extra->flag = BillExtra::kFlagNotCount | BillExtra::kFlagNotBudget;
    Bill refund = exportBill(2, 1700000100, Bill::kTypeRefund);
    refund.extra.emplace();
    // Links the refund to bill 1. The link comes out as "zt1" in the refund's last cell.
    refund.extra->refundsid = 1;
    save({spend, refund});
    // An empty text means that the cell is compared with what S::current() returns in that
    // language. The flag text is spelled out for both languages.
    const struct {
        AppLocale locale;
        QString other;
        QString flag;
        QString refundTitle;
    } cases[] = {
        {AppLocale(QStringLiteral("en")), "Other", "nc&nb", "Refund"},
        {AppLocale(QStringLiteral("zh"), QStringLiteral("TW")), QString(), QString::fromUtf8("不计收支&预算"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.toString().toStdString());
        S::load(c.locale);
        // The locale source is switched together with S so that both agree on the language. The
        // lambda holds its own copy of the locale and does not depend on the loop variable.
        DeviceUtils::setAppLocaleSource([locale = c.locale] { return locale; });
        auto presenter = makePresenter();
        run(*presenter);
        QFile file(*view.answer);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        ASSERT_EQ(lines.size(), 3);
        // trimmed() removes a carriage return that splitting at the line feed may leave, which
        // would otherwise stick to the last cell, the one compared with "zt1". Splitting at plain
        // commas works because no cell here contains one.
        const QStringList refundCells = QString::fromUtf8(lines[1]).trimmed().split(QLatin1Char(','));
        const QStringList spendCells = QString::fromUtf8(lines[2]).split(QLatin1Char(','));
        ASSERT_EQ(spendCells.size(), 18);
        EXPECT_EQ(spendCells[14], c.flag);
        EXPECT_EQ(spendCells[2], c.other.isEmpty() ? S::current().bill_type_other() : c.other);
        EXPECT_EQ(refundCells[4], c.refundTitle.isEmpty() ? S::current().refund() : c.refundTitle);
        EXPECT_EQ(refundCells[17], QStringLiteral("zt1"));
        // The logged-in user's name on the user's own bills.
        EXPECT_EQ(spendCells[13], QStringLiteral("Eve"));
    }
    // The second case compares the cell with S::current() itself. This makes sure that the value
    // there is not simply the English word.
    EXPECT_NE(S::current().bill_type_other(), QStringLiteral("Other"));
    // resetAll() covers neither the locale source nor S, so the test puts both back itself.
    DeviceUtils::setAppLocaleSource(nullptr);
    S::load(AppLocale(QStringLiteral("en")));
}

TEST_F(ExportPresenterTest, TheAccountCellsNameTheUsersAssetsOfEveryStatus) {
    // Stores an asset under the given user. Id 300 becomes a loan, the counterpart of the lending
    // bill below, and the others are money accounts.
    const auto keep = [](qint64 id, const char* name, int status, const QString& user = kExportUser) {
        Asset a(user);
        a.assetId = id;
        a.name = QString::fromUtf8(name);
        a.status = status;
        a.type = id == 300 ? Asset::kTypeDebtLoan : Asset::kTypeMoney;
        AssetDao().insertOrReplace(a);
    };
    keep(100, "Cash", Asset::kStatusVisible);
    keep(200, "Old card", Asset::kStatusHidden);
    keep(300, "Loan to Bo", Asset::kStatusFinished);
    keep(400, "Not mine", Asset::kStatusVisible, QStringLiteral("somebody"));
    Bill spend = exportBill(1, 1700000001);
    spend.assetid = 100;
    Bill transfer = exportBill(2, 1700000002, Bill::kTypeTransfer);
    transfer.fromid = 100;
    transfer.targetid = 200;
    Bill lending = exportBill(3, 1700000003, Bill::kTypeDebtLend);
    // For a lending, assetid holds the money account and fromid the loan. In a transfer fromid is
    // the first account and targetid the second.
    lending.assetid = 100;
    lending.fromid = 300;
    Bill foreign = exportBill(4, 1700000004, Bill::kTypeIncome);
    // Asset 400 exists but belongs to another user, so its name must not reach the file and both
    // account cells stay empty.
    foreign.assetid = 400;
    save({spend, transfer, lending, foreign});
    auto presenter = makePresenter();
    // Oldest first puts the rows in id order, so expected[i] belongs to line i + 1.
    presenter->flipSort();
    run(*presenter);
    QFile file(*view.answer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 5);
    const QStringList expected[] = {{"Cash", ""}, {"Cash", "Old card"}, {"Cash", "Loan to Bo"}, {"", ""}};
    for (int i = 0; i < 4; ++i) {
        const QStringList cells = QString::fromUtf8(lines[i + 1]).trimmed().split(QLatin1Char(','));
        ASSERT_EQ(cells.size(), 18) << i;
        // Cells 7 and 8 are the two account columns.
        EXPECT_EQ(cells.mid(7, 2), expected[i]) << i;
    }
}

// Needs no database or login, because the functions under test are static and get the filter and
// the time passed in.
TEST(ExportFileName, BookPartsAndTheStamp) {
    S::load(AppLocale(QStringLiteral("en")));
    const QDateTime at(QDate(2024, 3, 5), QTime(8, 9, 10));
    const auto named = [](const QString& name, qint64 id = 5) {
        Book book(id, QStringLiteral("u"));
        book.name = name;
        return book;
    };
    // One book gives its cleaned name, several give "books" and their number, and none leaves the
    // part empty, hence the two underscores. Slashes and control characters are dropped. A dot
    // inside a name stays, but the dots that lead "../..//etc" once the slashes are gone do not.
    const struct {
        QList<Book> books;
        QString file;
    } cases[] = {
        {{named("Home")}, "Zelto_Home_2024-03-05_080910.csv"},
        {{named("A/B:C")}, "Zelto_ABC_2024-03-05_080910.csv"},
        {{named("a\\b*c?d\"e<f>g|h")}, "Zelto_abcdefgh_2024-03-05_080910.csv"},
        {{named("My book. v2")}, "Zelto_My book. v2_2024-03-05_080910.csv"},
        {{named(QString::fromUtf8("家庭账本"))}, QString::fromUtf8("Zelto_家庭账本_2024-03-05_080910.csv")},
        {{named("../..//etc")}, "Zelto_etc_2024-03-05_080910.csv"},
        {{named("tab\tnew\nline\x7f")}, "Zelto_tabnewline_2024-03-05_080910.csv"},
        {{named("x", 1), named("y", 2)}, "Zelto_books2_2024-03-05_080910.csv"},
        {{named("x", 1), named("y", 2), named("z", 3)}, "Zelto_books3_2024-03-05_080910.csv"},
        {{}, "Zelto__2024-03-05_080910.csv"},
    };
    for (const auto& c : cases) {
        BookFilter filter;
        for (const Book& b : c.books) filter.addBook(b);
        EXPECT_EQ(ExportPresenterImpl::_getSaveFileName(filter, at), c.file);
    }
    // A long name keeps at most 200 bytes and never cuts a character.
    const QString longName = QString::fromUtf8("账").repeated(80) + QString::fromUtf8("😀");
    const QString part = ExportPresenterImpl::_filterFileName(longName);
    EXPECT_LE(part.toUtf8().size(), 200);
    EXPECT_EQ(part, QString::fromUtf8("账").repeated(66));
    // The emoji takes 4 bytes: 197 + 4 is 201, so it is dropped whole. In a QString it is a
    // surrogate pair, and half of it would be no valid character.
    const QString emoji = ExportPresenterImpl::_filterFileName(QStringLiteral("a").repeated(197) + QString::fromUtf8("😀"));
    EXPECT_EQ(emoji, QStringLiteral("a").repeated(197));
}

TEST(ExportTypeChoiceTest, TapsOnTheTypeSheet) {
    // Taps add to the choice, and tapping a chosen type again does not remove it. All (-1)
    // excludes the rest in both directions: it replaces the types chosen before, and a type tapped
    // after it replaces All.
    const struct {
        const char* what;
        std::optional<QList<int>> start;
        QList<int> taps;
        bool handsOver;  // after the last tap
        std::optional<QList<int>> chosen;
    } cases[] = {
        {"nothing tapped", std::nullopt, {}, false, std::nullopt},
        {"one type", std::nullopt, {0}, false, QList<int>{0}},
        {"a chosen type stays chosen", std::nullopt, {0, 1, 0}, false, QList<int>{0, 1}},
        {"All hands over at once", std::nullopt, {0, -1}, true, QList<int>{-1}},
        {"a type after All drops All", QList<int>{-1}, {5}, false, QList<int>{5}},
        {"the page's filter is the start", QList<int>{2}, {3}, false, QList<int>{2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<TypesFilter> start;
        if (c.start) {
            start.emplace(false);
            start->types = *c.start;
        }
        ExportTypeChoice choice(start);
        bool handed = false;
        // Keeps the result of the last tap only. Without taps it stays false.
        for (const int type : c.taps) handed = choice.tap(type);
        EXPECT_EQ(handed, c.handsOver);
        // Must be fatal, since the comparison below dereferences the choice.
        ASSERT_EQ(choice.filter().has_value(), c.chosen.has_value());
        if (c.chosen) {
            EXPECT_EQ(choice.filter()->types, *c.chosen);
        }
    }
}

}  // namespace
