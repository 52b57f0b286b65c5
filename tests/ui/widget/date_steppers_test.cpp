// The date filter drawer, the month slider and the range-year switch.
#include <QListView>
#include <QToolButton>

#include "support/qt_printers.h"
#include "support/recording_toasts.h"
#include "ui/widget/category_date_provider.h"
#include "ui/widget/date_filter_drawer.h"
#include "ui/widget/month_slider.h"
#include "ui/widget/picker_fixture.h"
#include "ui/widget/range_year_switch_widget.h"
#include "ui/widget/zt_chip.h"
#include "ui/widget/zt_date_picker_item_widget.h"
#include "ui/widget/zt_month_picker.h"

namespace {

// Checks the month and year widgets by setting them up with a known filter, clicking them and
// reading back texts, marks and reports. A choice in the drawer or the year switch comes back
// through the callback given to its constructor, while the slider writes to the shared
// CategoryDateProvider and is read from there. That provider outlives a single test, so it is
// reset before each one. The expected values take June 2025 as the current month unless a test
// calls setNow first.
class DateSteppersTest : public PickerFixture {
protected:
    // Without the provider reset, a period chosen in one test would still be selected in the next,
    // and the slider test counts on starting with the current year.
    void SetUp() override {
        PickerFixture::SetUp();
        ToastSink::install(&toasts);
        CategoryDateProvider::resetForTests();
    }
    // The installed sink is a member of this object, so it is taken out before the object goes;
    // otherwise the global pointer would outlive it.
    void TearDown() override {
        ToastSink::install(nullptr);
        PickerFixture::TearDown();
    }

    // Both ends are midnights, and an end month is given by its first day: April 2025 is
    // 2025-04-01, not the 30th. This is the form the drawer reports, so the comparisons below
    // depend on it.
    static DateFilter range(QDate start, QDate end) {
        DateFilter filter;
        filter.setTimeRangeFilter(QDateTime(start, QTime(0, 0)), QDateTime(end, QTime(0, 0)));
        return filter;
    }

