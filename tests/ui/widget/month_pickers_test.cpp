// The month and year choosers, the month dialog with its display-mode rows,
// and the Monthly / Annual title switch.
#include <QListView>
#include <QPushButton>
#include <QScrollBar>

#include "support/qt_printers.h"
#include "ui/widget/choose_month_sheet.h"
#include "ui/widget/date_picker_title_widget.h"
#include "ui/widget/month_picker_range_layout.h"
#include "ui/widget/option_item.h"
#include "ui/widget/picker_fixture.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_date_picker_item_widget.h"
#include "ui/widget/zt_month_picker.h"
#include "ui/widget/zt_year_month_picker.h"
#include "ui/widget/zt_year_picker.h"

namespace {

// The empty subclass only gives these tests a suite name of their own; the window, the clock and
// the host helpers come from PickerFixture.
class MonthPickersTest : public PickerFixture {};

// Gives the marked months counted from 1, so cell 0 is month 1. Returning a list lets a test tell
// no mark, one mark and several marks apart.
QList<int> markedMonths(const ZTMonthPicker& picker) {
    QList<int> marked;
    for (int i = 0; i < picker.monthCells().size(); ++i)
        if (picker.monthCells().at(i)->isSelected()) marked.append(i + 1);
    return marked;
}

TEST_F(MonthPickersTest, MonthPickerHighlightsYearsAndReportsMonths) {
    QList<DateFilter> reported;
    auto* picker = new ZTMonthPicker(1990, 2035, 2024, 3, [&](const DateFilter& f) { reported.append(f); });
    showMonthPickerHost(picker);
    // Both end years are included: 2035 - 1990 + 1 = 46 rows. The newest year is row 0, so 1990 is
    // row 45.
    EXPECT_EQ(picker->yearList()->model()->rowCount(), 46);
    EXPECT_EQ(picker->yearList()->model()->index(0, 0).data().toString(), QStringLiteral("2035"));
    EXPECT_EQ(picker->yearList()->model()->index(45, 0).data().toString(), QStringLiteral("1990"));
    // The year 2024 is row 11, and the list opens scrolled to it without being asked. The offset
    // equals scrollOffsetForYear(2035, 2024) in the next test.
    EXPECT_EQ(picker->yearList()->verticalScrollBar()->value(), 364);
    // Twelve months in two columns make six rows, so 312 comes to 52 a row. The three columns of
    // the narrow window make four rows, and 4 * 52 = 208.
    EXPECT_EQ(picker->height(), 312);
    EXPECT_EQ(picker->columnCount(), 2);
    EXPECT_EQ(picker->monthCells().at(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(markedMonths(*picker), QList<int>{3});
    // A year tap only moves the highlight; the initial month is marked only
    // in the initial year.
    picker->tapYear(2022);
    EXPECT_EQ(picker->highlightedYear(), 2022);
    EXPECT_TRUE(markedMonths(*picker).isEmpty());
    EXPECT_TRUE(reported.isEmpty());
    // Cell 4 is May. The report joins the clicked month with the highlighted year 2022, not with
    // the initial 2024.
    picker->monthCells().at(4)->click();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.last(), DateFilter::create(2022, 5));
    // The same by keys: the list's current year with Enter, a month with Space.
    QTest::keyClick(picker->yearList(), Qt::Key_Down);
    QTest::keyClick(picker->yearList(), Qt::Key_Return);
    EXPECT_EQ(picker->highlightedYear(), 2023);
    // The keys only moved the highlight to 2023; it is the month that triggers the report, as with
    // a tap.
    QTest::keyClick(picker->monthCells().at(11), Qt::Key_Space);
    EXPECT_EQ(reported.last(), DateFilter::create(2023, 12));
}

TEST_F(MonthPickersTest, MonthPickerOffsetsAndSmallPhones) {
    EXPECT_EQ(ZTMonthPicker::scrollOffsetForYear(2035, 2024), 364);
    EXPECT_EQ(ZTMonthPicker::scrollOffsetForYear(2035, 2033), 0);  // among the newest: the top
    // A year of -1 means none is chosen, and the list then stays at the top.
    EXPECT_EQ(ZTMonthPicker::scrollOffsetForYear(2035, -1), 0);
    // The narrow window has to be open before the picker is built and shown, because the picker
    // takes its column count from it.
    openWindow(QSize(360, 700));
    // No initial year, no initial month and an empty callback: the picker must cope with all
    // three, marking nothing and staying at the top.
    auto* picker = new ZTMonthPicker(1990, 2035, -1, -1, {});
    showMonthPickerHost(picker);
    EXPECT_EQ(picker->columnCount(), 3);
    EXPECT_EQ(picker->height(), 208);
    EXPECT_EQ(picker->yearList()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(markedMonths(*picker).isEmpty());
}

TEST_F(MonthPickersTest, YearPickerOffsetsAndChoices) {
    // Years stand three to a row, newest first, and the offset leaves two rows above the chosen
    // one. For 2024: 11 / 3 = 3 in whole numbers, 3 - 2 = 1, and 1 * 48 = 48.
    EXPECT_EQ(ZTYearPicker::scrollOffsetForYear(1990, 2035, 2024), 48);
    // Row 0 minus two rows would be negative, so the offset stops at 0.
    EXPECT_EQ(ZTYearPicker::scrollOffsetForYear(1990, 2035, 2035), 0);
    // 1990 is index 45, so row 15, and 15 - 2 = 13 rows.
    EXPECT_EQ(ZTYearPicker::scrollOffsetForYear(1990, 2035, 1990), 13 * 48);
    // By the same sum 2010 would give (15 / 3 - 2) * 48 = 144. But 16 years fill only six rows, 6
    // * 48 = 288, which is the picker's whole height, so there is nothing to scroll.
    EXPECT_EQ(ZTYearPicker::scrollOffsetForYear(2010, 2025, 2010), 0);  // 16 years: no offset
    QList<QDateTime> reported;
    // The initial date has a day and a time of its own, 9 July at 8:30, so the reports below show
    // that only its month is carried over.
    auto* picker = new ZTYearPicker(QDateTime(QDate(1990, 1, 1), QTime()), QDateTime(QDate(2035, 1, 1), QTime()),
                                    QDateTime(QDate(2024, 7, 9), QTime(8, 30)), [&](const QDateTime& d) { reported.append(d); });
    showMonthPickerHost(picker);
    EXPECT_EQ(picker->height(), 288);
    EXPECT_EQ(picker->grid()->verticalScrollBar()->value(), 48);
    EXPECT_EQ(picker->model()->selectedYear(), 2024);
    // Three to a row, newest first.
    const QRect first = picker->grid()->visualRect(picker->model()->index(0));
    // Indexes 0 and 2 share a row, and index 3 must start the next one.
    const QRect third = picker->grid()->visualRect(picker->model()->index(2));
    const QRect fourth = picker->grid()->visualRect(picker->model()->index(3));
    EXPECT_EQ(first.top(), third.top());
    EXPECT_GT(fourth.top(), first.top());
    // A tap gives the 1st of the initial date's month in that year.
    picker->tapYear(2030);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.last(), QDateTime(QDate(2030, 7, 1), QTime(0, 0)));
    // Setting the current index only places the keyboard position; it is Enter that reports the
    // year.
    picker->grid()->setCurrentIndex(picker->model()->index(picker->model()->rowOf(2001)));
    QTest::keyClick(picker->grid(), Qt::Key_Return);
    EXPECT_EQ(reported.last(), QDateTime(QDate(2001, 7, 1), QTime(0, 0)));
    // Rebuilt on another year: the selection moves.
    picker->setSelectedDate(QDateTime(QDate(2000, 1, 1), QTime()));
    EXPECT_EQ(picker->model()->selectedYear(), 2000);
    // Whole-number division matters here: 35 / 3 = 11, less 2 is 9, so the offset is 9 * 48 = 432.
    EXPECT_EQ(picker->grid()->verticalScrollBar()->value(), ((2035 - 2000) / 3 - 2) * 48);

    openWindow(QSize(360, 700));
    auto* small = new ZTYearPicker(QDateTime(QDate(1990, 1, 1), QTime()), QDateTime(QDate(2035, 1, 1), QTime()),
                                   QDateTime(QDate(2024, 1, 1), QTime()), {});
    showMonthPickerHost(small);
    EXPECT_EQ(small->rowHeight(), 38);
    // Still six rows on view, now 38 high: 6 * 38 = 228.
    EXPECT_EQ(small->height(), 228);
    EXPECT_EQ(small->grid()->verticalScrollBar()->value(), 48);  // the first jump uses 48
}

TEST_F(MonthPickersTest, DialogModesFollowTheFilter) {
    std::optional<DateFilter> chosen;
    // The filter alone decides the mode the dialog opens in: a year filter gives year, the default
    // filter gives all, and a filter with a month gives month.
    showMonthPicker(window.get(), DateFilter::newYearFilter(2023), [&](const DateFilter& f) { chosen = f; });
    flush();
    auto* dialog = topRoute() ? topRoute()->findChild<ZTYearMonthPicker*>() : nullptr;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->mode(), ZTYearMonthPicker::Mode::year);
    ASSERT_NE(dialog->yearPicker(), nullptr);
    EXPECT_EQ(dialog->yearPicker()->model()->selectedYear(), 2023);
    // Without maxYear the list reaches ten years past this one.
    EXPECT_EQ(dialog->yearPicker()->model()->yearAt(0), 2035);
    dialog->yearPicker()->tapYear(2021);
    flush();
    EXPECT_EQ(topRoute(), nullptr);
    // An optional without a value never equals a filter, so this also fails if the callback was
    // not called.
    EXPECT_EQ(chosen, DateFilter::newYearFilter(2021));

    // Cleared before each dialog, so a choice left from the one before cannot pass for a new one.
    chosen.reset();
    showMonthPicker(window.get(), DateFilter(), [&](const DateFilter& f) { chosen = f; });
    flush();
    // Each call to showMonthPicker puts up a new route, so the dialog has to be looked up again;
    // the old pointer belongs to a closed one.
    dialog = topRoute()->findChild<ZTYearMonthPicker*>();
    EXPECT_EQ(dialog->mode(), ZTYearMonthPicker::Mode::all);
    dialog->allTimeButton()->click();
    flush();
    EXPECT_EQ(topRoute(), nullptr);
    EXPECT_EQ(chosen, DateFilter());

    chosen.reset();
    showMonthPicker(window.get(), DateFilter::create(2024, 3), [&](const DateFilter& f) { chosen = f; }, 2026);
    flush();
    dialog = topRoute()->findChild<ZTYearMonthPicker*>();
    EXPECT_EQ(dialog->mode(), ZTYearMonthPicker::Mode::month);
    // With maxYear given, the list runs from 1990 to 2026, both included: 2026 - 1989 = 37 rows.
    EXPECT_EQ(dialog->monthPicker()->yearList()->model()->rowCount(), 2026 - 1989);
    // Escape dismisses without a choice.
    QTest::keyClick(dialog->monthPicker()->yearList(), Qt::Key_Escape);
    flush();
    EXPECT_EQ(topRoute(), nullptr);
    EXPECT_FALSE(chosen);
}

TEST_F(MonthPickersTest, DisplayModeCycle) {
    // Each row gives a stored range, its label, the range after one tap, and whether it counts as
    // monthly. The cycle runs monthly, y, all and back to monthly, which is stored as no range.
    // The value q is not reached by tapping, but leads on to y.
    const struct {
        std::optional<QString> range;
        QString value;
        std::optional<QString> next;
        bool month;
    } cases[] = {
        {std::nullopt, QStringLiteral("Monthly"), QStringLiteral("y"), true},
        {QStringLiteral("m15"), QStringLiteral("Monthly"), QStringLiteral("y"), true},
        {QStringLiteral("q"), QStringLiteral("Quarterly"), QStringLiteral("y"), false},
        {QStringLiteral("y"), QStringLiteral("Annual"), QStringLiteral("all"), false},
        {QStringLiteral("all"), QStringLiteral("All Time"), std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range.value_or(QStringLiteral("none")).toStdString());
        const BookConfig config(c.range);
        EXPECT_EQ(MonthPickerRangeLayout::modeValue(config), c.value);
        EXPECT_EQ(MonthPickerRangeLayout::isMonth(config), c.month);
        const BookConfig next = MonthPickerRangeLayout::nextConfig(config);
        EXPECT_EQ(next.range, c.next);
        // This matters for m15: its custom start day is lost on the first tap and falls back to 1.
        EXPECT_EQ(next.monthStartDay, 1);
    }
    // A book without a config is treated as monthly, just like a config without a range.
    EXPECT_EQ(MonthPickerRangeLayout::modeValue(std::nullopt), QStringLiteral("Monthly"));
    EXPECT_EQ(MonthPickerRangeLayout::nextConfig(std::nullopt).range, QStringLiteral("y"));
}

TEST_F(MonthPickersTest, TitleSwitchTurnsTheFilter) {
    // 15 June 2025 by the fixture's clock.
    EXPECT_EQ(DatePickerTitleWidget::filterForSegment(DateFilter(), 1), DateFilter::newYearFilter(2025));
    // The default filter has neither year nor month, so both come from the clock. A year filter
    // keeps its year and takes only the month from the clock, hence June 2021 below.
    EXPECT_EQ(DatePickerTitleWidget::filterForSegment(DateFilter(), 0), DateFilter::create(2025, 6));
    EXPECT_EQ(DatePickerTitleWidget::filterForSegment(DateFilter::newYearFilter(2021), 0), DateFilter::create(2021, 6));
    // Going to Annual keeps the year and drops the month, so switching back gives the clock's
    // month and not February.
    EXPECT_EQ(DatePickerTitleWidget::filterForSegment(DateFilter::create(2021, 2), 1), DateFilter::newYearFilter(2021));
    std::optional<DateFilter> changed;
    DatePickerTitleWidget title(DateFilter::newYearFilter(2021), [&](const DateFilter& f) { changed = f; });
    EXPECT_EQ(title.segments()->selectedIndex(), 1);
    EXPECT_EQ(title.segments()->items(), (QStringList{QStringLiteral("Monthly"), QStringLiteral("Annual")}));
    // Tapping a segment reports the new filter through the callback; index 0 is Monthly and 1 is
    // Annual.
    title.segments()->tapSegment(0);
    EXPECT_EQ(changed, DateFilter::create(2021, 6));
    EXPECT_EQ(DatePickerTitleWidget(DateFilter::create(2021, 2), {}).segments()->selectedIndex(), 0);
}

TEST_F(MonthPickersTest, Renders) {
    const struct {
        const char* name;
        DateFilter filter;
    } dialogs[] = {
        {"month_dialog_month", DateFilter::create(2025, 3)},
        {"month_dialog_year", DateFilter::newYearFilter(2023)},
        {"month_dialog_all", DateFilter()},
    };
    for (const auto& d : dialogs) {
        // No period is chosen, so the route has to be closed by hand before the next dialog is
        // drawn.
        renderLooks(QString::fromLatin1(d.name), [&] { showMonthPicker(window.get(), d.filter, {}); },
                    [&] { topRoute()->close(); });
    }
    renderLooks(QStringLiteral("title_switch"),
                [&] {
                    showPanelRoute(window.get(), new DatePickerTitleWidget(DateFilter::create(2025, 3), {}), true);
                },
                [&] { topRoute()->close(); });
}

}  // namespace
