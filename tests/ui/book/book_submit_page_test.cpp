// The book editor with its type, cover and day sheets in a window, against
// zelto-server: a book made by keyboard, the display mode rows, an own
// cover cropped and uploaded, and their pictures in the four looks.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "bean/book.h"
#include "core/config/api_configs.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "imageupload/network_image_cache.h"
#include "support/recording_toasts.h"
#include "ui/book/submit/book_submit_page.h"
#include "ui/book/type/choose_book_cover_sheet.h"
#include "ui/book/type/choose_book_type_sheet.h"
#include "ui/common/file_selector.h"
#include "ui/common/imagepanel/image_location_sheet.h"
#include "ui/home/main_header_widget.h"
#include "ui/widget/choose_date_sheet.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/image_crop_page.h"
#include "ui/widget/image_crop_view.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/server_picker_fixture.h"
#include "ui/widget/sheet_title_widget.h"

namespace {

// Answers a file dialog without opening one. openFiles() returns whatever the test has put into
// pick, and saveFile() returns no path, as if nothing had been chosen.
class BookSubmitPickSelector final : public FileSelector {
public:
    FilePick pick;
    FilePick openFiles(QWidget*, const FileTypeGroup&) override { return pick; }
    std::optional<QString> saveFile(QWidget*, const QString&) override { return std::nullopt; }
};

// Runs the editor against the test server, with its toasts recorded and its file dialogs answered
// by a prepared pick. openEditor() brings the page up, waitSheet() waits for a sheet that loads
// its content, and submitted() reads back what the server received, so a test can follow a value
// from a click to the request.
class BookSubmitPageTest : public ServerPickerFixture {
protected:
    void SetUp() override {
        ServerPickerFixture::SetUp();
        if (HasFatalFailure()) return;
        // Points the storage host at the test server, so an uploaded cover goes there. The
        // variable belongs to the whole process, so TearDown has to remove it or later tests would
        // inherit it.
        qputenv("ZELTO_STORAGE_HOST", _server->baseUrl().toUtf8());
        BookManager::instance().init();
        ToastSink::install(&toasts);
        FileSelector::install(&selector);
    }
    void TearDown() override {
        // The selector and the toast sink are both members of this fixture, so neither may stay
        // installed after it.
        FileSelector::install(nullptr);
        ToastSink::install(nullptr);
        qunsetenv("ZELTO_STORAGE_HOST");
        ServerPickerFixture::TearDown();
    }