    RecordingToastSink toasts;
};

using Chip = DateFilterDrawer::Chip;

TEST_F(DateSteppersTest, DrawerMarksTheChipOfTheOwnersFilter) {
    const struct {
        const char* name;
        DateFilter filter;
        // With no value here the comparison with a chip is false for every chip, so the case
        // expects none to be marked.
        std::optional<Chip> marked;
    } cases[] = {
        {"the current year", DateFilter::newYearFilter(2025), Chip::thisYear},
        {"last year", DateFilter::newYearFilter(2024), Chip::lastYear},
        {"last and this year", DateFilter::newMonthFilter().convertThis2Year(), Chip::this2Year},
        {"all time", DateFilter(), Chip::all},
        {"the current month", DateFilter::create(2025, 6), std::nullopt},
        {"two years ago", DateFilter::newYearFilter(2023), std::nullopt},
        {"a custom range", range(QDate(2025, 1, 1), QDate(2025, 3, 1)), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DateFilterDrawer drawer(c.filter, {});
        // The chips are reached by casting 0 to chipCount - 1, which relies on enumerators
        // numbered from 0 without gaps.
        for (int chip = 0; chip < DateFilterDrawer::chipCount; ++chip) {
            EXPECT_EQ(drawer.isMarked(Chip(chip)), c.marked == Chip(chip)) << chip;
            EXPECT_EQ(drawer.chip(Chip(chip))->look().bold, c.marked == Chip(chip)) << chip;
        }
        // The custom months start out empty whatever the filter is: even the case with a range
        // from January to March shows the placeholder texts and no confirm chip.
        EXPECT_EQ(drawer.startChip()->text(), QStringLiteral("Start month"));
        EXPECT_EQ(drawer.endChip()->text(), QStringLiteral("End month"));
        EXPECT_FALSE(drawer.confirmChip()->isVisibleTo(&drawer));
    }
    DateFilterDrawer drawer(DateFilter(), {});
    EXPECT_EQ(drawer.chip(Chip::this2Year)->text(), QStringLiteral("2024 ~ 2025"));
}

// Defaults are relative to the clock: this month, the month before, last year and the two-year
// span count, while all time and 2023 do not.
TEST_F(DateSteppersTest, DefaultFilters) {
    EXPECT_TRUE(DateFilterDrawer::isDefaultDateFilter(DateFilter::create(2025, 6)));
    EXPECT_TRUE(DateFilterDrawer::isDefaultDateFilter(DateFilter::create(2025, 5)));
    EXPECT_TRUE(DateFilterDrawer::isDefaultDateFilter(DateFilter::newYearFilter(2024)));
    EXPECT_TRUE(DateFilterDrawer::isDefaultDateFilter(DateFilter::newMonthFilter().convertThis2Year()));
    EXPECT_FALSE(DateFilterDrawer::isDefaultDateFilter(DateFilter()));
    EXPECT_FALSE(DateFilterDrawer::isDefaultDateFilter(DateFilter::newYearFilter(2023)));
    // In January, December of last year is last month.
    setNow(QDateTime(QDate(2025, 1, 20), QTime(9, 0)));
    EXPECT_TRUE(DateFilterDrawer::isDefaultDateFilter(DateFilter::create(2024, 12)));
}

TEST_F(DateSteppersTest, DrawerQuickChoicesAndCustomSpans) {
    QList<DateFilter> reported;
    DateFilterDrawer drawer(DateFilter::create(2025, 6), [&](const DateFilter& f) { reported.append(f); });
    drawer.chip(Chip::lastYear)->click();
    // A fatal check, because last() must not be called on an empty list.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.last(), DateFilter::newYearFilter(2024));
    EXPECT_TRUE(drawer.isMarked(Chip::lastYear));
    // A marked chip applies its choice again.
    drawer.chip(Chip::lastYear)->click();
    EXPECT_EQ(reported.size(), 2);

    drawer.setCustomMonth(true, 2025, 2);
    EXPECT_EQ(drawer.startChip()->text(), QStringLiteral("2/2025"));
    // One month is not enough to confirm; the chip appears once both ends are set.
    EXPECT_FALSE(drawer.confirmChip()->isVisibleTo(&drawer));
    drawer.setCustomMonth(false, 2025, 4);
    EXPECT_TRUE(drawer.confirmChip()->isVisibleTo(&drawer));
    drawer.confirmChip()->click();
    ASSERT_EQ(reported.size(), 3);
    // The months 2 and 4 are reported as the first days of February and April.
    EXPECT_EQ(reported.last(), range(QDate(2025, 2, 1), QDate(2025, 4, 1)));
    EXPECT_FALSE(drawer.isMarked(Chip::lastYear));

    // A start after the end is refused with the catalog's message.
    drawer.setCustomMonth(true, 2025, 5);
    drawer.confirmChip()->click();
    // May to April is refused before the callback runs, so the count stays at 3 and the earlier
    // months remain for the next step to correct.
    EXPECT_EQ(reported.size(), 3);
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Start date cannot be later than end date")});
    // The same month at both ends is a one-month span.
    drawer.setCustomMonth(false, 2025, 5);
    drawer.confirmChip()->click();
    EXPECT_EQ(reported.last(), range(QDate(2025, 5, 1), QDate(2025, 5, 1)));

    // A quick choice forgets the custom months.
    drawer.chip(Chip::all)->click();
    EXPECT_EQ(reported.last(), DateFilter());
    EXPECT_FALSE(drawer.customStart());
    EXPECT_EQ(drawer.startChip()->text(), QStringLiteral("Start month"));
}

// The picker starts on the first month of a custom range, and on the current month when the filter
// is a whole year, even if that year is 2020.
TEST_F(DateSteppersTest, DrawerStartPickerOpensOnTheRangesMonth) {
    for (const bool withRange : {true, false}) {
        SCOPED_TRACE(withRange);
        const DateFilter filter = withRange ? range(QDate(2022, 3, 1), QDate(2022, 8, 1)) : DateFilter::newYearFilter(2020);
        DateFilterDrawer::show(window.get(), filter, {});
        flush();
        auto* drawer = topRoute()->findChild<DateFilterDrawer*>();
        ASSERT_NE(drawer, nullptr);
        drawer->startChip()->click();
        flush();
        // The same call as for the drawer now looks in another route, since the picker has opened
        // on top of it.
        auto* picker = topRoute()->findChild<ZTMonthPicker*>();
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->highlightedYear(), withRange ? 2022 : 2025);
        // Cells count from 0, so 2 is March and 5 is June; the click on cell 6 below therefore
        // gives July.
        EXPECT_EQ(picker->monthCells().at(withRange ? 2 : 5)->isSelected(), true);
        picker->monthCells().at(6)->click();
        flush();
        // The month dialog closed itself; the drawer stays.
        EXPECT_EQ(topRoute()->findChild<DateFilterDrawer*>(), drawer);
        EXPECT_EQ(drawer->customStart(), QDateTime(QDate(withRange ? 2022 : 2025, 7, 1), QTime(0, 0)));
        // Closes the drawer so that the next pass finds its own one on top.
        topRoute()->close();
        flush();
    }
}

TEST_F(DateSteppersTest, SliderChipList) {
    const QList<DateFilter> march = MonthSliderModel::buildChips(QDate(2025, 3, 10));
    // Each year chip comes before its months, newest first. 2025 gives 1 + 3 chips up to March,
    // and the eleven years 2014 to 2024 give 13 each: 4 + 143 = 147. In June there are three
    // months more, hence 150.
    ASSERT_EQ(march.size(), 147);
    EXPECT_EQ(march.mid(0, 6), (QList<DateFilter>{DateFilter::create(2025), DateFilter::create(2025, 3), DateFilter::create(2025, 2),
                                                   DateFilter::create(2025, 1), DateFilter::create(2024),
                                                   DateFilter::create(2024, 12)}));
    EXPECT_EQ(march.last(), DateFilter::create(2014, 1));
    EXPECT_EQ(MonthSliderModel::buildChips(QDate(2025, 6, 1)).size(), 150);
    EXPECT_EQ(MonthSliderModel::chipLabel(DateFilter::create(2025)), QStringLiteral("2025"));
    EXPECT_EQ(MonthSliderModel::chipLabel(DateFilter::create(2025, 3)), QStringLiteral("3/2025"));
}

TEST_F(DateSteppersTest, SliderSetsThePeriod) {
    int changes = 0;
    // The listener refers to a local variable, so it has to be removed before the test returns.
    // The checks here are non-fatal, which ensures that the removal at the end is reached.
    const int id = CategoryDateProvider::instance().addListener([&] { ++changes; });
    MonthSlider slider;
    MonthSliderModel* model = slider.model();
    // Collects every selected row instead of the first, so a chip left selected by mistake shows
    // up.
    auto selectedRows = [&] {
        QList<int> rows;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r).data(MonthSliderModel::SelectedRole).toBool()) rows.append(r);
        return rows;
    };
    EXPECT_EQ(selectedRows(), QList<int>{0});  // the current year at start
    slider.tapChip(0);
    // Tapping the chip that is already selected does not notify the listeners.
    EXPECT_EQ(changes, 0);
    slider.tapChip(2);  // May 2025
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(CategoryDateProvider::instance().state(), DateFilter::create(2025, 5));
    EXPECT_EQ(selectedRows(), QList<int>{2});
    // By keys: the current chip with Enter.
    slider.list()->setCurrentIndex(model->index(7));
    QTest::keyClick(slider.list(), Qt::Key_Return);
    // Row 0 is 2025 and rows 1 to 6 are June down to January, so row 7 is the year 2024.
    EXPECT_EQ(CategoryDateProvider::instance().state(), DateFilter::create(2024));
    // A custom range set elsewhere selects nothing.
    CategoryDateProvider::instance().setState(range(QDate(2025, 1, 1), QDate(2025, 2, 1)));
    EXPECT_TRUE(selectedRows().isEmpty());
    CategoryDateProvider::instance().removeListener(id);
}

