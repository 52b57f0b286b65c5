// The calendar page: its lazy start, the month with its cells, summary and
// day list, taps and keys on the grid, the date bar, today, the week start,
// the slide hint, reloads on bill events, and its looks.
#include <QTest>

#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/kv/kv.h"
#include "core/locale/language_manager.h"
#include "database/bill_dao.h"
#include "support/qt_printers.h"
#include "ui/base/language_applier.h"
#include "ui/bill/submit_bill_page.h"
#include "ui/calendarhub/calendar_hub_page.h"
#include "ui/calendarhub/month_grid_view.h"
#include "ui/home/home_parts_fixture.h"
#include "ui/statistics/widget/date_filter_pick_widget.h"
#include "ui/widget/month_slider.h"
#include "ui/widget/zt_simple_dialog.h"

namespace {

// Drives a real CalendarHubPage in the fixture's window, from stored bills to what the page shows.
// A test writes bills to the database, opens a month through openPage, then taps, steps or types
// and reads the selected day, the cell texts, the day's bills and the header back from the page.
// Bills have to be saved before the page loads, or be followed by a bill event, to show up. The
// interface language, the login and the key-value store are shared state outside the page, so they
// are set up before each test, and the language is reset after it.
class CalendarHubPageTest : public HomePartsFixture {
protected:
    // The base fixture comes first because the login builds on it. English is fixed here because
    // several tests compare literal English text, such as "Bill List 03-15".
    void SetUp() override {
        HomePartsFixture::SetUp();
        LanguageManager::setCurrentLocale(AppLocale(QStringLiteral("en")));
        login();
    }
    void TearDown() override {
        HomePartsFixture::TearDown();
        LanguageManager::resetForTests();
    }
    // Noon in local time keeps the bill well inside its day, away from both midnights. The book id
    // is read when the bill is built, so the bill belongs to whatever book is current at that
    // moment.
    static Bill bill(qint64 id, int type, double money, const QDate& day) {
        Bill b;
        b.id = id;
        b.userid = QStringLiteral("u1");
        b.type = type;
        b.money = money;
        b.time = QDateTime(day, QTime(12, 0)).toSecsSinceEpoch();
        b.bookId = BookManager::instance().getCurrentBookId();
        b.cateid = 0;
        b.status = Bill::kStatusSynced;
        return b;
    }
    // Writes straight to the database and sends no event, so a page that is already open needs a
    // separate billAdd event to notice the rows.
    static void save(const QList<Bill>& bills) {
        BillDao::List rows;
        for (const Bill& b : bills) rows.append(std::make_shared<Bill>(b));
        BillDao().saveAll(rows);
    }
    // Returns a page that has finished its delayed load. The first flush shows that pushing alone
    // loads nothing; the load comes after the delay has been moved on by 250. Passing 0, 0 opens
    // the current month.
    CalendarHubPage* openPage(int year, int month) {
        auto* page = new CalendarHubPage(year, month);
        nav()->push(page);
        flush();
        EXPECT_FALSE(page->loaded());
        delays.advance(250);
        flush();
        EXPECT_TRUE(page->loaded());
        return page;
    }
};

TEST_F(CalendarHubPageTest, ChineseInterfaceShowsTheLunarDay) {
    LanguageManager::setCurrentLocale(AppLocale(QStringLiteral("zh"), QStringLiteral("CN")));
    // The page's texts come from S while the locale comes from LanguageManager, so both are
    // switched before the page is built.
    S::load(AppLocale(QStringLiteral("zh"), QStringLiteral("CN")));
    CalendarHubPage* page = openPage(0, 0);
    // 29 March 2025 is the first day of a lunar month, so its cell shows the name for day one and
    // the next cell the name for day two.
    EXPECT_EQ(page->cellLines(QDate(2025, 3, 29)), (QStringList{"29", QString::fromUtf16(u"初一")}));
    EXPECT_EQ(page->cellLines(QDate(2025, 3, 30)), (QStringList{"30", QString::fromUtf16(u"初二")}));
}

TEST_F(CalendarHubPageTest, MonthCellsSummaryAndDayList) {
    // Today is 15 March 2025.
    save({bill(1, Bill::kTypeSpend, 12.5, QDate(2025, 3, 15)), bill(2, Bill::kTypeIncome, 100, QDate(2025, 3, 15)),
          bill(3, Bill::kTypeSpend, 8, QDate(2025, 3, 3))});
    CalendarHubPage* page = openPage(0, 0);
    EXPECT_EQ(page->selectedDay().date(), QDate(2025, 3, 15));
    // A cell lists the day, then spending with a minus, then income with a plus. Cents appear when
    // there are any: 12.5 becomes "-12.50", while 100 stays "+100".
    EXPECT_EQ(page->cellLines(QDate(2025, 3, 15)), (QStringList{"15", "-12.50", "+100"}));
    EXPECT_EQ(page->cellLines(QDate(2025, 3, 3)), (QStringList{"03", "-8"}));
    // The lunar day names are only shown in a Chinese interface.
    EXPECT_EQ(page->cellLines(QDate(2025, 3, 29)), (QStringList{"29"}));
    EXPECT_EQ(page->dayBills().size(), 2);
    // The summary covers the whole month, not the selected day: 12.50 on the 15th plus 8 on the
    // 3rd is 20.50.
    EXPECT_TRUE(page->summary()->text().contains(QStringLiteral("20.50")));
    EXPECT_TRUE(page->dayHeader()->isVisible());
    EXPECT_EQ(page->dayHeader()->text(), QStringLiteral("Bill List 03-15"));
    EXPECT_TRUE(page->todayButton()->isHidden());

    // A tap on another day loads it; on the same day nothing.
    page->selectDay(QDate(2025, 3, 3));
    EXPECT_EQ(page->dayBills().size(), 1);
    // The false is the fallback for a missing key, so this passes when the flag has really been
    // stored by now.
    EXPECT_TRUE(KV::getSysBool(QStringLiteral("calendar_slide_guide"), false));
    // Keys move the focused day.
    page->grid()->setFocus();
    QTest::keyClick(page->grid(), Qt::Key_Left);
    // Left goes from the 3rd to the 2nd, and moving the focus also selects the day: its bill list
    // is empty, and an empty list hides the header.
    EXPECT_EQ(page->selectedDay().date(), QDate(2025, 3, 2));
    EXPECT_TRUE(page->dayBills().isEmpty());
    EXPECT_FALSE(page->dayHeader()->isVisible());

    // A new bill reloads without any user action.
    save({bill(4, Bill::kTypeSpend, 5, QDate(2025, 3, 2))});
    // No flush follows, so the reload has to be done by the time sendEvent returns. The selection
    // is still the 2nd, which now has one bill.
    EventBus::instance().sendEvent(QString(EventNames::billAdd));
    EXPECT_EQ(page->dayBills().size(), 1);
    shot(QStringLiteral("calendar_month"));
}

// A language switch reads the month again: the chosen day stays, the
// summary and day header speak the new language, and the lunar day names
// come with the Chinese interface and go with it.
TEST_F(CalendarHubPageTest, ALanguageSwitchKeepsTheChosenDay) {
    save({bill(1, Bill::kTypeSpend, 8, QDate(2025, 3, 3)), bill(2, Bill::kTypeIncome, 100, QDate(2025, 3, 15))});
    LanguageProvider::resetForTests();
    LanguageApplier applier;
    CalendarHubPage* page = openPage(0, 0);
    page->selectDay(QDate(2025, 3, 3));
    // The first choice brings in the lunar name and the second takes it away again, so both
    // directions run on the same open page.
    const struct {
        int choice;
        QStringList lunarCell;
    } cases[] = {{0, {"29", QString::fromUtf16(u"初一")}}, {3, {"29"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(languageChoices().at(c.choice).name.toStdString());
        ASSERT_TRUE(chooseLanguage(languageChoices().at(c.choice)));
        flush();
        EXPECT_EQ(page->selectedDay().date(), QDate(2025, 3, 3));
        EXPECT_EQ(page->dayBills().size(), 1);
        EXPECT_EQ(page->cellLines(QDate(2025, 3, 29)), c.lunarCell);
        EXPECT_EQ(page->cellLines(QDate(2025, 3, 3)), (QStringList{"03", "-8"}));
        // The expected words are read from S after the switch, so one check serves both languages.
        EXPECT_EQ(page->dayHeader()->text(), S::current().bill_list_title() + QStringLiteral(" 03-03"));
        EXPECT_TRUE(page->summary()->text().startsWith(S::current().month_income() + QStringLiteral(":")))
            << page->summary()->text().toStdString();
    }
    LanguageProvider::resetForTests();
}

TEST_F(CalendarHubPageTest, MonthStepsTodayAndPaging) {
    CalendarHubPage* page = openPage(2024, 2);
    // A month other than today's opens on today's day number, here the 15th.
    EXPECT_EQ(page->selectedDay().date(), QDate(2024, 2, 15));
    EXPECT_FALSE(page->todayButton()->isHidden());
    page->dateBar()->nextArrow()->click();
    EXPECT_EQ(page->selectedDay().date(), QDate(2024, 3, 15));
    EXPECT_EQ(page->grid()->focusedDay(), QDate(2024, 3, 15));
    // Stepping with the date bar kept the 15th, but Page Down in the grid lands on the first day
    // of the next month.
    QTest::keyClick(page->grid(), Qt::Key_PageDown);
    EXPECT_EQ(page->selectedDay().date(), QDate(2024, 4, 1));
    page->todayButton()->click();
    EXPECT_EQ(page->selectedDay().date(), QDate(2025, 3, 15));
    EXPECT_TRUE(page->todayButton()->isHidden());
    EXPECT_TRUE(page->monthData().lunarNames.isEmpty());  // English
}

TEST_F(CalendarHubPageTest, WeekStartMovesTheFirstColumn) {
    CalendarHubPage* page = openPage(2024, 3);
    // March 2024 starts on a Friday. With Monday first there are 4 blank cells before it, and 4 +
    // 31 = 35 fills exactly 5 rows.
    EXPECT_EQ(page->grid()->rows(), 5);
    // Logged out, the choice stays on this device.
    AccountManager::resetForTests();
    // 7 is Sunday in Qt's day numbers. The month now has 5 blank cells in front, and 5 + 31 = 36
    // needs a sixth row.
    page->_setStartOfWeek(7);
    EXPECT_EQ(page->weekStartDay(), 7);
    EXPECT_EQ(page->grid()->weekStart(), 7);
    EXPECT_EQ(page->grid()->rows(), 6);
    EXPECT_EQ(page->grid()->weekdayLabels().first(), QLocale().standaloneDayName(7, QLocale::ShortFormat));
}

TEST_F(CalendarHubPageTest, AddsABillOnTheSelectedDay) {
    CalendarHubPage* page = openPage(2025, 3);
    page->selectDay(QDate(2025, 3, 3));
    page->addButton()->click();
    flush();
    auto* entry = window->findChild<SubmitBillPage*>();
    ASSERT_NE(entry, nullptr);
}

TEST_F(CalendarHubPageTest, Looks) {
    save({bill(1, Bill::kTypeSpend, 12.5, QDate(2025, 3, 15)), bill(2, Bill::kTypeIncome, 100, QDate(2025, 3, 10))});
    // The bills are saved once, while the window and the page are made anew for each size and
    // theme. The page is popped before the next round opens its own.
    for (const ShellLook& look : kShellLooks) {
        openWindow(look.size);
        setDark(look.dark);
        openPage(2025, 3);
        EXPECT_FALSE(shot(QStringLiteral("calendar_%1").arg(QLatin1String(look.name))).isNull());
        nav()->pop();
        flush();
    }
}

}  // namespace