    template <typename T>
    T* top() const {
        for (T* w : window->findChildren<T*>())
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Without a book the editor makes a new one; with a book it edits that one. The page may come
    // back null, so callers assert it.
    BookSubmitPage* openEditor(const std::optional<Book>& book = std::nullopt) {
        BookSubmitPage::show(window.get(), book);
        flush();
        BookSubmitPage* page = top<BookSubmitPage>();
        EXPECT_TRUE(page);
        return page;
    }
    // Waits for a sheet that is visible and no longer loading. The lookup is repeated on each try
    // because the sheet may not be up at first. If the wait runs out, the result is null or a
    // sheet that is still loading, and a failed load also counts as finished.
    template <typename Sheet>
    Sheet* waitSheet() {
        Sheet* sheet = nullptr;
        waitFor([&] {
            sheet = top<Sheet>();
            return sheet && !sheet->loading();
        });
        flush();
        return sheet;
    }
    // Returns the JSON text from the form field "v" of the latest submit request, or an empty
    // string when fewer than count requests came in. Tests compare it as text, so the order of the
    // keys matters too.
    static QString submitted(int count = 1) {
        const QList<Json> sent = requestsTo("book/submit", count);
        return sent.size() < count ? QString() : QString::fromStdString(sent.last()["form"].value("v", std::string()));
    }

    RecordingToastSink toasts;
    BookSubmitPickSelector selector;
};

TEST_F(BookSubmitPageTest, ABookIsMadeWithATypeAndTheBlankCoverByKeyboard) {
    BookSubmitPage* page = openEditor();
    ASSERT_TRUE(page);
    // On this window size the editor comes up as a route; on a narrow one it is a page and
    // topRoute() is null.
    EXPECT_TRUE(topRoute()) << "a dialog on a desktop-wide window";
    EXPECT_EQ(page->previewCover(), Book::DEFAULT_COVER());
    EXPECT_EQ(page->typeValue()->text(), "Please select");

    QTest::mouseClick(page->typeRow(), Qt::LeftButton);
    auto* types = waitSheet<ChooseBookTypeSheet>();
    ASSERT_TRUE(types);
    ASSERT_EQ(types->items().size(), 4);
    const QList<ZTTapSurface*> rows = types->findChildren<ZTTapSurface*>(QStringLiteral("BookTypeRow"));
    ASSERT_EQ(rows.size(), 4);
    // The fourth of four rows, which shows as "Family" and reaches the server as "type":4 below.
    QTest::mouseClick(rows[3], Qt::LeftButton);
    flush();
    EXPECT_FALSE(top<ChooseBookTypeSheet>());
    EXPECT_EQ(page->typeValue()->text(), "Family");

    QTest::mouseClick(page->coverRow(), Qt::LeftButton);
    auto* covers = waitSheet<ChooseBookCoverSheet>();
    ASSERT_TRUE(covers);
    // The eight covers from the server come after two fixed cells: row 0 for an upload and row 1
    // for the blank cover.
    ASSERT_EQ(covers->gridModel()->rowCount(), 8 + 2);
    QListView* grid = covers->gridView();
    grid->setFocus();
    // Starting on the upload cell, Right moves to the blank cover in row 1, and Enter takes it.
    // The cover's value is then "-".
    grid->setCurrentIndex(covers->gridModel()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Return);
    flush();
    EXPECT_FALSE(top<ChooseBookCoverSheet>());
    EXPECT_EQ(page->previewCover(), "-");

    // The spaces around the name are there on purpose: the request below carries the name without
    // them.
    QTest::keyClicks(page->nameField(), QStringLiteral("  Family ledger "));
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    // The display mode was not touched, so the range goes out as null and not as a monthly range
    // with a day.
    EXPECT_EQ(submitted(), R"({"name":"Family ledger","cover":"-","type":4,"range":null})");
    ASSERT_TRUE(waitFor([this] { return !top<BookSubmitPage>(); }));
    const QList<BookDao::Ptr> stored = BookDao().listAll();
    // The saved book is also in the local store when the page has closed, and it is the only one
    // there.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0]->name, "Family ledger");
}

TEST_F(BookSubmitPageTest, TheCoverGridHasTwoColumnsAtEveryOpeningAndWidth) {
    BookSubmitPage* page = openEditor();
    ASSERT_TRUE(page);
    // The second opening lays the grid out from the local copy at once,
    // while the sheet still takes its place.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        page->_startChooseCover();
        auto* covers = waitSheet<ChooseBookCoverSheet>();
        ASSERT_TRUE(covers);
        ASSERT_EQ(covers->gridModel()->rowCount(), 8 + 2);
        QListView* grid = covers->gridView();
        // The width shrinks and then grows back, so the layout is checked after a change in each
        // direction and not just at the first size.
        for (const QSize size : {QSize(1200, 700), QSize(420, 800), QSize(1200, 700)}) {
            SCOPED_TRACE(size.width());
            window->resize(size);
            flush();
            // The first three cells are enough to prove two columns: cell 1 sits beside cell 0,
            // and cell 2 starts the next line below cell 0.
            const QRect upload = grid->visualRect(covers->gridModel()->index(0, 0));
            const QRect blank = grid->visualRect(covers->gridModel()->index(1, 0));
            const QRect first = grid->visualRect(covers->gridModel()->index(2, 0));
            EXPECT_EQ(blank.top(), upload.top());
            // QRect::right() is left + width - 1, so cells that touch still pass: a cell from 0
            // with a width of 100 ends at 99 and its neighbour starts at 100.
            EXPECT_GT(blank.left(), upload.right());
            // The second column has to end inside the viewport, or the grid would be cut off at
            // the side.
            EXPECT_LE(blank.right(), grid->viewport()->width());
            EXPECT_GT(first.top(), upload.bottom());
            EXPECT_EQ(first.left(), upload.left());
        }
        // The sheet must be gone before the next round, or top() could find the old one instead of
        // the new one.
        QTest::keyClick(grid, Qt::Key_Escape);
        flush();
        ASSERT_FALSE(top<ChooseBookCoverSheet>());
    }
}

TEST_F(BookSubmitPageTest, TheModeSheetAndTheDaySheetSetTheRange) {
    // The window is narrow, so the editor opens as a full page and not as a dialog.
    openWindow(QSize(420, 800));
    BookSubmitPage* page = openEditor();
    ASSERT_TRUE(page);
    EXPECT_FALSE(topRoute()) << "a full page on a narrow window";
    EXPECT_EQ(page->modeValueLabel()->text(), "Monthly");
    EXPECT_TRUE(page->startDayRow()->isVisible());
    EXPECT_EQ(page->startDayValue()->text(), "01");

    QTest::mouseClick(page->modeRow(), Qt::LeftButton);
    flush();
    auto* modes = top<SimpleOptionListSheet>();
    ASSERT_TRUE(modes);
    const QList<SheetOptionColoredItemWidget*> options = modes->findChildren<SheetOptionColoredItemWidget*>();
    ASSERT_EQ(options.size(), 3);
    // The second option is the annual mode, which has no start day, so its row has to disappear.
    QTest::mouseClick(options[1]->surface(), Qt::LeftButton);
    flush();
    EXPECT_EQ(page->modeValueLabel()->text(), "Annual");
    EXPECT_FALSE(page->startDayRow()->isVisible());

    QTest::mouseClick(page->modeRow(), Qt::LeftButton);
    flush();
    // Back to the first option, monthly. The start day row returns, and the rest of the test needs
    // it.
    QTest::mouseClick(top<SimpleOptionListSheet>()->findChildren<SheetOptionColoredItemWidget*>()[0]->surface(),
                      Qt::LeftButton);
    flush();
    ASSERT_TRUE(page->startDayRow()->isVisible());
    QTest::mouseClick(page->startDayRow(), Qt::LeftButton);
    flush();
    auto* days = top<ChooseDateSheet>();
    ASSERT_TRUE(days);
    // The days end at 28, the last one that every month has. dayButton() gives null for 29.
    ASSERT_TRUE(days->dayButton(28));
    EXPECT_FALSE(days->dayButton(29));
    days->dayButton(1)->setFocus();
    QTest::keyClick(days->dayButton(1), Qt::Key_Right);
    // The first Right moved the focus away from day 1, so the next keys go to whichever widget
    // holds it now. The path is 1, 2, 3, and Enter takes day 3.
    QTest::keyClick(window->focusWidget(), Qt::Key_Right);
    QTest::keyClick(window->focusWidget(), Qt::Key_Return);
    flush();
    EXPECT_FALSE(top<ChooseDateSheet>());
    EXPECT_EQ(page->startDayValue()->text(), "03");

    QTest::keyClicks(page->nameField(), QStringLiteral("Salary months"));
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    // Monthly from day 3 goes out as "m3". There is no "type" key because no type was chosen,
    // unlike in the first test. The raw string is split so that the default cover can be put in
    // the middle.
    EXPECT_EQ(submitted(), R"({"name":"Salary months","cover":")" + Book::DEFAULT_COVER() + R"(","range":"m3"})");
    ASSERT_TRUE(waitFor([this] { return !top<BookSubmitPage>(); }));
}

TEST_F(BookSubmitPageTest, ABadNameKeepsTheEditorAndEscapeClosesIt) {
    openWindow(QSize(420, 800));
    // Installed after the window was opened again, so that the toast below lands in this list.
    ToastSink::install(&toasts);
    BookSubmitPage* page = openEditor();
    ASSERT_TRUE(page);
    // Typing stops at 24 characters.
    QTest::keyClicks(page->nameField(), QString(30, QLatin1Char('x')));
    EXPECT_EQ(page->nameField()->text().size(), 24);
    // Three spaces are not an empty text, so this checks that the name is judged after trimming.
    page->nameField()->setText(QStringLiteral("   "));
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    flush();
    EXPECT_EQ(toasts.texts, QStringList{S::current().book_name_empty()});
    // The focus goes back to the name field, where the mistake can be put right at once.
    EXPECT_TRUE(page->nameField()->hasFocus());
    // The name is refused before anything is sent, so the server must not have seen a submit
    // request.
    EXPECT_TRUE(requestsTo("book/submit", 0).isEmpty());
    QTest::keyClick(page, Qt::Key_Escape);
    flush();
    EXPECT_FALSE(top<BookSubmitPage>());
}

TEST_F(BookSubmitPageTest, EditingShowsNoTypeRowAndWithoutCoversTheSheetShowsOnlyItsHint) {
    Book book(55, QStringLiteral("u1"));
    book.name = QStringLiteral("Workshop");
    book.cover = QStringLiteral("-");
    BookSubmitPage* page = openEditor(book);
    ASSERT_TRUE(page);
    // The type row is not merely hidden when a book is edited: the page has none, and typeRow()
    // returns null.
    EXPECT_FALSE(page->typeRow());
    EXPECT_EQ(page->nameField()->text(), "Workshop");
    EXPECT_EQ(page->previewCover(), "-");

    // The refusal is set up before the sheet opens and is used up by that one request for the
    // covers.
    ASSERT_TRUE(_server->script({{"path", "settings/headimages"}, {"ec", 500}, {"em", "Covers are away"}, {"times", 1}}));
    QTest::mouseClick(page->coverRow(), Qt::LeftButton);
    auto* covers = waitSheet<ChooseBookCoverSheet>();
    ASSERT_TRUE(covers);
    // After a failed load even the upload and blank cells are missing, so the grid is hidden and
    // the hint takes its place.
    EXPECT_EQ(covers->gridModel()->rowCount(), 0);
    EXPECT_FALSE(covers->gridView()->isVisible());
    EXPECT_TRUE(covers->emptyView()->isVisible());
    EXPECT_TRUE(toasts.texts.contains("Covers are away"));
}

// An own cover goes through the crop, the upload and the image cache; a
// cache that cannot take it fails the step with the catalog's message and
// leaves the cover as it was.
TEST_F(BookSubmitPageTest, AnOwnCoverIsCroppedUploadedAndShown) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The picture is 4:3, while a cover is about 2.5:1, so the crop has to cut something off.
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(QColor(0x65, 0x92, 0xFD));
    const QString file = dir.filePath(QStringLiteral("holiday.png"));
    ASSERT_TRUE(picture.save(file));
    // The next file dialog returns this path, in both cases below.
    selector.pick.files = {file};
    // The cache's folder is worked out from the path it would use for some address. Nothing is
    // fetched from that address.
    const QString cacheFolder =
        QFileInfo(NetworkImageCache::instance().cacheFilePath(QStringLiteral("http://h/x"))).absolutePath();

