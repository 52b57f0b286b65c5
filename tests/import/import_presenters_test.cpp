// The import flow through its presenters, on a real database and the real
// zelto-server with its storage: the start with each of its endings, the
// upload in parts, the rows the page shows, the preview's summary and size
// check, the confirmation and discarding, the history and the deletion.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "baoxiao/baoxiao_test_support.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/snyc/sync_state.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "import/import_list_presenter_impl.h"
#include "import/import_preview_presenter_impl.h"
#include "import/import_presenter_impl.h"
#include "stat/local_stat_helper.h"
#include "support/run_events_until.h"

namespace {

using bxtest::kBxUser;
using Json = nlohmann::ordered_json;
using Outcome = ImportPresenterImpl::Outcome;

// Builds a file in the app's own export layout: a UTF-8 byte order mark, the header of 18 columns,
// then each row after its own CRLF, with no line end after the last. A row has to give its values
// in header order and keep the commas of its empty columns. With the header as row 1, the first
// row passed in is row 2 in the server's messages.
QByteArray ownExportFile(std::initializer_list<const char*> rows) {
    QByteArray out("\xEF\xBB\xBF"
                   "ID,时间,分类,二级分类,类型,金额,币种,账户1,账户2,备注,已报销,手续费,优惠券,记账者,账单标记,标签,账单图片,关联账单");
    for (const char* row : rows) out += QByteArray("\r\n") + row;
    return out;
}

// Other tests lean on the values in this row: 钱包 is the one new account expected in the submitted
// pack, and the subcategory 猫粮 is the name looked up after a confirmation.
const char* const kPetRow = "zt1,2024-03-05 08:30:00,宠物,猫粮,支出,30.0,CNY,钱包,,,,,,,,,,";

// The tests tell platforms apart by id; the name is only filled in from it, so 66 becomes "P66".
ImportPlatform platformOf(qint64 id) {
    ImportPlatform p;
    p.id = id;
    p.name = QStringLiteral("P%1").arg(id);
    return p;
}

// Drives the presenters directly, without a page, against the test server. The helpers follow the
// order of the flow: write a file, choose it with its platform, start the upload, and for a kept
// import confirm the pack. Tests then look at the presenter's state, the recorded requests, the
// toasts and the local database.
class ImportPresentersTest : public bxtest::BxServerTest {
protected:
    void SetUp() override {
        BxServerTest::SetUp();
        // A fatal failure in the base class only returns from the base SetUp, so without this
        // check the next line would use a server that may not be running.
        if (HasFatalFailure()) return;
        // Sends the file uploads to the test server too, where they are recorded and can be made
        // to fail. The variable belongs to the whole process, which is why TearDown removes it.
        qputenv("ZELTO_STORAGE_HOST", _server->baseUrl().toUtf8());
        // Each test's confirmation may sync at once, however recent the last sync.
        DataSyncerV2::resetForTests();
        ASSERT_TRUE(_dir.isValid());
    }
    // The wait is bounded to 10 seconds and its result is not checked, so a sync that hangs delays
    // the teardown but cannot block it.
    void TearDown() override {
        // A sync that a confirmation started ends before the database goes.
        runEventsUntil([] { return !syncStateProvider().state().isSyncing; }, 10000);
        qunsetenv("ZELTO_STORAGE_HOST");
        BxServerTest::TearDown();
    }
    // The file is closed, and so flushed, when the function returns, before a presenter opens the
    // path. Writing the same name again replaces the earlier content.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = _dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // A presenter with the file and platform chosen, as the page leaves it.
    static void choose(ImportPresenterImpl& presenter, const QString& path, qint64 platform) {
        presenter.initState();
        // The file has to come before the platform, because choosing a file clears the platform
        // chosen earlier.
        presenter._chooseFile(path);
        presenter.choosePlatform(platformOf(platform));
    }
    // Runs the event loop until the coroutine has finished, so a test can read the outcome and the
    // presenter's state on the next line.
    static ImportPresenterImpl::StartResult start(ImportPresenterImpl& presenter) {
        return QCoro::waitFor(presenter._uploadFile());
    }
    // Submits the file and keeps its pack.
    ImportPack importKept(const QByteArray& bytes) {
        // The expectations in this helper record a failure without stopping it. If the start gave
        // no pack, an empty one is returned and the caller's own checks on the pack id fail in
        // turn. On success the confirmation has also set off a sync, so the bills arrive later and
        // callers have to wait for them.
        ImportPresenterImpl presenter;
        choose(presenter, writeFile(QStringLiteral("kept.csv"), bytes), 1);
        const auto started = start(presenter);
        EXPECT_EQ(started.outcome, Outcome::submitted);
        ImportPreviewPresenterImpl preview(started.pack);
        EXPECT_EQ(QCoro::waitFor(preview._beforeConfirm()), ImportPreviewPresenterImpl::ConfirmOutcome::confirmed);
        return started.pack.value_or(ImportPack());
    }
    QTemporaryDir _dir;
};

// Each case prepares the server, runs one start and compares the outcome with what is left on the
// page. Failures keep the file and the platform, so the person can try again without choosing
// anew; a submitted pack clears both. Loading has to be off after each ending, the early ones
// included.
TEST_F(ImportPresentersTest, AStartEndsAsItsAnswerSaysAndAlwaysClearsLoading) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QByteArray file;
        qint64 platform;  // 0: none chosen
        Outcome outcome;
        QString toast;  // one of the toasts shown
        bool tokenAsked;
        bool fileStays, platformStays;
    };
    const QByteArray good = ownExportFile({kPetRow});
    // The row numbers in the messages count the header as row 1: the bad amount is in the first
    // data row, so it is row 2, and the closed transaction is in the second, so it is row 3. In
    // the case without a platform the platform does not stay simply because none was chosen.
    const Case cases[] = {
        {"no platform", {}, good, 0, Outcome::noPlatform, QStringLiteral("Please choose the import source"), false, true, false},
        {"no token", [] { failPath("common/uploadtoken"); }, good, 1, Outcome::noToken,
         QStringLiteral("busy"), true, true, true},
        {"the upload fails",
         [] {
             ASSERT_TRUE(_server->script({{"path", "storage/upload"}, {"http_status", 500}, {"times", 1}}));
         },
         good, 1, Outcome::uploadFailed, S::current().import_upload_failed(), true, true, true},
        {"a row it cannot read", {}, ownExportFile({"zt1,2024-03-05 08:30:00,宠物,,支出,3x,CNY,,,,,,,,,,,"}), 1,
         Outcome::refused, QStringLiteral("Row 2, column 金额: '3x' is not an amount"), true, true, true},
        {"an inner error that is no JSON",
         [] {
             // The server's message begins like JSON but cannot be parsed. The start still has to
             // end as refused, with loading cleared, instead of breaking on the message.
             ASSERT_TRUE(_server->script({{"path", "import/submitfile"}, {"ec", 8888}, {"em", "{oops"}, {"times", 1}}));
         },
         good, 1, Outcome::refused, QString(), true, true, true},
        {"a pack", {}, good, 1, Outcome::submitted, QStringLiteral("Uploaded, processing..."), true, false, false},
        // The reply's word on the rows left out is the person's toast.
        {"a statement with a closed row", {},
         QByteArray("交易时间,交易分类,交易对方,商品说明,收/支,金额,收/付款方式,交易状态,备注\r\n"
                    "2024-03-11 18:20:00,餐饮美食,面馆,牛肉面,支出,25.00,余额宝,交易成功,\r\n"
                    "2024-03-13 10:00:00,日用百货,超市,纸巾,支出,8.80,花呗,交易关闭,\r\n"),
         66, Outcome::submitted, QStringLiteral("1 row of the file was left out: 1 closed or failed transaction (row 3)"),
         true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the recorded requests and scripted answers of the case before, so the token check
        // below sees only this case's requests.
        ASSERT_TRUE(_server->reset());
        toasts.texts.clear();
        if (c.arrange) c.arrange();
        ImportPresenterImpl presenter;
        presenter.initState();
        const QString path = writeFile(QStringLiteral("bills.csv"), c.file);
        presenter._chooseFile(path);
        if (c.platform) presenter.choosePlatform(platformOf(c.platform));
        int changes = 0;
        // Attached after the choices are made, so only the changes made by the start itself are
        // counted.
        presenter.onChanged = [&changes] { ++changes; };
        const auto result = start(presenter);
        EXPECT_EQ(result.outcome, c.outcome);
        // An empty toast in the table means that the text is not checked, not that no toast may
        // appear.
        if (!c.toast.isEmpty()) {
            EXPECT_TRUE(toasts.texts.contains(c.toast)) << toasts.texts.join(u'|').toStdString();
        }
        EXPECT_FALSE(presenter.state().loading);
        EXPECT_EQ(presenter.state().file.has_value(), c.fileStays);
        EXPECT_EQ(presenter.state().platform.has_value(), c.platformStays);
        // Only the start without a platform ends before the first request; the other cases get at
        // least as far as asking for a token.
        EXPECT_EQ(!requestsOf("common/uploadtoken").isEmpty(), c.tokenAsked);
        EXPECT_EQ(result.pack.has_value(), c.outcome == Outcome::submitted);
        if (c.tokenAsked) {
            EXPECT_GE(changes, 2) << "loading shown, then cleared";
        }
    }
}

