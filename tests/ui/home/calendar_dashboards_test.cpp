// The calendar cards of the desktop home and its bill list: the day grid,
// its values and clicks, the year and all-time cards, the list's rows,
// scrolling and the entry page, and the desktop home's look in month, year
// and all time.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

#include "home/calendar_dashboard_support.h"
#include "home/home_page_data_loader.h"
#include "home_parts_fixture.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/home/book_entry_for_pc.h"
#include "ui/home/calendar/dashboard_calendar_header_view.h"
#include "ui/home/dashboard/calendar_dashboard_all.h"
#include "ui/home/dashboard/calendar_dashboard_month.h"
#include "ui/home/mainbilllist/calendar_dashboard_daily.h"
#include "ui/home/mainbilllist/list/main_bill_list_for_pc.h"
#include "ui/home/main_header_widget.h"
#include "ui/widget/card_bg_widget.h"
#include "ui/widget/zt_app_bar.h"

namespace {

using fixtures::localTime;

class CalendarDashboardsTest : public HomePartsFixture {
protected:
    void SetUp() override {
        HomePartsFixture::SetUp();
        login();
        MainBillListForPC::setEntryOpenerForTests([this](QWidget*, const SubmitBillArgs& args) { opened.append(args); });
    }
    void TearDown() override {
        MainBillListForPC::setEntryOpenerForTests({});
        HomePartsFixture::TearDown();
    }

    // March 2025: spending and income on a few days, many bills on the 2nd
    // so the list scrolls.
    void saveMarch() {
        QList<Bill> bills{bill(1, 0, 12.3, localTime(2025, 3, 14, 9)), bill(2, 0, 12, localTime(2025, 3, 10, 8)),
                          bill(3, 1, 250, localTime(2025, 3, 10, 19)), bill(4, 0, 5, localTime(2025, 3, 9, 9)),
                          bill(5, 1, 5, localTime(2025, 3, 9, 10)), bill(6, 0, 3, localTime(2025, 3, 1, 9))};
        for (int i = 0; i < 20; ++i) bills.append(bill(100 + i, 0, 1 + i, localTime(2025, 3, 2, 8, i)));
        // Another book's bill and a deleted one stay out.
        Bill other = bill(7, 0, 99, localTime(2025, 3, 14, 10));
        other.bookId = 4242;
        Bill deleted = bill(8, 0, 99, localTime(2025, 3, 14, 11));
        deleted.status = Bill::kStatusDeleted;
        bills << other << deleted;
        saveBills(bills);
    }

    MainBillListForPC* hostList(int width = 420, int height = 700) {
        auto* list = host(new MainBillListForPC, width, 0);
        list->setFixedHeight(height);
        flush();
        return list;
    }
    static int visibleTopRow(MainBillListForPC* list) {
        return list->listView()->indexAt(QPoint(10, 1)).row();
    }

    // The desktop home as the window shows it: the app bar with the book
    // entry, a stand-in for the dashboard column and the bill list.
    void pushDesktopHome() {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("DesktopHomeHost"));
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        ZTAppBar::Options bar;
        bar.titleWidget = new BookEntryForPC;
        bar.automaticallyImplyLeading = false;
        column->addWidget(ZTAppBar::build(bar));
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        auto* dashboards = new QWidget;
        auto* dashColumn = new QVBoxLayout(dashboards);
        dashColumn->setContentsMargins(12, 12, 0, 12);
        auto* header = new MainHeaderWidget(nullptr, std::nullopt, false);
        dashColumn->addWidget(header);
        dashColumn->addStretch();
        row->addWidget(dashboards, 5);
        row->addWidget(new MainBillListForPC, 3);
        column->addLayout(row, 1);
        nav()->push(page);
        flush();
    }

    QList<SubmitBillArgs> opened;
};

