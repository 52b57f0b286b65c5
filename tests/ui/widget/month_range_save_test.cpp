// The display mode changed in the month dialog is saved in the current book
// (the local row and "book/config" on zelto-server) once a period is chosen.
#include <QPushButton>

#include "bean/bill.h"
#include "core/functions/toast_sink.h"
#include "home/range_bill_list_presenter_impl.h"
#include "core/network/abs_request.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "support/qt_printers.h"
#include "ui/widget/choose_month_sheet.h"
#include "ui/widget/month_picker_range_layout.h"
#include "ui/widget/option_item.h"
#include "ui/widget/server_picker_fixture.h"
#include "ui/widget/zt_month_picker.h"
#include "ui/widget/zt_year_month_picker.h"
#include "ui/widget/zt_year_picker.h"

namespace {

// These tests work on book 42 of user u1. They choose a display mode in the real dialog, then
// compare the database row, the book held by BookManager and the requests sent to the server.
class MonthRangeSaveTest : public ServerPickerFixture {
protected:
    void TearDown() override {
        // The opener is set through a static call and would outlast the test, while the lambda one
        // test installs writes to a local variable of that test.
        MonthPickerRangeLayout::setBookEditorOpener({});
        ServerPickerFixture::TearDown();
    }

    // Makes book 42 current with the given range; without a range the config stays unset. The row
    // is written first, so the database and BookManager agree before the dialog opens.
    void useBook(const std::optional<QString>& range) {
        Book book(42, QStringLiteral("u1"));
        book.name = QStringLiteral("Trip");
        if (range) book.config = BookConfig(range);
        BookDao().insertOrReplace(book);
        // A test may call this twice. The second time the book is already current, so its new
        // config is handed over by an update and not by a switch.
        if (BookManager::instance().getCurrentBookId() == book.bookId) {
            ASSERT_TRUE(BookManager::instance().updateCurrentBook(book));
        }
        else ASSERT_TRUE(BookManager::instance().switchBook(book, false));
    }

    // Opens the dialog with its last argument true, as the tests that use the display-mode rows
    // need. The callback writes through the pointer, so chosen must outlive the dialog. Gives null
    // when no route is open.
    ZTYearMonthPicker* open(const DateFilter& filter, std::optional<DateFilter>* chosen) {
        showMonthPicker(window.get(), filter, [chosen](const DateFilter& f) { *chosen = f; }, std::nullopt, true);
        flush();
        return topRoute() ? topRoute()->findChild<ZTYearMonthPicker*>() : nullptr;
    }

    static QList<Json> configRequests(int count) { return requestsTo("book/config", count); }