// Follows one file from the storage upload to the submission: the key in the upload's query has to
// be the value the submission sends, since that is how the server finds the stored file.
TEST_F(ImportPresentersTest, APackIsSubmittedWithTheKeyAndTheChoicesOfThePage) {
    ImportPresenterImpl presenter;
    const QString path = writeFile(QStringLiteral("year 2024.csv"), ownExportFile({kPetRow}));
    choose(presenter, path, 1);
    Book book = Book::newDefaultBook(true);
    // The default book's id is negative and has to reach the form as "-1", not be dropped as if no
    // book were chosen.
    book.bookId = -1;
    presenter.chooseBook(book);
    const auto result = start(presenter);
    // Stops here on any other ending, because the pack is read on the next line and only a
    // submitted start has one.
    ASSERT_EQ(result.outcome, Outcome::submitted);
    EXPECT_EQ(result.pack->count, 1);
    EXPECT_EQ(result.pack->new_accounts, QStringList{QStringLiteral("钱包")});
    // The book stays chosen for the next file.
    EXPECT_TRUE(presenter.state().book.has_value());

    const QList<Json> uploads = requestsOf("storage/upload");
    ASSERT_EQ(uploads.size(), 1);
    // The key contains a slash, which may be percent-encoded in the query, so it is fully decoded
    // before it is compared with the plain form value.
    const QString key = QUrlQuery(QString::fromStdString(uploads[0]["query"].get<std::string>()))
                            .queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^importfile/[0-9a-f]{32}$")).match(key).hasMatch()) << key.toStdString();
    const QList<Json> submits = requestsOf("import/submitfile");
    ASSERT_EQ(submits.size(), 1);
    const Json& form = submits[0]["form"];
    EXPECT_EQ(form["v"], key.toStdString());
    EXPECT_EQ(form["bookid"], "-1");
    EXPECT_EQ(form["pt"], "1");
    // Only the last part of the path is sent, with its space intact.
    EXPECT_EQ(form["filename"], "year 2024.csv");
    // With no account linked the field is absent, not sent empty.
    EXPECT_FALSE(form.contains("assetid"));
    EXPECT_EQ(requestsOf("common/uploadtoken")[0]["form"]["dt"], "3");
}