TEST_F(CalendarDashboardsTest, DayGridValuesAndSelection) {
    saveMarch();
    setPeriod(DateFilter::create(2025, 3));
    MainBillListForPC* list = hostList();
    CalendarDashBoardDaily* calendar = list->dailyCalendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->key(), list->calendarKey());
    EXPECT_EQ(calendar->state().grid().blanks, 5);  // 1 March 2025 is a Saturday
    EXPECT_EQ(calendar->state().grid().days, 31);
    EXPECT_EQ(calendar->state().selectedDay(), 15);  // today in the current month

    CalendarDailyGrid* grid = calendar->grid();
    auto lines = [&](int day) {
        QStringList out;
        for (const auto& line : grid->valuesOf(day).lines) out.append(line.text);
        return out;
    };
    EXPECT_EQ(lines(14), QStringList{"-12.30"});  // the other book's and the deleted bill stay out
    EXPECT_EQ(lines(10), (QStringList{"-12", "+250"}));
    EXPECT_EQ(lines(9), (QStringList{"-5", "+5"}));
    EXPECT_EQ(lines(2), QStringList{"-210"});
    EXPECT_EQ(grid->valuesOf(20).emptySize, QSize(4, 4));
    // Spending and income colours, the secondary colour when selected.
    const ThemeData& theme = base::theme();
    EXPECT_EQ(grid->valuesOf(10).lines[0].color, base::getBillColor(0, false, theme.textMain));
    EXPECT_EQ(grid->valuesOf(10).lines[1].color, base::getBillColor(1, false, theme.textMain));

    // The cell ratio follows the window: 1200 wide gives 1.0.
    EXPECT_DOUBLE_EQ(grid->cellRatio(), 1.0);
    EXPECT_NEAR(grid->cellSize().width() / grid->cellSize().height(), 1.0, 1e-9);
    EXPECT_EQ(grid->height(), grid->heightForWidth(grid->width()));
    window->resize(1000, 700);
    flush();
    EXPECT_DOUBLE_EQ(grid->cellRatio(), 0.85);
    EXPECT_EQ(grid->height(), grid->heightForWidth(grid->width()));

    // Blank cells take no clicks; a click selects after the double-click wait.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(0).center());
    delays.advance(QApplication::doubleClickInterval() + 1);
    EXPECT_EQ(calendar->state().selectedDay(), 15);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(calendar->state().grid().cellOf(10)).center());
    EXPECT_EQ(calendar->state().selectedDay(), 15);
    delays.advance(QApplication::doubleClickInterval() + 1);
    EXPECT_EQ(calendar->state().selectedDay(), 10);
    EXPECT_EQ(grid->valuesOf(10).lines[0].color, theme.colorScheme.secondary);
    // Clicking the selected day clears the selection.
    calendar->tapDay(10);
    EXPECT_EQ(calendar->state().selectedDay(), -1);

    // The next month keeps the calendar and its selection; the year and all
    // time bring other cards, and back in a month a new calendar starts at 1.
    calendar->tapDay(4);
    calendar->header()->nextButton()->click();
    publish(homeTimeProvider().value());
    ASSERT_EQ(list->dailyCalendar(), calendar);
    EXPECT_EQ(calendar->state().month(), 4);
    EXPECT_EQ(calendar->state().selectedDay(), 4);
    EXPECT_EQ(calendar->state().grid().blanks, 1);  // 1 April 2025 is a Tuesday
    EXPECT_TRUE(grid->valuesOf(10).lines.isEmpty());
    setPeriod(DateFilter::create(2025));
    EXPECT_EQ(list->dailyCalendar(), nullptr);
    setPeriod(DateFilter::create(2025, 6));
    ASSERT_NE(list->dailyCalendar(), nullptr);
    EXPECT_EQ(list->dailyCalendar()->state().selectedDay(), 1);
    EXPECT_EQ(list->dailyCalendar()->state().grid().cellCount(), 36);  // June 2025 starts on a Sunday
}

TEST_F(CalendarDashboardsTest, ClicksScrollTheListAndDoubleClicksOpenTheEntryPage) {
    saveMarch();
    setPeriod(DateFilter::create(2025, 3));
    MainBillListForPC* list = hostList(420, 560);
    CalendarDailyGrid* grid = list->dailyCalendar()->grid();
    BillListModel* model = list->listView()->billModel();
    const auto row = homeDataProvider().value().list().getGroupIndex(localTime(2025, 3, 1, 0, 0));
    ASSERT_TRUE(row.has_value());
    ASSERT_GT(list->listView()->verticalScrollBar()->maximum(), 0);

    // A click on the 1st scrolls its header to the top in 600 ms.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(list->dailyCalendar()->state().grid().cellOf(1)).center());
    delays.advance(QApplication::doubleClickInterval() + 1);
    QVariantAnimation* scroll = list->scrollAnimation();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->duration(), MainBillListForPC::kScrollToDayMs);
    EXPECT_EQ(scroll->easingCurve().type(), QEasingCurve::BezierSpline);
    scroll->setCurrentTime(scroll->duration());
    flush();
    const int shownRow = visibleTopRow(list);
    EXPECT_TRUE(shownRow == *row || list->listView()->verticalScrollBar()->value()
                                        == list->listView()->verticalScrollBar()->maximum());
    EXPECT_LE(shownRow, *row);
    EXPECT_EQ(model->rowAt(*row).isGroup(), true);

    // Back to the top in one second.
    list->scrollToTop();
    scroll = list->scrollAnimation();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->duration(), MainBillListForPC::kScrollToTopMs);
    scroll->setCurrentTime(scroll->duration());
    EXPECT_EQ(list->listView()->verticalScrollBar()->value(), 0);
    flush();

    // A day without bills scrolls nothing.
    list->scrollToDay(2025, 3, 20);
    EXPECT_EQ(list->scrollAnimation(), nullptr);

    // A double click opens the entry page on that day at the time of day
    // now, and is not also a click.
    const int before = list->dailyCalendar()->state().selectedDay();
    QTest::mouseDClick(grid, Qt::LeftButton, {}, grid->cellRect(list->dailyCalendar()->state().grid().cellOf(20)).center());
    delays.advance(QApplication::doubleClickInterval() + 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].billTime, QDateTime(QDate(2025, 3, 20), QTime(10, 20, 30)));
    EXPECT_EQ(opened[0].initType, 0);
    EXPECT_EQ(list->dailyCalendar()->state().selectedDay(), before == 20 ? -1 : 20);
    EXPECT_EQ(list->scrollAnimation(), nullptr);

    // Shift+Enter on the keyboard day double-clicks it too.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Left);
    QTest::keyClick(grid, Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].billTime->date(), QDate(2025, 3, 19));

    // A day header opens the entry page 2 seconds after its newest bill.
    list->listView()->tapRow(0);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[2].initType, 0);
    EXPECT_EQ(opened[2].billTime->toSecsSinceEpoch(), localTime(2025, 3, 14, 9) + 2);
}