TEST_F(DateSteppersTest, RangeYearSwitchSteps) {
    setNow(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    QList<Pair<int, int>> reported;
    // The 4 is the distance between the first and last year, so a window covers five years and one
    // step moves it by five. The -1 stands for no smallest year, and 2024 is the largest.
    RangeYearSwitchWidget bounded([&](const Pair<int, int>& p) { reported.append(p); }, 4, -1, 2024);
    EXPECT_EQ(bounded.title(), QStringLiteral("2020-2024"));
    // Building the widget reports nothing; only the clicks do.
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_FALSE(bounded.rightButton()->isEnabled());
    EXPECT_TRUE(bounded.leftButton()->isEnabled());
    bounded.leftButton()->click();
    EXPECT_EQ(bounded.title(), QStringLiteral("2015-2019"));
    EXPECT_TRUE(bounded.rightButton()->isEnabled());
    bounded.rightButton()->click();
    EXPECT_EQ(reported, (QList<Pair<int, int>>{{2015, 2019}, {2020, 2024}}));
    EXPECT_FALSE(bounded.rightButton()->isEnabled());
    // Without a smallest year the left arrow never stops.
    for (int i = 0; i < 500; ++i) bounded.leftButton()->click();
    // At five years a click, 500 clicks ask for 2500 years back, past year zero, and the arrow
    // must still be enabled.
    EXPECT_TRUE(bounded.leftButton()->isEnabled());
    // Bounds that clamp to one year show that year alone.
    RangeYearSwitchWidget single({}, 4, 2024, 2024);
    // The window would be 2020 to 2024, but the smallest year lifts its start to 2024. With equal
    // ends the title drops the dash.
    EXPECT_EQ(single.startYear(), 2024);
    EXPECT_EQ(single.endYear(), 2024);
    EXPECT_EQ(single.title(), QStringLiteral("2024"));
    EXPECT_FALSE(single.leftButton()->isEnabled());
    EXPECT_FALSE(single.rightButton()->isEnabled());
}

TEST_F(DateSteppersTest, Renders) {
    renderLooks(QStringLiteral("date_filter_drawer"),
                [&] {
                    DateFilterDrawer::show(window.get(), DateFilter::newYearFilter(2024), {});
                    flush();
                    // Both months are set so that the picture includes the confirm chip.
                    topRoute()->findChild<DateFilterDrawer*>()->setCustomMonth(true, 2025, 2);
                    topRoute()->findChild<DateFilterDrawer*>()->setCustomMonth(false, 2025, 4);
                },
                [&] { topRoute()->close(); });
    renderLooks(QStringLiteral("month_slider"),
                [&] {
                    auto* box = new QWidget();
                    auto* column = new QVBoxLayout(box);
                    column->addWidget(new MonthSlider());
                    auto* arrows = new QHBoxLayout();
                    arrows->addWidget(new MonthSwitchArrowButton(true, {}));
                    arrows->addWidget(new QLabel(QStringLiteral("6/2025")));
                    arrows->addWidget(new MonthSwitchArrowButton(false, {}));
                    arrows->addStretch(1);
                    arrows->addWidget(new RangeYearSwitchWidget({}, 4, -1, 2025));
                    // The row's widgets have no parent until this call; adding the layout to the
                    // column hands them to the box.
                    column->addLayout(arrows);
                    box->resize(std::min(window->width() - 40, 700), 140);
                    showPanelRoute(window.get(), box, true);
                },
                [&] { topRoute()->close(); });
}

}  // namespace