TEST_F(ImportPresentersTest, ALargeFileGoesInPartsOfFourMegabytesAndTooLargeOneNotAtAll) {
    // Nine megabytes: three parts. The platform is one the server does not
    // know, so it answers without reading the file.
    ImportPresenterImpl presenter;
    // With parts of at most 4 MB, 9 MB splits into 4 + 4 + 1, hence the three uploads expected
    // below.
    choose(presenter, writeFile(QStringLiteral("big.csv"), QByteArray(9 * 1024 * 1024, 'x')), 9);
    EXPECT_EQ(start(presenter).outcome, Outcome::refused);
    const QList<Json> parts = requestsOf("storage/upload");
    ASSERT_EQ(parts.size(), 3);
    for (const Json& part : parts) {
        // Every part names the total number of parts, not just the last one.
        EXPECT_NE(part["query"].get<std::string>().find("parts=3"), std::string::npos);
        EXPECT_LE(part["body_size"].get<qint64>(), 4 * 1024 * 1024);
    }

    // Needed for the checks further down: the upload above asked for a token, and they expect to
    // find no token request at all.
    ASSERT_TRUE(_server->reset());
    const QString huge = _dir.filePath(QStringLiteral("huge.csv"));
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Resizing gives the file its length without writing the content. It is one byte over the
    // limit, the smallest size that has to be turned away.
    ASSERT_TRUE(file.resize(ImportPresenterImpl::kMaxFileBytes + 1));
    file.close();
    ImportPresenterImpl second;
    choose(second, huge, 1);
    toasts.texts.clear();
    EXPECT_EQ(start(second).outcome, Outcome::tooLarge);
    EXPECT_EQ(toasts.texts.size(), 1);
    // No token request means that the size was checked locally, before anything went over the
    // network.
    EXPECT_TRUE(requestsOf("common/uploadtoken").isEmpty());
    EXPECT_FALSE(second.state().loading);

    // An empty file is said to be empty, not to have failed to upload.
    ImportPresenterImpl third;
    choose(third, writeFile(QStringLiteral("empty.csv"), QByteArray()), 1);
    toasts.texts.clear();
    EXPECT_EQ(start(third).outcome, Outcome::emptyFile);
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("The file is empty: choose a file that holds bills.")});
    EXPECT_TRUE(requestsOf("common/uploadtoken").isEmpty());
    EXPECT_FALSE(third.state().loading);
    // The file stays chosen, as after the other failures, although nothing in it can be imported.
    EXPECT_TRUE(third.state().file.has_value());
}

