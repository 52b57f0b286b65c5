// The import page, its preview with the success sheet, and the import
// history in a window against zelto-server: a file imported by keyboard
// from the file row to the preview and back, the repeat tips, the
// deletion behind its two questions, and their pictures in the four looks.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include "core/server_host_config.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/common/file_selector.h"
#include "ui/import/import_list.h"
#include "ui/import/import_page.h"
#include "ui/import/import_platform_list_sheet.h"
#include "ui/import/import_preview_page.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/network_image_wrapper.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/server_picker_fixture.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_refresh_controls.h"
#include "ui/widget/zt_tap_surface.h"
#include "utils/clock.h"

namespace {

// Answers the open dialog with the file it is given.
class ImportTestFileSelector final : public FileSelector {
public:
    // Stands in for the open dialog: no window appears, the asked extensions are noted for the
    // test, and the prepared pick comes back at once.
    FilePick openFiles(QWidget*, const FileTypeGroup& group) override {
        extensions = group.extensions;
        return pick;
    }
    // An empty answer, the same value a cancelled save would have. The tests in this fixture save
    // nothing through the selector.
    std::optional<QString> saveFile(QWidget*, const QString&) override { return std::nullopt; }
    FilePick pick;
    // What the last openFiles was asked for, so a test can check the filter the file row passes
    // on.
    QStringList extensions;
};

// A small export with a byte order mark, a header of 18 columns and four rows: two spendings, one
// income and one transfer with a fee of 1.5. They name two accounts between them and have the row
// count 4, and the tests below check both numbers, so a changed row means changed expectations
// there.
QByteArray importPageFile() {
    return QByteArray("\xEF\xBB\xBF"
                      "ID,时间,分类,二级分类,类型,金额,币种,账户1,账户2,备注,已报销,手续费,优惠券,记账者,账单标记,标签,账单图片,关联账单\r\n"
                      "zt1,2025-06-01 08:30:00,宠物,猫粮,支出,30.0,CNY,钱包,,weekly food,,,,,,cat#food,,\r\n"
                      "zt2,2025-06-02 12:00:00,餐饮,午餐,支出,18.5,CNY,钱包,,,,,,,nc,,,\r\n"
                      "zt3,2025-06-03 09:00:00,工资,,收入,5000.0,CNY,招商银行,,June,,,,,,,,\r\n"
                      "zt4,2025-06-04 10:00:00,,,转账,200.0,CNY,招商银行,钱包,,,1.5,,,,,,");
}

// Sets up a window against the test server, with a recording toast sink and a file selector that
// answers with a CSV written to a temporary folder. The helpers walk the same rows a user would,
// so that a test can begin at the import page, the preview or the history.
class ImportPagesTest : public ServerPickerFixture {
protected:
    void SetUp() override {
        ServerPickerFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is checked
        // here before _server is used.
        if (HasFatalFailure()) return;
        // The environment belongs to the whole process, so TearDown takes this value out again.
        qputenv("ZELTO_STORAGE_HOST", _server->baseUrl().toUtf8());
        // A confirmation syncs at once, however recent the last test's sync.
        DataSyncerV2::resetForTests();
        // The sink and the selector are members of this fixture and are installed by address.
        // TearDown puts null in their place before the members are destroyed.
        ToastSink::install(&toasts);
        FileSelector::install(&files);
        ASSERT_TRUE(_dir.isValid());
        // The deletion test reads this file name back from the history line, as "File: bills.csv".
        _path = _dir.filePath(QStringLiteral("bills.csv"));
        QFile file(_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(importPageFile());
        // Closing writes out what QFile still buffers, so the import reads the complete file.
        file.close();
        files.pick.files = {_path};
    }
    void TearDown() override {
        // Pages and routes go first, while the selector, the toasts and the server they may use
        // are still in place. The base, which was set up first, is torn down last.
        closeAll();
        FileSelector::install(nullptr);
        ToastSink::install(nullptr);
        qunsetenv("ZELTO_STORAGE_HOST");
        // A test that pointed the resource host at zelto-server leaves it as found.
        ServerHostConfig::resetForTests();
        ServerPickerFixture::TearDown();
    }
    // Whether every picture of the top route has come in from the resource host.
    bool picturesShown() {
        if (!topRoute()) return false;
        // The list is taken once, before the wait, so pictures added later are not looked at. An
        // empty list counts as a failure, otherwise a route without pictures would pass.
        const QList<NetworkImageWrapper*> pictures = topRoute()->findChildren<NetworkImageWrapper*>();
        return !pictures.isEmpty() && waitFor([&pictures] {
            for (NetworkImageWrapper* picture : pictures) {
                // A repaint paints at once instead of waiting for the event loop, so the state
                // read next is the one after a paint. The first picture that is not shown ends
                // this round, and the wait tries again.
                picture->repaint();
                if (picture->state() != NetworkImageWrapper::State::Shown) return false;
            }
            return true;
        });
    }
    // Closes the routes from the top down, with a flush after each so the closing can finish, and
    // then pops the pages beneath. It can be called with nothing open.
    void closeAll() {
        while (topRoute()) {
            topRoute()->close();
            flush();
        }
        // A pop that is refused returns false and ends the loop, which would otherwise spin on the
        // same page.
        while (nav()->pageCount() > 0 && nav()->pop()) {}
        flush();
    }
    ImportPage* openImport() {
        auto* page = new ImportPage;
        gotoPage(window.get(), page);
        flush();
        return page;
    }
    // Picks the file and our own export as its platform, through the rows.
    void chooseFileAndPlatform(ImportPage* page) {
        // Return on the file row asks the installed selector, which answers at once, so one flush
        // is enough for the platform row to appear.
        page->fileRow()->setFocus();
        QTest::keyClick(page->fileRow(), Qt::Key_Return);
        flush();
        ASSERT_NE(page->platformRow(), nullptr);
        QTest::keyClick(page->platformRow(), Qt::Key_Return);
        flush();
        ImportPlatformListSheet* sheet = nullptr;
        // The sheet can be open before its platforms have arrived, so the wait asks for the sheet
        // and for its items. The tiles are looked up after that.
        ASSERT_TRUE(waitFor([&] {
            sheet = topRoute() ? topRoute()->findChild<ImportPlatformListSheet*>() : nullptr;
            return sheet && !sheet->items().isEmpty();
        }));
        const auto tiles = sheet->findChildren<ZTTapSurface*>(QStringLiteral("ImportPlatformTile"));
        ASSERT_FALSE(tiles.isEmpty());
        // The first tile is our own export, the platform with id 1, which the first test confirms
        // from the presenter's state.
        QTest::mouseClick(tiles.first(), Qt::LeftButton);
        flush();
        // The pick closes the sheet by itself. Waiting for that keeps the next key or click from
        // meeting an open route.
        ASSERT_TRUE(waitFor([this] { return topRoute() == nullptr; }));
    }
    // Starts the upload with Space and waits until a preview page exists in the window. A function
    // that returns a value cannot use ASSERT, so a timeout is reported by EXPECT and null comes
    // back, and the callers check for it.
    ImportPreviewPage* startAndWaitForPreview(ImportPage* page) {
        page->startButton()->setFocus();
        QTest::keyClick(page->startButton(), Qt::Key_Space);
        ImportPreviewPage* preview = nullptr;
        EXPECT_TRUE(waitFor([&] {
            preview = window->findChild<ImportPreviewPage*>();
            return preview != nullptr;
        }));
        flush();
        return preview;
    }
    // Null when no route is open and also when the top route holds something else, so it can be
    // polled while dialogs change.
    ZTDialogReact* topDialog() const { return topRoute() ? topRoute()->findChild<ZTDialogReact*>() : nullptr; }

    RecordingToastSink toasts;
    ImportTestFileSelector files;
    // Removed with its contents when the fixture is destroyed. Each test has its own fixture and
    // with it its own folder and file.
    QTemporaryDir _dir;
    QString _path;
};

TEST_F(ImportPagesTest, AFileGoesFromTheRowsThroughThePreviewIntoTheBooks) {
    ImportPage* page = openImport();
    EXPECT_EQ(page->platformRow(), nullptr) << "no file yet: three rows";
    EXPECT_EQ(page->startButton(), nullptr);
    chooseFileAndPlatform(page);
    // The fake selector noted these, which shows that the file row asks for the three table
    // formats in this order.
    EXPECT_EQ(files.extensions, (QStringList{QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xls")}));
    EXPECT_EQ(page->fileRow()->subTitleLabel()->text(), _path);
    ASSERT_NE(page->startButton(), nullptr);
    EXPECT_EQ(page->presenter().state().platform->id, 1);
    EXPECT_EQ(page->linkRow(), nullptr) << "our own export links no account";

    ImportPreviewPage* preview = startAndWaitForPreview(page);
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(page->presenter().state().file.has_value()) << "the page starts over behind the preview";
    auto* model = qobject_cast<ImportPreviewModel*>(preview->listView()->model());
    ASSERT_NE(model, nullptr);
    // Summary, two new accounts, new spending categories, four counts, the
    // bill list's title, four bills, the footer.
    QStringList texts;
    // One text per model row in the same order, so a position in this list is also the row number
    // to select below.
    for (int i = 0; i < model->rowCount(); ++i) texts.append(model->index(i).data().toString());
    // The two accounts are the ones named in the file's rows.
    EXPECT_TRUE(texts.contains(QStringLiteral("New Asset Account 2 txns"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Total Imported Bills 4 txns")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Bill List Found 4 bills in total")));

    // A tap on a line with names lists them.
    int accountsRow = -1;
    for (int i = 0; i < model->rowCount(); ++i)
        if (texts[i].startsWith(QStringLiteral("New Asset Account"))) accountsRow = i;
    // Return acts on the current row, so the accounts line has to be made current before the key
    // is sent.
    preview->listView()->setCurrentIndex(model->index(accountsRow));
    QTest::keyClick(preview->listView(), Qt::Key_Return);
    flush();
    ASSERT_NE(topRoute(), nullptr);
    ASSERT_NE(topRoute()->findChild<SimpleOptionListSheet*>(QStringLiteral("ImportPreviewNames")), nullptr);
    topRoute()->close();
    flush();

    QTest::mouseClick(preview->confirmButton(), Qt::LeftButton);
    ImportSuccessSheet* success = nullptr;
    ASSERT_TRUE(waitFor([&] {
        success = topRoute() ? topRoute()->findChild<ImportSuccessSheet*>() : nullptr;
        return success != nullptr;
    }));
    // The sync brings the bills; the sheet follows it without reopening.
    ASSERT_TRUE(waitFor([&] { return BillDao().listAll({QStringLiteral("userid")}, {QStringLiteral("u1")}).size() == 4; }));
    // The same sheet object is watched through the sync. Had it been closed and opened anew, this
    // pointer would no longer be the sheet on screen.
    ASSERT_TRUE(waitFor([&] { return !success->showsSyncing(); }));
    flush();
    auto* done = success->findChild<QWidget*>(QStringLiteral("ImportSuccessDone"));
    ASSERT_NE(done, nullptr);
    // The named widget wraps the real button, so the click goes to the button inside it.
    QTest::mouseClick(done->findChild<QPushButton*>(), Qt::LeftButton);
    flush();
    ASSERT_TRUE(waitFor([this] { return window->findChild<ImportPreviewPage*>() == nullptr; }));
    EXPECT_EQ(topRoute(), nullptr);

    // The same file again: the repeat tips, no toast of the server's, no file.
    chooseFileAndPlatform(page);
    // Forget the toasts of the first import, so that the check at the end judges the second one
    // alone.
    toasts.texts.clear();
    page->startButton()->setFocus();
    QTest::keyClick(page->startButton(), Qt::Key_Space);
    ASSERT_TRUE(waitFor([this] { return topRoute() && topRoute()->findChild<QWidget*>(QStringLiteral("ImportRepeatTips")); }));
    EXPECT_FALSE(page->presenter().state().file.has_value());
    // The platform row depends on a chosen file, so it goes away together with the file.
    EXPECT_EQ(page->platformRow(), nullptr);
    EXPECT_FALSE(toasts.texts.contains(QStringLiteral("This file was imported before")));
}

// The done sheet's two tiles draw the resource host's pictures (a tick and a
// list) instead of empty grey squares.
TEST_F(ImportPagesTest, TheDoneSheetsTilesShowTheirPictures) {
    openWindow(QSize(420, 800));
    // Set before the sheet is built, so its pictures are asked from the test server. TearDown
    // resets the host.
    ASSERT_TRUE(ServerHostConfig::updateResHost(_server->baseUrl()));
    openSheet(window.get(), [](QWidget* route) -> QWidget* { return new ImportSuccessSheet(route); });
    flush();
    ASSERT_NE(topRoute(), nullptr);
    const QList<NetworkImageWrapper*> pictures = topRoute()->findChildren<NetworkImageWrapper*>();
    // Fatal, because the next lines index both entries. A third picture on the sheet would fail
    // here as well.
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_TRUE(pictures[0]->address().endsWith(QStringLiteral("app/ic_import_success.svg")));
    EXPECT_TRUE(pictures[1]->address().endsWith(QStringLiteral("app/ic_import_mana.svg")));
    EXPECT_TRUE(picturesShown());
}

// Imports one pack, then deletes it from the history by keyboard. The first dialog asks for a
// confirmation and the second for a code. A wrong code must leave the pack, and the right one must
// remove both the pack and its local bills.
TEST_F(ImportPagesTest, APackIsDeletedOnlyAfterTheDialogAndTheRightCode) {
    ImportPage* page = openImport();
    chooseFileAndPlatform(page);
    ImportPreviewPage* preview = startAndWaitForPreview(page);
    ASSERT_NE(preview, nullptr);
    QTest::mouseClick(preview->confirmButton(), Qt::LeftButton);
    // The bills must have reached the local database first, or the check for an empty list at the
    // end would prove nothing.
    ASSERT_TRUE(waitFor([&] { return BillDao().listAll({QStringLiteral("userid")}, {QStringLiteral("u1")}).size() == 4; }));
    closeAll();

    auto* list = new ImportList;
    gotoPage(window.get(), list);
    ASSERT_TRUE(waitFor([&] { return list->listView()->model()->rowCount() == 1; }));
    EXPECT_FALSE(list->emptyHint()->isVisible());
    const QStringList lines = list->listView()->model()->index(0, 0).data().toString().split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral("File: bills.csv"));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("  4 txns")));

    // Fixes the drawn number so the code is known: a draw below 9000 gives 1234, and the code
    // accepted further down is 2234, which is 1000 + 1234. With that offset the code has four
    // digits from 1000 to 9999.
    zelto::random::setForTests([](quint32 bound) { return bound == 9000 ? 1234u : 0u; });
    list->listView()->setFocus();
    list->listView()->setCurrentIndex(list->listView()->model()->index(0, 0));
    QTest::keyClick(list->listView(), Qt::Key_Delete);
    flush();
    ASSERT_TRUE(waitFor([this] { return topDialog() != nullptr; }));
    QTest::mouseClick(topDialog()->confirmButton(), Qt::LeftButton);
    flush();
    // Looks the dialog up afresh on each call, since the top route changes from the question to
    // the code and later to the loading dialog. It is null while another panel is on top.
    auto codeDialog = [this] { return topRoute() ? qobject_cast<TextFieldAlertDialog*>(topRoute()->panel()) : nullptr; };
    ASSERT_TRUE(waitFor([&] { return codeDialog() != nullptr; }));
    QTest::keyClicks(codeDialog()->field()->editor(), QStringLiteral("9999"));
    QTest::mouseClick(codeDialog()->confirmButton(), Qt::LeftButton);
    flush();
    EXPECT_EQ(list->listView()->model()->rowCount(), 1) << "a wrong code deletes nothing";
    // Empties the field first, so the right code is not typed behind the digits of the wrong one.
    codeDialog()->field()->setText(QString());
    QTest::keyClicks(codeDialog()->field()->editor(), QStringLiteral("2234"));
    QTest::keyClick(codeDialog()->field()->editor(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return list->listView()->model()->rowCount() == 0; }));
    zelto::random::setForTests({});
    EXPECT_TRUE(list->emptyHint()->isVisible());
    // The local bills go too, not just the line in the history.
    EXPECT_TRUE(BillDao().listAll({QStringLiteral("userid")}, {QStringLiteral("u1")}).isEmpty());
    ASSERT_TRUE(waitFor([this] { return topRoute() == nullptr; })) << "the loading dialog closes";
}

// The platform sheet opens with its rows on a narrow window as on a wide
// one, at the bottom as a sheet or in the middle as a dialog, and a pick
// from it closes it.
TEST_F(ImportPagesTest, ThePlatformSheetShowsItsRowsAtEveryWidth) {
    for (const QSize size : {QSize(420, 800), QSize(800, 600), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        openWindow(size);
        ImportPage* page = openImport();
        // Hands the path straight to the presenter, because the file row is not what this test is
        // about.
        page->presenter()._chooseFile(_path);
        flush();
        ASSERT_NE(page->platformRow(), nullptr);
        QTest::keyClick(page->platformRow(), Qt::Key_Return);
        ImportPlatformListSheet* sheet = nullptr;
        ASSERT_TRUE(waitFor([&] {
            sheet = topRoute() ? topRoute()->findChild<ImportPlatformListSheet*>() : nullptr;
            return sheet && !sheet->items().isEmpty();
        }));
        flush();
        shot(QStringLiteral("import_platform_sheet_%1").arg(size.width()));
        const auto tiles = sheet->findChildren<ZTTapSurface*>(QStringLiteral("ImportPlatformTile"));
        // One tile for each platform, so a row that was dropped in a narrow layout shows up here.
        ASSERT_EQ(tiles.size(), sheet->items().size());
        const QRect area = topRoute()->rect();
        for (ZTTapSurface* tile : tiles) {
            EXPECT_TRUE(tile->isVisibleTo(topRoute()));
            // The tile's rectangle in the coordinates of the route. It must lie wholly inside the
            // route, so a tile cut off at an edge fails even though Qt calls it visible.
            const QRect onRoute(tile->mapTo(topRoute(), QPoint(0, 0)), tile->size());
            EXPECT_GE(onRoute.height(), 24);
            EXPECT_TRUE(area.contains(onRoute)) << onRoute.x() << "," << onRoute.y() << " " << onRoute.width() << "x"
                                                << onRoute.height();
        }
        // The last tile this time, so that the far end of the list is shown to take a click.
        QTest::mouseClick(tiles.last(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([this] { return topRoute() == nullptr; }));
        closeAll();
    }
}

TEST_F(ImportPagesTest, ThePagesLookFinishedInEveryLook) {
    renderLooks(
        QStringLiteral("import_page"),
        [this] {
            ImportPage* page = openImport();
            page->presenter()._chooseFile(_path);
            // A platform made by hand, so these pictures do not wait for the server's list.
            ImportPlatform platform;
            platform.id = 66;
            platform.name = QStringLiteral("Alipay");
            page->presenter().choosePlatform(platform);
            flush();
        },
        [this] { closeAll(); });
    // The counts add up, 100 + 15 + 5 = 120, and are set apart from the bill list, which holds six
    // bills and is enough to fill the picture.
    ImportPack pack;
    pack.id = 1;
    pack.count = 120;
    pack.spend_count = 100;
    pack.income_count = 15;
    pack.transfer_count = 5;
    pack.new_accounts = {QStringLiteral("钱包"), QStringLiteral("招商银行")};
    pack.new_spend_cates = {QStringLiteral("宠物"), QStringLiteral("宠物/猫粮")};
    for (int i = 0; i < 6; ++i) {
        ImportBill bill;
        bill.id = i + 1;
        bill.userid = QStringLiteral("u1");
        // The third and the sixth bill, i = 2 and i = 5, are of type 1 with the salary category.
        // The other four are of type 0 with the lunch category.
        bill.type = i % 3 == 2 ? 1 : 0;
        bill.money = 12.5 * (i + 1);
        bill.time = QDateTime(QDate(2025, 6, 1 + i), QTime(9, 30)).toSecsSinceEpoch();
        bill.catename = i % 3 == 2 ? QStringLiteral("工资") : QStringLiteral("午餐");
        bill.remark = QStringLiteral("note %1").arg(i + 1);
        pack.billlist.append(bill);
    }
    renderLooks(
        QStringLiteral("import_preview"), [this, pack] { gotoPage(window.get(), new ImportPreviewPage(pack)); flush(); },
        [this] { closeAll(); });
    // The done sheet with its two pictures drawn by the resource host.
    ASSERT_TRUE(ServerHostConfig::updateResHost(_server->baseUrl()));
    renderLooks(
        QStringLiteral("import_success"),
        [this] {
            openSheet(window.get(), [](QWidget* route) -> QWidget* { return new ImportSuccessSheet(route); });
            flush();
            // Fails the look if a picture is missing, so no screenshot of empty tiles passes. A
            // fatal failure here leaves the lambda, not the test.
            ASSERT_TRUE(picturesShown());
            flush();
        },
        [this] { closeAll(); });
    ServerHostConfig::resetForTests();
    // The history with one kept pack.
    ImportPresenterImpl importing;
    importing.initState();
    importing._chooseFile(_path);
    ImportPlatform own;
    own.id = 1;
    importing.choosePlatform(own);
    // Runs the upload without a page and blocks until the coroutine is done. Its pack then goes to
    // a preview presenter, whose confirmation gives the history its one line.
    const ImportPresenterImpl::StartResult started = QCoro::waitFor(importing._uploadFile());
    ASSERT_TRUE(started.pack.has_value());
    ImportPreviewPresenterImpl keeping(started.pack);
    ASSERT_EQ(QCoro::waitFor(keeping.confirmResult(true)), ImportPreviewPresenterImpl::ConfirmOutcome::confirmed);
    renderLooks(
        QStringLiteral("import_list"),
        [this] {
            auto* list = new ImportList;
            gotoPage(window.get(), list);
            ASSERT_TRUE(waitFor([list] { return list->listView()->model()->rowCount() == 1; }));
            // The refresh indicator must be at rest, or the picture would depend on the moment it
            // was taken.
            ASSERT_TRUE(waitFor([list] { return !list->refreshIndicator()->isRefreshing(); }));
            flush();
        },
        [this] { closeAll(); });
}

}  // namespace

namespace {

TEST(FileDialogFolderTest, TheOpenDialogStartsInAFolderThatExists) {
    // A home without the standard folders: the dialog starts at home, not
    // in a folder that is not there (whose name the dialog would take as
    // the file's).
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // HOME and the config folder are changed for the whole process, so the old values are kept and
    // put back at the end.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    // Qt reads the names of the user's folders from a file in the config folder on Linux. Without
    // this line the real user's settings could decide the result.
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    const FileTypeGroup sheets{QStringLiteral("Excel/CSV"), {QStringLiteral("csv"), QStringLiteral("xlsx")}};
    const FileTypeGroup pictures{QStringLiteral("images"), {QStringLiteral("jpg"), QStringLiteral("png")}};
    EXPECT_EQ(QtFileSelector::openFolder(sheets), home.path());
    EXPECT_EQ(QtFileSelector::openFolder(pictures), home.path());
    // A saved file goes to the documents when they are there, a picture to
    // the pictures folder, which its first save makes.
    EXPECT_EQ(QtFileSelector::saveFolder(QStringLiteral("bills.csv")), home.path());
    // Unlike the documents above, the pictures folder did not exist and is made by the call
    // itself.
    EXPECT_EQ(QtFileSelector::saveFolder(QStringLiteral("card.png")), home.filePath(QStringLiteral("Pictures")));
    EXPECT_TRUE(QDir(home.filePath(QStringLiteral("Pictures"))).exists());
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    EXPECT_EQ(QtFileSelector::saveFolder(QStringLiteral("bills.csv")), home.filePath(QStringLiteral("Documents")));
    ASSERT_TRUE(QDir(home.filePath(QStringLiteral("Pictures"))).removeRecursively());
    // With the folders there: files to import from the downloads, pictures
    // from the pictures.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Downloads")));
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Pictures")));
    EXPECT_EQ(QtFileSelector::openFolder(sheets), home.filePath(QStringLiteral("Downloads")));
    EXPECT_EQ(QtFileSelector::openFolder(pictures), home.filePath(QStringLiteral("Pictures")));
    qputenv("HOME", oldHome);
    // qgetenv gives an empty array for a variable that was not set, so an empty value is restored
    // by unsetting it.
    if (oldConfig.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", oldConfig);
}

TEST(FileDialogFolderTest, TheDialogFitsOverTheWindow) {
    // The wanted size is cut to the window and then centred in it. In the first case the width 560
    // becomes 420, x stays 100, and y is 50 + (800 - 420) / 2 = 240. In the second, x is (1280 -
    // 560) / 2 = 360 and y is 190. In the third both sides are cut and the dialog covers the
    // window.
    const struct {
        QSize wanted;
        QRect window;
        QRect placed;
    } cases[] = {
        {QSize(560, 420), QRect(100, 50, 420, 800), QRect(100, 240, 420, 420)},
        {QSize(560, 420), QRect(0, 0, 1280, 800), QRect(360, 190, 560, 420)},
        {QSize(900, 700), QRect(10, 10, 800, 600), QRect(10, 10, 800, 600)},
    };
    for (const auto& c : cases) EXPECT_EQ(QtFileSelector::placeOver(c.wanted, c.window), c.placed) << c.window.width();
}

}  // namespace
