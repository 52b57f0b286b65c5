// The date-step bar: arrows, guard, latest date, keyboard, the centre's
// title and book month, and the month picker.
#include <QListView>
#include <QTest>

#include "support/qt_printers.h"
#include "ui/statistics/widget/date_filter_pick_widget.h"
#include "ui/widget/month_slider.h"
#include "ui/widget/picker_fixture.h"
#include "ui/widget/zt_date_picker_item_widget.h"
#include "ui/widget/zt_month_picker.h"
#include "ui/widget/zt_year_month_picker.h"
#include "ui/widget/zt_year_picker.h"

namespace {

// Runs the date bar in a window and records each filter it reports. place wraps the caller's
// onChanged so that a report is stored, handed back to the bar and then passed on, which lets a
// chain of clicks carry on from the last result. The tests step with arrows and keys, or open the
// picker and choose there, then compare the reported filters with the bar's title. Only one bar is
// tracked at a time, so tests that need a second one delete the first before placing it.
class DateFilterPickWidgetTest : public PickerFixture {
protected:
    // A bar in the window that stores what it reports, as its owners do.
    DateFilterPickWidget* place(DateFilterPickWidget::Params params) {
        // Copied out first, because the next statement replaces onChanged and the wrapper still
        // has to call the caller's version.
        auto user = params.onChanged;
        params.onChanged = [this, user](const DateFilter& f) {
            reported.append(f);
            // Without this the bar would not be told of the new filter by its owner. The pointer
            // is tested because it turns null once the bar is deleted.
            if (bar) bar->setDateFilter(f);
            if (user) user(f);
        };
        bar = new DateFilterPickWidget(std::move(params), window.get());
        bar->setGeometry(0, 60, 600, 48);
        bar->show();
        flush();
        return bar;
    }

    // Both ends are the midnight that begins their day, so the end value names the last day, not
    // its last moment.
    static DateFilter range(QDate start, QDate end) {
        DateFilter filter;
        filter.setTimeRangeFilter(start.startOfDay(), end.startOfDay());
        return filter;
    }

    // The window is the bar's parent and may delete it; a QPointer then becomes null instead of
    // dangling.
    QPointer<DateFilterPickWidget> bar;
    QList<DateFilter> reported;
};

TEST_F(DateFilterPickWidgetTest, ArrowsStepAndReportNewFilters) {
    place({.dateFilter = DateFilter::create(2024, 1)});
    EXPECT_TRUE(bar->arrowsShown());
    EXPECT_EQ(bar->title(), QStringLiteral("1/2024"));
    bar->previousArrow()->click();
    EXPECT_EQ(reported, QList<DateFilter>{DateFilter::create(2023, 12)});
    EXPECT_EQ(bar->title(), QStringLiteral("12/2023"));
    // From December 2023 the two clicks pass through January 2024 and end in February, so a year
    // boundary is crossed in both directions.
    bar->nextArrow()->click();
    bar->nextArrow()->click();
    EXPECT_EQ(reported.last(), DateFilter::create(2024, 2));

    // Left and Right step while the bar holds the focus.
    bar->centre()->setFocus();
    // The keys go to the centre and then to an arrow button, since the bar must react whichever of
    // its parts has the focus.
    QTest::keyClick(bar->centre(), Qt::Key_Left);
    EXPECT_EQ(reported.last(), DateFilter::create(2024, 1));
    QTest::keyClick(bar->nextArrow(), Qt::Key_Right);
    EXPECT_EQ(reported.last(), DateFilter::create(2024, 2));
}

TEST_F(DateFilterPickWidgetTest, GuardAndLatestDateHoldTheSteps) {
    QList<bool> asked;
    // The guard captures this by reference, so changing it later changes the answer of the bar
    // already on screen.
    bool allow = false;
    place({.dateFilter = DateFilter::create(2025, 6),
           .maxDate = now(),
           .canChange = [&](bool previous) {
               asked.append(previous);
               return allow;
           }});
    bar->previousArrow()->click();
    bar->nextArrow()->click();
    EXPECT_TRUE(reported.isEmpty());
    // The guard is told the direction, true for previous and false for next, and is asked even
    // when its answer is no.
    EXPECT_EQ(asked, (QList<bool>{true, false}));

    allow = true;
    bar->nextArrow()->click();  // June 2025 is today's month
    EXPECT_TRUE(reported.isEmpty());
    bar->previousArrow()->click();
    EXPECT_EQ(reported, QList<DateFilter>{DateFilter::create(2025, 5)});

    // The picker offers no year after maxDate's.
    bar->chooseMonth();
    flush();
    auto* dialog = topRoute() ? topRoute()->findChild<ZTYearMonthPicker*>() : nullptr;
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->monthPicker(), nullptr);
    // 2025 - 1989 is 36 rows, the years 1990 to 2025 with both ends counted.
    EXPECT_EQ(dialog->monthPicker()->yearList()->model()->rowCount(), 2025 - 1989);
}