TEST_F(CalendarDashboardsTest, CustomMonthBookListsBookDaysWhileTheCalendarShowsCalendarDays) {
    Book book = *BookManager::instance().currentBook();
    BookConfig config;
    config.setRangeValue(QStringLiteral("m10"));
    book.config = config;
    ASSERT_TRUE(BookManager::instance().updateCurrentBook(book));
    saveBills({bill(1, 0, 7, localTime(2025, 3, 3)), bill(2, 0, 8, localTime(2025, 3, 12)),
               bill(3, 1, 9, localTime(2025, 4, 5)), bill(4, 0, 1, localTime(2025, 4, 10, 0, 0))});
    setPeriod(DateFilter::create(2025, 3));
    MainBillListForPC* list = hostList();
    QList<qint64> listed;
    for (const BillListRow& r : list->listView()->billModel()->rows())
        if (r.bill) listed.append(r.bill->id);
    EXPECT_EQ(listed, (QList<qint64>{3, 2}));  // 10 March to 9 April
    CalendarDailyGrid* grid = list->dailyCalendar()->grid();
    EXPECT_EQ(grid->valuesOf(3).lines.size(), 1);  // 1 to 31 March
    EXPECT_EQ(grid->valuesOf(12).lines.size(), 1);
    EXPECT_TRUE(grid->valuesOf(5).lines.isEmpty());
    // A day the list does not hold scrolls nothing.
    list->dailyCalendar()->tapDay(3);
    EXPECT_EQ(list->scrollAnimation(), nullptr);
    EXPECT_EQ(list->dailyCalendar()->state().selectedDay(), 3);
}

// The desktop load's month stands in for the calendar's own read only while
// it was read for the calendar's month, user and book: a list published by
// anyone else, for another period, or before a book switch, is read again.
TEST_F(CalendarDashboardsTest, CalendarTakesTheDesktopLoadsMonthOnlyWhileItIsTheSameRead) {
    saveMarch();
    const DateFilter march = DateFilter::create(2025, 3);
    homeTimeProvider().set(march);
    auto load = HomePageDataLoader().loadData(homeDataProvider(), march);
    ASSERT_TRUE(homeDataProvider().source().has_value());
    const std::optional<calendar_dashboard::DayGroups> published = calendar_dashboard::publishedDayGroups(march);
    ASSERT_TRUE(published.has_value());
    // The list's own groups, not a second grouping.
    for (const auto& group : *published) {
        const QList<BillListRow>& rows = homeDataProvider().value().list().items;
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const BillListRow& r) { return r.group == group; }));
    }
    // The same days and figures as the calendar's own read.
    const calendar_dashboard::DayGroups read = calendar_dashboard::loadDayGroups(march);
    ASSERT_EQ(published->keys(), read.keys());
    for (int day : read.keys()) {
        EXPECT_EQ(published->value(day)->getTotalSpend(), read.value(day)->getTotalSpend()) << day;
        EXPECT_EQ(published->value(day)->getTotalIncome(), read.value(day)->getTotalIncome()) << day;
    }
    EXPECT_FALSE(calendar_dashboard::publishedDayGroups(DateFilter::create(2025, 4)).has_value());

    // A list published without a read behind it.
    homeDataProvider().set(homeDataProvider().shared());
    EXPECT_FALSE(calendar_dashboard::publishedDayGroups(march).has_value());

    // Another book: the calendar shows that book's month, not the list's.
    auto reload = HomePageDataLoader().loadData(homeDataProvider(), march);
    Book other = *BookManager::instance().currentBook();
    other.bookId = 4242;
    ASSERT_TRUE(BookManager::instance().switchBook(other, false));
    EXPECT_FALSE(calendar_dashboard::publishedDayGroups(march).has_value());
    const calendar_dashboard::DayGroups otherDays = calendar_dashboard::dayGroupsFor(march);
    ASSERT_EQ(otherDays.keys(), QList<int>{14});
    EXPECT_EQ(otherDays.value(14)->getTotalSpend(), 99);
}

