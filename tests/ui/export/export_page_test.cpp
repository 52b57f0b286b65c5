// The export page in a window on a real database: the rows and the export
// by keyboard, the result row and "View", the bill-type and date sheets,
// the logged-out rows, and the pictures in the four looks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "account/account_manager.h"
#include "asset/asset_list_presenter_impl.h"
#include "bean/category.h"
#include "bean/user.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "core/platform/url_launcher.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "support/asset_fixtures.h"
#include "support/recording_toasts.h"
#include "support/test_home.h"
#include "ui/asset/submit/choose_asset_sheet_widget.h"
#include "ui/base/app_pages.h"
#include "ui/common/file_selector.h"
#include "ui/export/export_bill_type_sheet.h"
#include "ui/export/export_page.h"
#include "ui/search/date_filter_panel.h"
#include "ui/widget/option_item.h"
#include "ui/widget/picker_fixture.h"
#include "ui/widget/process_button.h"
#include "ui/widget/sheet_title_widget.h"

namespace {

// The user, the category, the bills and the accounts share this id; rows under another id would
// not belong to the logged-in user.
const QString kExportPageUser = QStringLiteral("x1");

// Takes the place of the system's save dialog, which a test could not operate. It records each
// suggested name and hands back `answer` at once; left empty, it returns no path.
class ExportSaveSelector final : public FileSelector {
public:
    std::optional<QString> answer;
    QStringList offered;
    FilePick openFiles(QWidget*, const FileTypeGroup&) override { return {}; }
    std::optional<QString> saveFile(QWidget*, const QString& suggestedName) override {
        offered.append(suggestedName);
        return answer;
    }
};

// Logs a user in on a fresh database with one category and three bills, and replaces toasts, file
// dialogs and the link opener with recorders. Tests open the page through the app's own entry
// point, press keys on its rows, and read the outcome from the page, its presenter, the recorders
// and the written file.
class ExportPageTest : public PickerFixture {
protected:
    void SetUp() override {
        PickerFixture::SetUp();
        // The host variable points at this machine and is set before the managers start again, so
        // that requests do not go to a real server.
        qputenv("ZELTO_API_HOST", "http://127.0.0.1:9");
        resetAll();
        KV::init();
        User user;
        user.id = kExportPageUser;
        user.name = QStringLiteral("Xia");
        user.time = 1600000000;
        // The login precedes the book manager's start, so that it finds an account in place.
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("token")));
        BookManager::instance().init();
        // These installs hold pointers to members of the fixture, so TearDown must take them out
        // before the fixture is destroyed.
        ToastSink::install(&toasts);
        FileSelector::install(&selector);
        UrlLauncher::install(&launcher);
        selector.answer = home.file(QStringLiteral("bills.csv"));
        Category food(QStringLiteral("Food"), 0);
        // The bills below refer to this id, which is how "Food" gets into the exported rows.
        food.id = 50;
        food.userid = kExportPageUser;
        food.level = 1;
        food.parentId = -1;
        CategoryDao().saveAll({std::make_shared<Category>(food)});
        BillDao::List bills;
        // Bills 1 to 3 fall at noon on 1, 2 and 3 May 2025 with amounts 10.5, 21 and 31.5; the
        // third is the income. The comma in the remark makes the export quote that field.
        for (int i = 1; i <= 3; ++i) {
            auto b = std::make_shared<Bill>();
            b->id = i;
            b->userid = kExportPageUser;
            b->type = i == 3 ? Bill::kTypeIncome : Bill::kTypeSpend;
            b->money = 10.5 * i;
            b->cateid = 50;
            b->remark = QStringLiteral("lunch, %1").arg(i);
            b->status = Bill::kStatusSynced;
            b->time = QDateTime(QDate(2025, 5, i), QTime(12, 0)).toSecsSinceEpoch();
            bills.append(b);
        }
        BillDao().saveAll(bills);
    }
    // Sheets close first, then pages, while the recorders are still installed, so that late calls
    // from closing widgets reach them. The reset of the managers and the store comes after the
    // base has finished. The second loop also stops when a page refuses to be popped.
    void TearDown() override {
        while (topRoute()) topRoute()->close();
        while (nav()->pageCount() > 0 && nav()->pop()) {}
        flush();
        UrlLauncher::install(nullptr);
        FileSelector::install(nullptr);
        ToastSink::install(nullptr);
        PickerFixture::TearDown();
        resetAll();
        qunsetenv("ZELTO_API_HOST");
    }
    // Runs before and after each test, so neither an earlier test nor this one leaves state
    // behind. The managers are reset while the database and the store are still there; the store
    // goes last.
    static void resetAll() {
        AccountManager::resetForTests();
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        EventBus::resetForTests();
        DBProvider::db().close();
        KV::resetForTests();
    }
    ExportPage* openPage() {
        app_pages::openExport(window.get());
        flush();
        auto* page = qobject_cast<ExportPage*>(nav()->currentPage());
        // ASSERT_NE cannot be used in a function that returns a value, so this only records the
        // failure and callers assert on the pointer themselves.
        EXPECT_NE(page, nullptr);
        return page;
    }
    static QString valueOf(ListTileWithLongTrailing* row) { return row->trailingLabel()->text(); }
    // Key events go straight to the widget, but it gets the focus first, as it would have for a
    // real user.
    static void press(QWidget* widget, Qt::Key key) {
        widget->setFocus();
        QTest::keyClick(widget, key);
        flush();
    }
    // Starts the export from the button by keyboard and waits for its end.
    static bool exportByKeyboard(ExportPage* page) {
        page->startButton()->setFocus();
        EXPECT_TRUE(page->startButton()->hasFocus());
        QTest::keyClick(page->startButton(), Qt::Key_Return);
        // Returns false if the export is still running after ten seconds. The wait ends as soon as
        // `busy` is false, so it depends on the key press having set it before returning.
        return QTest::qWaitFor([page] { return !page->presenter().state().busy; }, 10000);
    }
    // Two accounts of the user, one of them hidden.
    static void localAssets() { fixtures::saveWalletAndHiddenSavings(kExportPageUser); }
    // A closed sheet can remain in the widget tree until it is deleted, so hidden ones are skipped
    // and null means that none is on screen.
    template <typename T>
    T* shown() const {
        for (T* w : window->findChildren<T*>())
            if (w->isVisible()) return w;
        return nullptr;
    }

    // Declared first and therefore destroyed last among these members; the path in
    // `selector.answer` lies in it.
    TestHome home;
    RecordingToastSink toasts;
    ExportSaveSelector selector;
    FakeUrlLauncher launcher;
};