// The second file has the same bytes but another name, again.csv after kept.csv, so the repeat is
// recognised by content. This ending clears the file, unlike a refusal, and the page shows its own
// tips in place of the server's message.
TEST_F(ImportPresentersTest, AFileImportedBeforeEndsInTheRepeatTipsWithoutAToast) {
    const QByteArray bytes = ownExportFile({kPetRow});
    importKept(bytes);
    ImportPresenterImpl presenter;
    choose(presenter, writeFile(QStringLiteral("again.csv"), bytes), 1);
    toasts.texts.clear();
    const auto result = start(presenter);
    EXPECT_EQ(result.outcome, Outcome::repeated);
    EXPECT_FALSE(presenter.state().file.has_value());
    EXPECT_FALSE(presenter.state().loading);
    // filter() finds the text anywhere within a toast, while contains() on the next line matches a
    // whole toast only.
    EXPECT_TRUE(toasts.texts.filter(QStringLiteral("8001")).isEmpty());
    EXPECT_FALSE(toasts.texts.contains(QStringLiteral("This file was imported before")));
}

TEST_F(ImportPresentersTest, TheRowsFollowTheChoices) {
    // A payment platform's files link to accounts of its sub-type.
    Asset wallet(kBxUser);
    wallet.assetId = 81;
    wallet.name = QStringLiteral("Wallet A");
    wallet.icon = QStringLiteral("assettype_13.png");
    wallet.type = 1;
    wallet.stype = 13;
    AssetDao().update(wallet);
    // A copy of the first wallet that differs in id, sub-type and name only, so the sub-type alone
    // decides which of the two a platform offers.
    Asset other = wallet;
    other.assetId = 82;
    other.stype = 14;
    other.name = QStringLiteral("Wallet B");
    AssetDao().update(other);

    struct Case {
        qint64 platform;
        bool featureOn;
        bool linkRow;
        QStringList offered;
    } cases[] = {
        {66, true, true, {QStringLiteral("Wallet A")}},
        {102, true, true, {QStringLiteral("Wallet B")}},
        {1, true, false, {}},
        {66, false, false, {QStringLiteral("Wallet A")}},
    };
    // Platform 66 takes sub-type 13 and platform 102 sub-type 14, while platform 1 has no accounts
    // to link and so no row. The last case shows that switching the feature off hides the row but
    // does not empty the list behind it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        UserApiConfigs::updateUserSwitch(QStringLiteral("asseton2"), c.featureOn ? 1 : 0);
        ImportPresenterImpl presenter;
        // The test writes no file at this path: choosing a file and filling the rows work from the
        // path alone.
        choose(presenter, QStringLiteral("/tmp/a.csv"), c.platform);
        EXPECT_EQ(presenter._enableAssetEntry(), c.linkRow);
        QStringList names;
        for (const Asset& a : presenter._loadBindAccount()) names.append(a.name);
        EXPECT_EQ(names, c.offered);
    }

    // Another platform clears the link; another file clears the platform.
    ImportPresenterImpl presenter;
    choose(presenter, QStringLiteral("/tmp/a.csv"), 66);
    // The link belongs to the platform it was made under, so a wallet linked for 66 must not
    // survive the change to 102.
    presenter.linkAsset(wallet);
    presenter.choosePlatform(platformOf(102));
    EXPECT_FALSE(presenter.state().linkedAsset.has_value());
    presenter._chooseFile(QStringLiteral("/tmp/b.csv"));
    EXPECT_FALSE(presenter.state().platform.has_value());

    // The book count is read once.
    EXPECT_EQ(presenter.state().bookCount, -1);
    // The count starts at -1, meaning not read yet. The first load finds no books and stores 0,
    // and the load after a book was added leaves that 0 in place. Only a new presenter reads again
    // and gets 1.
    presenter._loadBook();
    EXPECT_EQ(presenter.state().bookCount, 0);
    Book book = Book::newDefaultBook(true);
    book.bookId = 5;
    book.userid = kBxUser;
    BookDao().update(book);
    presenter._loadBook();
    EXPECT_EQ(presenter.state().bookCount, 0);
    ImportPresenterImpl fresh;
    fresh._loadBook();
    EXPECT_EQ(fresh.state().bookCount, 1);

    // Only the forward slash separates, so a path with backslashes comes back whole, and a plain
    // name comes back unchanged.
    const std::pair<const char*, const char*> names[] = {
        {"/home/me/bills.csv", "bills.csv"}, {"C:\\Users\\me\\bills.xls", "C:\\Users\\me\\bills.xls"}, {"plain.xlsx", "plain.xlsx"}};
    for (const auto& [path, name] : names) EXPECT_EQ(ImportPresenterImpl::_getFileName(QString::fromUtf8(path)), QString::fromUtf8(name));
}