    // The case that breaks the cache comes second, so the normal one runs while the folder is
    // still untouched.
    struct Case {
        const char* name;
        bool cacheBlocked;
    } cases[] = {{"cached", false}, {"the cache refuses", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case expects no toasts and the second exactly one, so each has to start with
        // an empty list.
        toasts.texts.clear();
        if (c.cacheBlocked) {
            // A plain file where the cache's folder belongs.
            ASSERT_TRUE(QDir(cacheFolder).removeRecursively());
            // While a file has the folder's name, the folder can't be created again, so the cache
            // has nowhere to write. The list of steps up to the crop is the same in both cases;
            // only the end differs.
            QFile blocker(cacheFolder);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        BookSubmitPage* page = openEditor();
        ASSERT_TRUE(page);
        // Kept for the failing case, where the cover has to be the same as it was before the
        // upload.
        const std::optional<QString> before = page->previewCover();
        QTest::mouseClick(page->coverRow(), Qt::LeftButton);
        auto* covers = waitSheet<ChooseBookCoverSheet>();
        ASSERT_TRUE(covers);
        // Activates the upload cell, which leads to a sheet of tips first. Confirming that sheet
        // asks the prepared selector for the file.
        covers->activate(BookCoverGridModel::kUploadRow);
        flush();
        auto* tips = top<UploadImageTipsSheet>();
        ASSERT_TRUE(tips);
        tips->confirmButton()->click();
        flush();
        EXPECT_FALSE(top<ChooseBookCoverSheet>());
        ImageCropPage* crop = nullptr;
        // The picture is read after the page appears, so both the page and its image are awaited
        // before the frame is measured.
        ASSERT_TRUE(waitFor([&] {
            crop = top<ImageCropPage>();
            return crop && crop->isLoaded();
        }));
        flush();
        const QRectF frame = crop->cropView()->frameRect();
        // 1080 / 435 is about 2.483. The tolerance of 0.02 leaves room for a frame that is rounded
        // to whole pixels.
        EXPECT_NEAR(frame.width() / frame.height(), 1080.0 / 435.0, 0.02);
        crop->saveButton()->click();
        if (c.cacheBlocked) {
            // In this case the toast is the sign that the step has ended, so the cover is compared
            // only after it.
            ASSERT_TRUE(waitFor([&] { return !toasts.texts.isEmpty(); }));
            EXPECT_EQ(toasts.texts, QStringList{S::current().common_error_failed()});
            EXPECT_EQ(page->previewCover(), before);
            // Takes the blocking file away and puts the folder back, so later tests find a cache
            // that can write.
            QFile::remove(cacheFolder);
            ASSERT_TRUE(QDir().mkpath(cacheFolder));
        } else {
            // The cover changes only when the upload and the caching are done, so the new address
            // is what the test waits for.
            ASSERT_TRUE(waitFor([&] { return page->previewCover()->startsWith(ApiConfigs::getCoverImageHost()); }));
            EXPECT_TRUE(page->previewCover()->endsWith(QLatin1String("!headimages")));
            EXPECT_TRUE(toasts.texts.isEmpty()) << toasts.texts.join(QLatin1Char('|')).toStdString();
        }
        while (topRoute()) topRoute()->close();
        // Each case opens its own editor. The old one has to be gone, or top() might return it in
        // the next round.
        while (nav()->pageCount() > 0 && nav()->pop()) {}
        flush();
    }
}

TEST_F(BookSubmitPageTest, ScreenshotsOfTheEditorAndItsSheets) {
    const auto closeAll = [this] {
        while (topRoute()) topRoute()->close();
        while (nav()->pageCount() > 0 && nav()->pop()) {}
        flush();
    };
    // Each picture starts with a new editor, and the sheet pictures open their sheet on top of it.
    const auto editor = [this] {
        BookSubmitPage::show(window.get(), std::nullopt);
        flush();
    };
    renderLooks(QStringLiteral("book_submit"), editor, closeAll);
    renderLooks(QStringLiteral("book_type_sheet"), [&] {
        editor();
        top<BookSubmitPage>()->_chooseType();
        // Waits until the types have loaded, so the picture shows the rows and not the loading
        // state.
        waitSheet<ChooseBookTypeSheet>();
    }, closeAll);
    renderLooks(QStringLiteral("book_cover_sheet"), [&] {
        editor();
        top<BookSubmitPage>()->_startChooseCover();
        waitSheet<ChooseBookCoverSheet>();
    }, closeAll);
    renderLooks(QStringLiteral("book_day_sheet"), [&] {
        editor();
        top<BookSubmitPage>()->_chooseStartDate();
        flush();
    }, closeAll);
}

}  // namespace