    // Reads the row afresh from the database, so it sees what was saved and not what BookManager
    // holds. A missing row, config or range all give an empty optional.
    static std::optional<QString> storedRange() {
        const BookDao::Ptr row = BookDao().findByUserAndId(42, QStringLiteral("u1"));
        return row && row->config ? row->config->range : std::nullopt;
    }

};

TEST_F(MonthRangeSaveTest, AnnualToAllTimeIsSavedOnTheChoice) {
    useBook(QStringLiteral("y"));
    std::optional<DateFilter> chosen;
    ZTYearMonthPicker* dialog = open(DateFilter::newYearFilter(2025), &chosen);
    ASSERT_NE(dialog, nullptr);
    MonthPickerRangeLayout* rows = dialog->rangeLayout();
    ASSERT_NE(rows, nullptr);
    // isVisibleTo asks whether the row would show if its parent did, so the answer does not depend
    // on the window. The start day has meaning only for months, hence the hidden row in Annual.
    EXPECT_TRUE(rows->modeRow()->isVisibleTo(rows));
    EXPECT_FALSE(rows->monthStartRow()->isVisibleTo(rows));
    // One tap goes from y to all. It changes the dialog's own config and its mode, and the book is
    // left alone until a period is chosen.
    rows->modeRow()->tap();
    EXPECT_EQ(dialog->mode(), ZTYearMonthPicker::Mode::all);
    // Nothing is saved before a period is chosen.
    EXPECT_EQ(storedRange(), QStringLiteral("y"));
    dialog->allTimeButton()->click();
    flush();
    EXPECT_EQ(topRoute(), nullptr);
    EXPECT_EQ(chosen, DateFilter());
    // The choice must reach three places: the database row, the current book in memory and the
    // server.
    EXPECT_EQ(storedRange(), QStringLiteral("all"));
    EXPECT_EQ(BookManager::instance().currentBook()->config->range, QStringLiteral("all"));
    const QList<Json> sent = configRequests(1);
    ASSERT_EQ(sent.size(), 1);
    // The empty default turns a missing field into a plain mismatch instead of an exception.
    EXPECT_EQ(sent[0]["form"].value("did", std::string()), "42");
    EXPECT_EQ(sent[0]["form"].value("uid", std::string()), "u1");
    // The field v holds JSON as text, so it is parsed before the comparison. The default "null"
    // still parses and then fails to match. Comparing the whole object also shows that range is
    // the only key sent.
    EXPECT_EQ(Json::parse(sent[0]["form"].value("v", std::string("null"))), Json({{"range", "all"}}));
}

TEST_F(MonthRangeSaveTest, AFullCycleSavesNothingAndACustomStartIsDropped) {
    useBook(QStringLiteral("y"));
    std::optional<DateFilter> chosen;
    ZTYearMonthPicker* dialog = open(DateFilter::newYearFilter(2025), &chosen);
    ASSERT_NE(dialog, nullptr);
    // Three taps go from y to all, to monthly and back to y. The config then equals the saved one,
    // so the choice of 2024 has nothing to save.
    for (int i = 0; i < 3; ++i) dialog->rangeLayout()->modeRow()->tap();
    EXPECT_EQ(dialog->mode(), ZTYearMonthPicker::Mode::year);
    dialog->yearPicker()->tapYear(2024);
    flush();
    EXPECT_EQ(chosen, DateFilter::newYearFilter(2024));
    EXPECT_EQ(storedRange(), QStringLiteral("y"));

    // Months starting on the 15th: the start row shows 15; Annual drops it.
    useBook(QStringLiteral("m15"));
    dialog = open(DateFilter::create(2025, 6), &chosen);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->rangeLayout()->monthStartRow()->isVisibleTo(dialog->rangeLayout()));
    // The row holds several labels, and the value is the last of them.
    EXPECT_EQ(dialog->rangeLayout()->monthStartRow()->findChildren<QLabel*>().last()->text(), QStringLiteral("15"));
    dialog->rangeLayout()->modeRow()->tap();
    EXPECT_EQ(dialog->mode(), ZTYearMonthPicker::Mode::year);
    dialog->yearPicker()->tapYear(2025);
    flush();
    EXPECT_EQ(storedRange(), QStringLiteral("y"));
    EXPECT_EQ(BookManager::instance().currentBook()->config->monthStartDay, 1);
    // Only this second choice reached the server.
    const QList<Json> sent = configRequests(1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(Json::parse(sent[0]["form"].value("v", std::string("null"))), Json({{"range", "y"}}));
}

TEST_F(MonthRangeSaveTest, MonthlyOpensOnTheCurrentYearAndTheStartRowOpensTheEditor) {
    useBook(QStringLiteral("all"));
    std::optional<DateFilter> chosen;
    ZTYearMonthPicker* dialog = open(DateFilter(), &chosen);
    ASSERT_NE(dialog, nullptr);
    dialog->rangeLayout()->modeRow()->tap();
    EXPECT_EQ(dialog->mode(), ZTYearMonthPicker::Mode::month);
    // The default filter has no year to keep, so Monthly takes the clock's year and leaves the
    // month open: create(2025) names none.
    EXPECT_EQ(dialog->curDateFilter(), DateFilter::create(2025));
    ASSERT_NE(dialog->monthPicker(), nullptr);
    EXPECT_EQ(dialog->monthPicker()->highlightedYear(), 2025);
    std::optional<qint64> edited;
    // Stands in for the book editor and notes only which book it was asked to open.
    MonthPickerRangeLayout::setBookEditorOpener([&](QWidget*, const Book& book) { edited = book.bookId; });
    dialog->rangeLayout()->monthStartRow()->tap();
    flush();
    // Tapping the start row closes the dialog and passes on to the editor. No period was chosen,
    // so the callback stays silent and the tapped Monthly is dropped: the row still says all.
    EXPECT_EQ(topRoute(), nullptr);
    EXPECT_EQ(edited, 42);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(storedRange(), QStringLiteral("all"));
}

// Logged out, the local book's display mode stays on this device: choosing
// a year or all time sends no "book/config" (the server refuses it without
// a user), shows no message, and the period's bills load as a month's do;
// the dialog opened again on that period names its mode, not "Monthly".
TEST_F(MonthRangeSaveTest, LoggedOutAYearOrAllTimeIsChosenWithoutAWord) {
    ASSERT_TRUE(AccountManager::instance().onLogout());
    BookManager::instance().init();
    ASSERT_FALSE(AccountManager::instance().isLogin());
    RecordingToastSink toasts;
    ToastSink::install(&toasts);
    QStringList sent;
    // The path of each request is noted as it is sent, so the check below needs no server answer
    // and no waiting.
    AbsRequest::setSendObserver([&sent](const AbsRequest& request, std::optional<int>) { sent.append(request.getPath()); });
    qint64 id = 0;
    // Two days fall in 2024 and one in 2025, which gives the 2 and 3 bills expected below.
    for (const QDate day : {QDate(2024, 3, 2), QDate(2024, 11, 20), QDate(2025, 6, 1)}) {
        Bill bill;
        // The ids must differ, since insertOrReplace would overwrite a bill with the same id.
        bill.id = ++id;
        bill.type = Bill::kTypeSpend;
        bill.money = 10;
        bill.time = QDateTime(day, QTime(9, 0)).toSecsSinceEpoch();
        bill.bookId = Book::kDefaultBookId;
        bill.status = Bill::kStatusChanged;
        BillDao().insertOrReplace(bill);
    }
    // The taps count from Monthly: one reaches Annual, two reach All Time.
    const struct {
        int taps;
        DateFilter period;
        QString mode;
        int bills;
    } cases[] = {
        {1, DateFilter::newYearFilter(2024), S::current().book_display_mode_annual(), 2},
        {2, DateFilter(), S::current().book_display_mode_all(), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        std::optional<DateFilter> chosen;
        ZTYearMonthPicker* dialog = open(DateFilter::create(2025, 6), &chosen);
        ASSERT_NE(dialog, nullptr);
        // The second round expects Monthly too, although the first one chose Annual. The label
        // therefore follows the month filter the dialog was opened with.
        EXPECT_EQ(MonthPickerRangeLayout::modeValue(dialog->rangeLayout()->config()), S::current().book_display_mode_monthly());
        for (int i = 0; i < c.taps; ++i) dialog->rangeLayout()->modeRow()->tap();
        // The all-time button and the year picker belong to different modes, so the period decides
        // which control is used.
        if (c.period.isAll()) dialog->allTimeButton()->click();
        else dialog->yearPicker()->tapYear(int(c.period.year));
        flush();
        EXPECT_EQ(chosen, c.period);
        EXPECT_FALSE(sent.contains(QStringLiteral("book/config"))) << sent.join(' ').toStdString();
        // Every bill is 10, so the total shows how many were loaded: 20 for 2024 and 30 for all
        // time.
        EXPECT_EQ(loadHomePageData(c.period)->totalSpend(), 10.0 * c.bills);
        dialog = open(c.period, &chosen);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(MonthPickerRangeLayout::modeValue(dialog->rangeLayout()->config()), c.mode);
        // This dialog was opened only to read its label; it is closed without a choice so the next
        // round starts with no route open.
        topRoute()->close();
        flush();
    }
    // No request went out, so no answer of the server can be shown later.
    EXPECT_EQ(toasts.texts, QStringList());
    // The observer and the toast sink both refer to locals of this test, so they are removed
    // before those go out of scope.
    AbsRequest::setSendObserver({});
    ToastSink::install(nullptr);
}

TEST_F(MonthRangeSaveTest, RendersWithTheModeRows) {
    // With m15 the dialog shows both rows, the display mode and the start day, so one image covers
    // the two.
    useBook(QStringLiteral("m15"));
    renderLooks(QStringLiteral("month_dialog_rows"),
                [&] { showMonthPicker(window.get(), DateFilter::create(2025, 6), {}, std::nullopt, true); },
                [&] { topRoute()->close(); });
}

}  // namespace