// Makes a pack that never came from the server. Its id is one the server does not know, so a
// confirmation that gets past the size check ends as failed, which is how the tests tell that the
// request was really sent.
ImportPack packWith(int accounts, int spendCates, int incomeCates) {
    ImportPack pack;
    pack.id = 424242;
    for (int i = 0; i < accounts; ++i) pack.new_accounts.append(QStringLiteral("a%1").arg(i));
    for (int i = 0; i < spendCates; ++i) pack.new_spend_cates.append(QStringLiteral("s%1").arg(i));
    for (int i = 0; i < incomeCates; ++i) pack.new_income_cates.append(QStringLiteral("i%1").arg(i));
    return pack;
}

// The limits are inclusive: 30 accounts and 100 categories of each kind pass, 31 or 101 bring up
// the tips. The tips warn once. The size then counts as checked, and the second confirmation goes
// on to the server whatever the size.
TEST_F(ImportPresentersTest, TheSizeCheckStopsTheFirstConfirmationOnlyAndOnlyOverItsLimits) {
    using C = ImportPreviewPresenterImpl::ConfirmOutcome;
    struct Case {
        const char* name;
        ImportPack pack;
        QString tips;  // empty: no tips
    } cases[] = {
        {"at every limit", packWith(30, 100, 100), QString()},
        {"31 accounts", packWith(31, 101, 0), S::current().import_alert_too_many_assets()},
        {"101 spending categories", packWith(0, 101, 0), S::current().import_alert_too_many_categories()},
        {"101 income categories", packWith(0, 0, 101), S::current().import_alert_too_many_categories()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportPreviewPresenterImpl preview(c.pack);
        const C first = QCoro::waitFor(preview._beforeConfirm());
        // The mark is set by the first call in either case, whether or not it led to tips.
        EXPECT_TRUE(preview.sizeChecked());
        if (c.tips.isEmpty()) {
            // Straight to the server, which knows no such pack.
            EXPECT_EQ(first, C::failed);
            continue;
        }
        EXPECT_EQ(first, C::tips);
        EXPECT_EQ(preview.tips(), c.tips);
        // Back to idle is what lets the person confirm again after the tips; in the confirming
        // state a further answer would be ignored.
        EXPECT_EQ(preview.confirmState(), ImportPreviewPresenterImpl::kIdle);
        EXPECT_EQ(QCoro::waitFor(preview._beforeConfirm()), C::failed);
        EXPECT_EQ(preview.confirmState(), ImportPreviewPresenterImpl::kIdle);
    }
}

// Counts of zero leave no line, so the spending categories and the transfers are missing from the
// expected list. The " >" added here marks the lines that carry names, which are the new account
// and new category ones.
TEST_F(ImportPresentersTest, TheSummaryShowsOnlyWhatThePackHas) {
    ImportPack pack = packWith(2, 0, 1);
    pack.count = 500;
    pack.spend_count = 480;
    pack.income_count = 20;
    pack.transfer_count = 0;
    for (int i = 0; i < 100; ++i) pack.billlist.append(ImportBill());
    ImportPreviewPresenterImpl preview(pack);
    QStringList lines;
    for (const auto& item : preview._buildHeaderItem())
        lines.append(item.title + u'=' + item.value + (item.names.isEmpty() ? QString() : QStringLiteral(" >")));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Summary="), QStringLiteral("New Asset Account=2 txns >"),
                                  QStringLiteral("New Income Category=1 txns >"), QStringLiteral("Total Imported Bills=500 txns"),
                                  QStringLiteral("Expense Bills=480 txns"), QStringLiteral("Income Bills=20 txns")}));
    // The hint names the shorter list only when the pack has more bills than it lists: 500 against
    // 100 here. Once the count is 100 as well, that part goes away.
    EXPECT_EQ(preview.billListHint(), QStringLiteral("Found 500 bills in total, Only 100 txns"));
    pack.count = 100;
    EXPECT_EQ(ImportPreviewPresenterImpl(pack).billListHint(), QStringLiteral("Found 100 bills in total"));
}