TEST_F(DateFilterPickWidgetTest, RangeAndAllTimeShowNoArrowsAndPickAMonth) {
    // A default DateFilter stands for all time. Neither it nor a free day range has a neighbouring
    // step, so stepNext must report nothing.
    for (const DateFilter& filter : {DateFilter(), range(QDate(2025, 3, 1), QDate(2025, 3, 15))}) {
        reported.clear();
        place({.dateFilter = filter});
        EXPECT_FALSE(bar->arrowsShown());
        bar->stepNext();
        EXPECT_TRUE(reported.isEmpty());
        // Enter on the centre opens the picker at the current month.
        bar->centre()->setFocus();
        QTest::keyClick(bar->centre(), Qt::Key_Return);
        flush();
        auto* dialog = topRoute() ? topRoute()->findChild<ZTYearMonthPicker*>() : nullptr;
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->mode(), ZTYearMonthPicker::Mode::month);
        EXPECT_EQ(dialog->monthPicker()->highlightedYear(), 2025);
        // Month cells count from 0: index 5 is June, the current month in this fixture, and index
        // 2 below is March.
        EXPECT_TRUE(dialog->monthPicker()->monthCells().at(5)->isSelected());
        dialog->monthPicker()->monthCells().at(2)->click();
        flush();
        EXPECT_EQ(reported, QList<DateFilter>{DateFilter::create(2025, 3)});
        // The picked month came back to the bar through the wrapper in place, and a month filter
        // can be stepped again.
        EXPECT_TRUE(bar->arrowsShown());
        delete bar;
    }
}

TEST_F(DateFilterPickWidgetTest, YearPickGivesAYearFilter) {
    place({.dateFilter = DateFilter::newYearFilter(2024)});
    EXPECT_EQ(bar->title(), QStringLiteral("2024"));
    bar->chooseMonth();
    flush();
    auto* dialog = topRoute()->findChild<ZTYearMonthPicker*>();
    // A year filter opens the picker with its year page, and the pick comes back as a year filter
    // rather than a month.
    ASSERT_NE(dialog->yearPicker(), nullptr);
    dialog->yearPicker()->tapYear(2021);
    flush();
    EXPECT_EQ(reported, QList<DateFilter>{DateFilter::newYearFilter(2021)});
}

TEST_F(DateFilterPickWidgetTest, CentreShowsTheBookMonthAndTheBuiltTitle) {
    Book book(7, QStringLiteral("u1"));
    BookConfig config;
    config.setRangeValue(QStringLiteral("m5"));
    book.config = config;
    place({.dateFilter = DateFilter::create(2024, 3), .bookFilter = BookFilter(book)});
    // value() needs the book's range text to exist, so the test also proves that this
    // configuration gives one.
    EXPECT_EQ(bar->subtitle(), BookConfig::getRangDisplay(&config, 2024, 3, true).value());
    EXPECT_FALSE(bar->subtitle().isEmpty());

    // A calendar-month book, or a year, has one line.
    bar->setBookFilter(BookFilter(Book(8, QStringLiteral("u1"))));
    EXPECT_TRUE(bar->subtitle().isEmpty());
    delete bar;

    place({.dateFilter = DateFilter::create(2024, 3),
           .titleBuilder = [](const DateFilter& f) -> std::optional<QString> {
               // An empty optional means the builder declines, and the bar falls back to its own
               // title, "3/2024".
               if (f.isMonthFilter()) return std::nullopt;
               return QStringLiteral("Custom");
           }});
    EXPECT_EQ(bar->title(), QStringLiteral("3/2024"));
    bar->setDateFilter(range(QDate(2025, 3, 1), QDate(2025, 3, 15)));
    EXPECT_EQ(bar->title(), QStringLiteral("Custom"));
}

TEST_F(DateFilterPickWidgetTest, Looks) {
    Book book(7, QStringLiteral("u1"));
    BookConfig config;
    config.setRangeValue(QStringLiteral("m5"));
    book.config = config;
    renderLooks(
        QStringLiteral("date_filter_pick_widget"),
        [&] {
            place({.dateFilter = DateFilter::create(2024, 3), .bookFilter = BookFilter(book), .expand = true});
            // Replaces the fixed 600 by 48 from place, so each look uses the full window width and
            // the height the bar asks for.
            bar->setGeometry(0, 60, window->width(), bar->sizeHint().height());
            EXPECT_GE(bar->centre()->width(), bar->centre()->sizeHint().width());
        },
        [&] { delete bar; });
}

}  // namespace