TEST_F(CalendarDashboardsTest, YearAllTimeAndEmptyLists) {
    saveMarch();
    saveBills({bill(9, 1, 1234.5, localTime(2025, 1, 20))});
    setPeriod(DateFilter::create(2025));
    MainBillListForPC* list = hostList();
    CalendarDashBoardMonth* months = list->monthCalendar();
    ASSERT_NE(months, nullptr);
    EXPECT_EQ(list->dailyCalendar(), nullptr);
    EXPECT_EQ(months->cellTexts(1), (QStringList{"Jan", "0.0", "1234.5"}));
    EXPECT_EQ(months->cellTexts(3), (QStringList{"Mar", "242.3", "255.0"}));
    EXPECT_EQ(months->cellTexts(7), (QStringList{"Jul", "0.0", "0.0"}));
    // Rows show their full dates outside a month.
    BillListModel* model = list->listView()->billModel();
    const int billRow = model->rows().at(0).isGroup() ? 1 : 0;
    EXPECT_TRUE(model->optionsAt(billRow).fullDate);
    EXPECT_TRUE(model->optionsAt(billRow).showDate);
    EXPECT_FALSE(list->emptyLabel()->isVisible());
    // Month headers take no tap.
    list->listView()->tapRow(0);
    EXPECT_TRUE(opened.isEmpty());

    setPeriod(DateFilter());
    EXPECT_EQ(list->monthCalendar(), nullptr);
    ASSERT_NE(list->allCalendar(), nullptr);
    EXPECT_TRUE(list->listView()->billModel()->optionsAt(1).fullDate);

    setPeriod(DateFilter::create(2025, 3));
    EXPECT_FALSE(list->listView()->billModel()->optionsAt(1).fullDate);

    // No bills: the card, "No bill data" and an empty list.
    setPeriod(DateFilter::create(2019, 5));
    EXPECT_TRUE(list->emptyLabel()->isVisible());
    EXPECT_EQ(list->emptyLabel()->text(), "No bill data");
    EXPECT_EQ(list->listView()->billModel()->rowCount(), 0);
    shot(QStringLiteral("home_desktop_list_empty"));
    list->scrollToTop();
    EXPECT_EQ(list->scrollAnimation(), nullptr);
}

TEST_F(CalendarDashboardsTest, DesktopHomeInEveryPeriodAndTheme) {
    setBook(QStringLiteral("Daily life"), QStringLiteral("https://img.example/cover.jpg"));
    saveMarch();
    saveBills({bill(9, 1, 1234.5, localTime(2025, 1, 20)), bill(10, 0, 88, localTime(2024, 11, 3))});
    const QList<std::pair<DateFilter, QString>> periods{
        {DateFilter::create(2025, 3), QStringLiteral("month")},
        {DateFilter::create(2025), QStringLiteral("year")},
        {DateFilter(), QStringLiteral("all")},
    };
    setPeriod(periods[0].first);
    pushDesktopHome();
    auto* list = nav()->currentPage()->findChild<MainBillListForPC*>();
    ASSERT_NE(list, nullptr);
    for (const auto& [period, name] : periods) {
        setPeriod(period);
        for (bool dark : {false, true}) {
            setDark(dark);
            const QImage image = shot(QStringLiteral("home_desktop_%1_%2").arg(name, dark ? "dark" : "light"));
            EXPECT_FALSE(image.isNull());
        }
        setDark(false);
        // Nothing of the list's column sticks out of the window.
        EXPECT_LE(list->mapTo(window.get(), QPoint(list->width(), 0)).x(), window->width());
    }
    // The narrow column of a tablet in landscape.
    window->resize(1000, 700);
    setPeriod(periods[0].first);
    shot(QStringLiteral("home_desktop_month_1000_light"));
}

}  // namespace