// The same bytes are used for both halves. The second start has to end as submitted, not repeated,
// which shows that a discarded pack does not count as an earlier import.
TEST_F(ImportPresentersTest, ConfirmingStoresTheCategoriesAndSyncsTheBillsDiscardingDoesNeither) {
    using C = ImportPreviewPresenterImpl::ConfirmOutcome;
    const QByteArray bytes = ownExportFile({kPetRow, "zt2,2024-03-06 08:30:00,餐饮,早餐,支出,8.0,CNY,钱包,,,,,,,,,,"});
    {
        ImportPresenterImpl presenter;
        choose(presenter, writeFile(QStringLiteral("d.csv"), bytes), 1);
        const auto started = start(presenter);
        ASSERT_EQ(started.outcome, Outcome::submitted);
        events.clear();
        ImportPreviewPresenterImpl preview(started.pack);
        // Discarding is still an answer to the server, sent as "0", but it refreshes nothing and
        // pulls nothing.
        EXPECT_EQ(QCoro::waitFor(preview.confirmResult(false)), C::discarded);
        EXPECT_TRUE(events.isEmpty());
        EXPECT_TRUE(requestsOf("syncv2/pull").isEmpty());
        EXPECT_EQ(requestsOf("import/confirmresult")[0]["form"]["v"], "0");
    }
    // Added after the discarding half, so the event seen below can only come from the
    // confirmation.
    eventBus().addListener(QString(EventNames::assetRefreshForce),
                           EventBus::makeListener([this](const QVariant&) { events.append(QStringLiteral("force")); }));
    ImportPresenterImpl presenter;
    choose(presenter, writeFile(QStringLiteral("k.csv"), bytes), 1);
    const auto started = start(presenter);
    ASSERT_EQ(started.outcome, Outcome::submitted);
    ImportPreviewPresenterImpl preview(started.pack);
    EXPECT_EQ(QCoro::waitFor(preview._beforeConfirm()), C::confirmed);
    // The state stays at confirming after success and does not return to idle. This is what makes
    // the next call end as ignored, so a second click cannot answer for the same pack twice.
    EXPECT_EQ(preview.confirmState(), ImportPreviewPresenterImpl::kConfirming);
    EXPECT_EQ(QCoro::waitFor(preview.confirmResult(true)), C::ignored) << "one answer per pack";
    EXPECT_TRUE(events.contains(QStringLiteral("force")));
    bool stored = false;
    for (const auto& c : CategoryDao().listAll()) stored = stored || c->name == QStringLiteral("猫粮");
    EXPECT_TRUE(stored);
    // The sync brings the bills, with their pack.
    EXPECT_TRUE(runEventsUntil([&] {
        // The confirmation does not wait for the bills, so they are polled for up to 10 seconds.
        // Looking them up by pack id also checks that the id came along with the sync; later
        // deletion of a pack depends on it.
        return BillDao().listAll({QStringLiteral("packid")}, {started.pack->id}).size() == 2;
    }, 10000));
}