TEST_F(ExportPageTest, TheOptionsAndTheExportByKeyboard) {
    ExportPage* page = openPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(valueOf(page->sortRow()), QStringLiteral("Sort by time (Desc)"));
    EXPECT_EQ(valueOf(page->bookRow()), S::current().book_default_name());
    EXPECT_EQ(valueOf(page->dateRow()), QStringLiteral("All"));
    EXPECT_EQ(valueOf(page->typeRow()), QStringLiteral("All"));
    EXPECT_EQ(valueOf(page->assetRow()), QStringLiteral("All"));
    EXPECT_TRUE(page->startButton()->isVisible());
    EXPECT_FALSE(page->resultRow()->isVisible());

    // Tab walks the rows in order; Enter on the sort row flips it.
    page->guideRow()->setFocus();
    for (QWidget* next : std::initializer_list<QWidget*>{page->sortRow(), page->bookRow(), page->dateRow(),
                                                         page->typeRow(), page->assetRow(), page->startButton()}) {
        // Tab goes to whichever widget has the focus now, so one wrong stop also shifts the stops
        // after it; the object name in the message tells where it began.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    press(page->sortRow(), Qt::Key_Return);
    EXPECT_EQ(valueOf(page->sortRow()), QStringLiteral("Sort by time"));
    // Back to descending, which the order of the file's lines below depends on.
    press(page->sortRow(), Qt::Key_Return);

    // Enter on the start button: the dialog offers the name, the file is
    // written, the result row replaces the button.
    ASSERT_TRUE(exportByKeyboard(page));
    // The name is made of the prefix, the book's name and the current time. The fixed text holds
    // only while the fixture's clock stands at 2025-06-15 10:00:00.
    EXPECT_EQ(selector.offered, QStringList{QStringLiteral("Zelto_") + S::current().book_default_name() +
                                            QStringLiteral("_2025-06-15_100000.csv")});
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Export Completed!")});
    // The wait above ends with the presenter's state, so pending events are handled before the
    // widgets are checked.
    flush();
    EXPECT_FALSE(page->startButton()->isVisible());
    EXPECT_TRUE(page->resultRow()->isVisible());
    EXPECT_EQ(page->resultTitle()->text(), QStringLiteral("Export Result(3 txns)"));
    EXPECT_EQ(page->resultPath()->text(), QStringLiteral("File Path: ") + *selector.answer);
    QFile file(*selector.answer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // One header and three bills. A line break at the end of the file would give a fifth, empty
    // piece, so this also checks that there is none.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith("zt3,2025-05-03 12:00:00,Food,,Income,31.5,CNY,,,\"lunch, 3\",,,,Xia"));

    // "View" (Enter), the row itself, and the tutorial link.
    press(page->viewButton(), Qt::Key_Return);
    press(page->resultRow(), Qt::Key_Return);
    // The button and the row open the same file, hence the same address twice.
    EXPECT_EQ(launcher.launched, (QList<QUrl>{QUrl::fromLocalFile(*selector.answer), QUrl::fromLocalFile(*selector.answer)}));
    press(page->garbledLink(), Qt::Key_Return);
    // Must hold before last() is called below, which is not allowed on an empty list.
    ASSERT_EQ(launcher.launched.size(), 3);
    EXPECT_TRUE(launcher.launched.last().toString().endsWith(QStringLiteral("/export_guide_ios.html")));

    // An option change brings the button back; Escape closes the page.
    press(page->sortRow(), Qt::Key_Return);
    // The finished file no longer matches the options, so its result row gives way to the start
    // button.
    EXPECT_TRUE(page->startButton()->isVisible());
    EXPECT_FALSE(page->resultRow()->isVisible());
    const int pages = nav()->pageCount();
    press(page, Qt::Key_Escape);
    EXPECT_EQ(nav()->pageCount(), pages - 1);
}

TEST_F(ExportPageTest, TheTypeAndDateSheets) {
    ExportPage* page = openPage();
    ASSERT_TRUE(page);
    press(page->typeRow(), Qt::Key_Return);
    ExportBillTypeSheet* sheet = shown<ExportBillTypeSheet>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->rowAt(7));
    // No filter at all stands for "All", the state a new page starts with.
    EXPECT_FALSE(sheet->choice().filter());
    // Expense and Income by keyboard, Expense again stays, then Confirm.
    press(sheet->rowAt(1), Qt::Key_Return);
    press(sheet->rowAt(2), Qt::Key_Space);
    press(sheet->rowAt(1), Qt::Key_Return);
    EXPECT_EQ(sheet->rowAt(1), QApplication::focusWidget());
    // Row 0 is "All", so a type's row is one past its number: rows 1 and 2 give types 0 and 1.
    // Pressing Expense a second time did not remove it, so the rows do not toggle.
    EXPECT_EQ(sheet->choice().filter()->types, (QList<int>{0, 1}));
    sheet->confirm();
    flush();
    EXPECT_FALSE(shown<ExportBillTypeSheet>());
    EXPECT_EQ(valueOf(page->typeRow()), QStringLiteral("Expense,Income"));
    // Opened again with that choice; All hands over at once.
    press(page->typeRow(), Qt::Key_Return);
    sheet = shown<ExportBillTypeSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->choice().isChosen(1));
    press(sheet->rowAt(0), Qt::Key_Return);
    EXPECT_FALSE(shown<ExportBillTypeSheet>());
    EXPECT_EQ(valueOf(page->typeRow()), QStringLiteral("All"));

    // The date panel in a sheet: a period closes it and becomes the range.
    press(page->dateRow(), Qt::Key_Return);
    DateFilterState* dates = shown<DateFilterState>();
    ASSERT_TRUE(dates);
    dates->tapChip(DateFilterChoice::Chip::thisYear);
    flush();
    EXPECT_FALSE(shown<DateFilterState>());
    // The window keeps the keyboard.
    EXPECT_EQ(QApplication::activeWindow(), window.get());
    // "This year" comes from the fixture's clock, hence 2025.
    EXPECT_EQ(page->presenter().state().dateFilter, DateFilter::newYearFilter(2025));
    EXPECT_EQ(valueOf(page->dateRow()), DateFilter::newYearFilter(2025).getTitle());
    // A day range shows its two days.
    DateFilter range;
    // Both ends are given at midnight, yet the last day counts in full: bill 2, at noon on 2 May,
    // is part of the export below, while bill 3 on the 3rd is not.
    range.setTimeRangeFilter(QDateTime(QDate(2025, 5, 1), QTime(0, 0)), QDateTime(QDate(2025, 5, 2), QTime(0, 0)));
    // Set on the presenter directly; the row has to follow the state without the sheet being used.
    page->presenter().setDateFilter(range);
    EXPECT_TRUE(valueOf(page->dateRow()).contains(QStringLiteral(" ~ ")));
    // Escape closes the panel without a change.
    press(page->dateRow(), Qt::Key_Return);
    dates = shown<DateFilterState>();
    ASSERT_TRUE(dates);
    // Sent to the panel, which is on top; the range set above must survive it.
    press(dates, Qt::Key_Escape);
    EXPECT_FALSE(shown<DateFilterState>());
    EXPECT_EQ(page->presenter().state().dateFilter, range);

    // The export takes the period: only the two May days' bills.
    ASSERT_TRUE(exportByKeyboard(page));
    // On a failure the recorded toasts are printed, since they may carry the export's own error
    // text.
    EXPECT_EQ(page->presenter().state().exportedCount, 2) << toasts.texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(ExportPageTest, LoggedOutTheFilterRowsAskForALogin) {
    // Done before the page opens, so the page is built without an account.
    AccountManager::instance().onLogout();
    ExportPage* page = openPage();
    ASSERT_TRUE(page);
    for (ListTileWithLongTrailing* row : {page->dateRow(), page->typeRow(), page->assetRow()}) {
        // Cleared for each row, so that each must raise its own toast and an earlier one cannot
        // stand in for it.
        toasts.texts.clear();
        press(row, Qt::Key_Return);
        EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Please log in first")}) << row->objectName().toStdString();
        EXPECT_FALSE(topRoute());
    }
}

TEST_F(ExportPageTest, PicturesInTheFourLooks) {
    // The first function brings up what is to be pictured, the second puts the window back
    // afterwards. An ASSERT inside leaves only that function, not the test.
    renderLooks(QStringLiteral("export_page"), [this] {
        ExportPage* page = openPage();
        ASSERT_TRUE(page);
        // Every row keeps room for its value.
        for (ListTileWithLongTrailing* row : {page->sortRow(), page->bookRow(), page->dateRow(), page->assetRow()})
            EXPECT_GE(row->trailingLabel()->width(), 30) << row->objectName().toStdString();
    }, [this] {
        // Pops down to the bottom page and keeps it, so each look starts from the same place.
        while (nav()->pageCount() > 1 && nav()->pop()) {}
    });
    renderLooks(QStringLiteral("export_result"), [this] {
        ExportPage* page = openPage();
        ASSERT_TRUE(page);
        // Runs in each look, as the result row exists only after an export on that page.
        ASSERT_TRUE(exportByKeyboard(page));
        flush();
        EXPECT_TRUE(page->resultRow()->isVisible());
        // A long file path must not push the row past the page's right edge.
        EXPECT_LE(page->resultRow()->geometry().right(), page->width());
    }, [this] {
        while (nav()->pageCount() > 1 && nav()->pop()) {}
    });
    renderLooks(QStringLiteral("export_dates"), [this] {
        ExportPage* page = openPage();
        ASSERT_TRUE(page);
        press(page->dateRow(), Qt::Key_Return);
        ASSERT_TRUE(shown<DateFilterState>());
        // Gives the sheet time to finish opening, so the picture does not catch it halfway.
        QTest::qWait(400);
    }, [this] {
        while (topRoute()) topRoute()->close();
        while (nav()->pageCount() > 1 && nav()->pop()) {}
    });
    renderLooks(QStringLiteral("export_types"), [this] {
        ExportPage* page = openPage();
        ASSERT_TRUE(page);
        press(page->typeRow(), Qt::Key_Return);
        ExportBillTypeSheet* sheet = shown<ExportBillTypeSheet>();
        ASSERT_TRUE(sheet);
        press(sheet->rowAt(1), Qt::Key_Return);
        QTest::qWait(400);  // the bottom sheet's slide
    }, [this] {
        while (topRoute()) topRoute()->close();
        while (nav()->pageCount() > 1 && nav()->pop()) {}
    });
    // The asset filter: accounts of every status, ticks, one "Confirm",
    // which takes the ticked account as the filter.
    localAssets();
    renderLooks(QStringLiteral("export_assets"), [this] {
        ExportPage* page = openPage();
        ASSERT_TRUE(page);
        // The stored list is fresh: no server load, whose failure would toast.
        functions::recordExpire(QLatin1String(AssetListState::kRefreshKey));
        press(page->assetRow(), Qt::Key_Return);
        auto* sheet = shown<ChooseAssetSheetWidget>();
        ASSERT_TRUE(sheet);
        // The accounts load in the background, and tapping an item before they arrive would find
        // nothing to tick.
        ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->loading(); }, 5000));
        // Both accounts are listed, the hidden one included.
        ASSERT_EQ(sheet->items().size(), 2);
        sheet->tapItem(1);
        QTest::qWait(400);
    }, [this] {
        // Confirming belongs to the clean-up step because the picture has to show the sheet with
        // its tick; the resulting filter can be checked only afterwards.
        ListSheetActionButton* confirm = nullptr;
        if (auto* sheet = shown<ChooseAssetSheetWidget>())
            for (auto* button : sheet->findChildren<ListSheetActionButton*>())
                if (button->textLabel() && button->textLabel()->text() == QStringLiteral("Confirm")) confirm = button;
        ASSERT_TRUE(confirm);
        QTest::mouseClick(confirm, Qt::LeftButton);
        flush();
        EXPECT_FALSE(shown<ChooseAssetSheetWidget>());
        auto* page = qobject_cast<ExportPage*>(nav()->currentPage());
        // The page is tested first, so a failed cast stops here instead of being dereferenced.
        ASSERT_TRUE(page && page->presenter().state().assetsFilter);
        ASSERT_EQ(page->presenter().state().assetsFilter->assets.size(), 1);
        // Account 12 is the second item of the list, the one ticked by tapItem(1) before the
        // picture.
        EXPECT_EQ(page->presenter().state().assetsFilter->assets.first().assetId, 12);
        while (topRoute()) topRoute()->close();
        while (nav()->pageCount() > 1 && nav()->pop()) {}
    });
}

}  // namespace