TEST_F(ImportPresentersTest, TheHistoryListsKeptPacksAndDeletingOneTakesItsLocalBills) {
    const ImportPack kept = importKept(ownExportFile({kPetRow}));
    // The deletion can only be seen to remove a local bill if the sync has brought it first.
    ASSERT_TRUE(runEventsUntil([&] { return BillDao().listAll({QStringLiteral("packid")}, {kept.id}).size() == 1; }, 10000));
    // A bill outside any imported pack, there to show that the deletion removes the pack's bills
    // and no others.
    Bill mine = makeBill(900, Bill::kTypeSpend, 5, 1700000000);
    BillDao().update(mine);

    ImportListPresenterImpl list;
    ASSERT_TRUE(QCoro::waitFor(list._onRefresh()));
    ASSERT_EQ(list.packs().size(), 1);
    EXPECT_EQ(list.packs()[0].id, kept.id);
    EXPECT_EQ(list.packs()[0].info->name, QStringLiteral("kept.csv"));
    EXPECT_TRUE(ImportListPresenterImpl::packTimeLine(list.packs()[0]).endsWith(QStringLiteral("  1 txns")));

    // A refused deletion keeps the pack and its bills.
    failPath("import/deletepack");
    // The local rows may go only after the server has agreed, so a refusal leaves both the list
    // and the bills as they were. The failure is spent by this call: the later deletion of the
    // same pack goes through without a server reset.
    EXPECT_FALSE(QCoro::waitFor(list._onDelete(list.packs()[0])));
    EXPECT_EQ(list.packs().size(), 1);
    EXPECT_EQ(BillDao().listAll({QStringLiteral("packid")}, {kept.id}).size(), 1);
    // A refused refresh keeps the list shown.
    failPath("import/packs");
    EXPECT_FALSE(QCoro::waitFor(list._onRefresh()));
    // The old packs have to stay until a new answer has arrived, so the list must not be emptied
    // when a refresh begins.
    EXPECT_EQ(list.packs().size(), 1);

    events.clear();
    EXPECT_TRUE(QCoro::waitFor(list._onDelete(list.packs()[0])));
    EXPECT_TRUE(list.packs().isEmpty());
    EXPECT_TRUE(BillDao().listAll({QStringLiteral("packid")}, {kept.id}).isEmpty());
    EXPECT_TRUE(BillDao().findById(900) != nullptr);
    EXPECT_TRUE(events.contains(QString(EventNames::billMainRefreshLocal)));
    // Asks the server once more, since the empty list before this could have been only a local
    // removal.
    ASSERT_TRUE(QCoro::waitFor(list._onRefresh()));
    EXPECT_TRUE(list.packs().isEmpty());
}

}  // namespace

// Whatever category an imported bill takes (one the import makes, one the
// book has, the type's default for none or "Other"), the month's category
// rows add up to the totals they divide, special rows included.
TEST_F(ImportPresentersTest, EveryImportedBillTheMonthsTotalsCountIsInACategoryRow) {
    // Ten rows, one for each way a bill can get its category, plus the special types. Plain
    // spending comes to 30 + 8 + 5 + 7 + 11 = 61 and income to 100 + 40 = 140. How the transfer's
    // fee, the interest and the refund count is left to the statistics, so the test compares two
    // sums instead of fixed amounts.
    const ImportPack kept = importKept(ownExportFile({
        kPetRow,                                                           // a new category with a new subcategory
        "zt2,2024-03-06 08:30:00,餐饮,早餐,支出,8.0,CNY,钱包,,,,,,,,,,",   // an existing one
        "zt3,2024-03-07 08:30:00,,,支出,5.0,CNY,钱包,,,,,,,,,,",           // none
        "zt4,2024-03-08 08:30:00,其它,,支出,7.0,CNY,钱包,,,,,,,,,,",       // the exporter's "Other"
        "zt5,2024-03-09 08:30:00,新分类,,支出,11.0,CNY,钱包,,,,,,,,,,",    // a new top-level one
        "zt6,2024-03-10 08:30:00,工资,,收入,100.0,CNY,钱包,,,,,,,,,,",
        "zt7,2024-03-11 08:30:00,奖金,,收入,40.0,CNY,钱包,,,,,,,,,,",
        "zt8,2024-03-12 08:30:00,,,转账,50.0,CNY,钱包,银行卡,,,2.0,,,,,,",
        "zt9,2024-03-13 08:30:00,餐饮,,债务-利息支出,3.0,CNY,钱包,,,,,,,,,,",
        "zt10,2024-03-14 08:30:00,,,退款,6.0,CNY,钱包,,,,,,,,,,",
    }));
    // All ten rows have to arrive as bills first; statistics taken halfway through the sync could
    // agree with each other and still miss rows.
    ASSERT_TRUE(runEventsUntil([&] { return BillDao().listAll({QStringLiteral("packid")}, {kept.id}).size() == 10; }, 10000));
    const DateFilter march = DateFilter::create(2024, 3);
    BookFilter books;
    // Limits the statistics to the default book, where an import without a chosen book is
    // expected. The rows' dates, 5 to 14 March 2024, all fall within the month filter.
    books.addBook(Book(-1, kBxUser));
    TimeRangeStatistics stats = LocalStatHelper().stat({&march, &books});
    // Adds up the category rows of one side. A missing list counts as no rows, so it gives 0 and
    // fails the comparison unless the month's total is 0 too. For income both totals of a row are
    // added, so an amount that a row holds on its spending side is not lost.
    const auto rowsOf = [](const std::optional<QList<CategoryStat>>& rows, bool spend) {
        double sum = 0;
        for (const CategoryStat& row : rows.value_or(QList<CategoryStat>()))
            sum += spend ? row.statSet.totalSpend() : row.statSet.totalIncome() + row.statSet.totalSpend();
        return sum;
    };
    // A bill that is counted in the month's total but has no category row would make the left side
    // smaller, which is the mismatch this test is there to catch.
    EXPECT_DOUBLE_EQ(rowsOf(stats.spendCateStats, true), stats.statSet.totalSpend());
    EXPECT_DOUBLE_EQ(rowsOf(stats.incomeCateStats, false), stats.statSet.totalIncome());
}
