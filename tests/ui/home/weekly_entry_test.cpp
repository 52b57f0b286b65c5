// The weekly card: shown only for a period holding today, its chart, and
// the setting sheet, looked at in both themes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "home/weekly_entry_helper.h"
#include "home/weekly_entry_stat_notifier.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "ui/chart/bar_chart_view.h"
#include "ui/home/budget_dashboard_fixture.h"
#include "ui/home/weeklyentry/weekly_entry_widget.h"
#include "ui/widget/process_button.h"
#include "ui/widget/switch_button.h"

namespace {

// Stores one week of bills in the database for the card, with spending and income on the same
// Tuesday so that a mix-up of the two types shows in the numbers. The entry provider is reset on
// both sides of each test, because it is shared and would carry one test's data into the next.
class WeeklyEntryTest : public BudgetDashboardFixture {
protected:
    void SetUp() override {
        BudgetDashboardFixture::SetUp();
        weeklyEntryDataProvider().resetForTests();
        // Today is Friday 21 June 2024; the week starts on Monday the 17th.
        saveBills({bdBill(1, 0, 30, cate(10), bdLocalSecs(2024, 6, 17)), bdBill(2, 1, 50, cate(30), bdLocalSecs(2024, 6, 18)),
                   bdBill(3, 0, 80, cate(20), bdLocalSecs(2024, 6, 18, 9)), bdBill(4, 0, 12.5, cate(10), bdLocalSecs(2024, 6, 21, 8))});
    }
    void TearDown() override {
        weeklyEntryDataProvider().resetForTests();
        BudgetDashboardFixture::TearDown();
    }
    WeeklyEntryWidget* card() { return pushHost(new WeeklyEntryWidget, 420, new QWidget); }
};

TEST_F(WeeklyEntryTest, CardShowsOnlyForAPeriodHoldingToday) {
    WeeklyEntryWidget* w = card();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("This Week"));
    // The three spending bills add up to 30 + 80 + 12.5 = 122.50. The income of 50 is left out.
    EXPECT_EQ(w->totalLabel()->text(), QStringLiteral("Total 122.50"));
    ASSERT_NE(w->chartWidget(), nullptr);
    EXPECT_EQ(w->chartWidget()->dayLabels(), (QStringList{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
    // Index 1 is Tuesday the 18th: its spending of 80 stands alone, without the same day's income
    // of 50 taken off.
    EXPECT_EQ(w->chartWidget()->valueLabels().at(1), QStringLiteral("80.00"));
    for (bool dark : {false, true}) {
        setDark(dark);
        grabTo(w->parentWidget(), dark ? "weekly_card_dark" : "weekly_card_light");
    }
    setDark(false);
    // May does not hold 21 June, so the card hides. Going back to June below brings it back
    // without any new choice being stored.
    homeTimeProvider().set(DateFilter::create(2024, 5));
    settle();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(WeeklyEntryHelper::showWeeklyEntry(-1), 1);  // the stored choice stays
    homeTimeProvider().set(DateFilter::create(2024, 6));
    settle();
    EXPECT_TRUE(w->isVisible());
}

TEST_F(WeeklyEntryTest, ChartColoursAndLabelsByDataType) {
    struct Case {
        int code;
        QStringList labels;
        QList<int> colorTypes;  // bill type whose colour each day has
    } const cases[] = {
        {22, {"", "", "", "", "", "", ""}, {1, 1, 1, 1, 1, 1, 1}},  // last 7 days of income: the 18th has 50
        {13, {"-30.00", "-30.00", "0.00", "0.00", "-12.50", "0.00", "0.00"}, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Stores the code first and rebuilds the parameters after it, so that the chart is drawn
        // for the code of this case.
        WeeklyEntryHelper::setWeeklyEntry(-1, c.code);
        WeeklyEntryWidget::rebuildParams();
        // Filled straight from a list of bills, so the chart is tested without the database or the
        // provider.
        WeeklyEntryData data;
        data.refresh(c.code, {bdBill(1, 0, 30, cate(10), bdLocalSecs(2024, 6, 17)), bdBill(2, 1, 50, cate(30), bdLocalSecs(2024, 6, 18)),
                              bdBill(3, 0, 80, cate(20), bdLocalSecs(2024, 6, 18, 9)), bdBill(4, 0, 12.5, cate(10), bdLocalSecs(2024, 6, 21, 8))});
        WeeklyChartWidget chart(data, 2.6);
        QList<int> types;
        const ThemeData& t = base::theme();
        // A bar counts as 1 when it has the income colour and as 0 otherwise. For code 22 all
        // seven bars are expected in the income colour, including the days without income.
        for (const QColor& color : chart.barColors()) types << (color == base::getBillColor(1, t.isDark, t.textMain) ? 1 : 0);
        EXPECT_EQ(types, c.colorTypes) << c.code;
        // Code 13 shows income less spending for each day: the 18th gives 50 - 80 = -30.00, and a
        // day without bills still reads 0.00.
        if (c.code == 13) { EXPECT_EQ(chart.valueLabels(), c.labels) << c.code; }
    }
    // An income week with income shows labels; a spending week without
    // spending shows none.
    WeeklyEntryData spendless;
    // Code 1 counts spending, and the only bill here is income. Seven empty labels are expected,
    // one for each day, where code 13 would write 0.00.
    spendless.refresh(1, {bdBill(2, 1, 50, cate(30), bdLocalSecs(2024, 6, 18))});
    WeeklyChartWidget empty(spendless, 2.6);
    EXPECT_EQ(empty.valueLabels(), QStringList(7, QString()));
}

TEST_F(WeeklyEntryTest, SettingSheetChoosesAndStoresPerBook) {
    // The range gives the first digit and the type, when not 0, adds a second one: range 2 with
    // type 2 is 23, and range 2 with type 0 is plain 2. Range 0 is -1. Code 14 matches no type, so
    // the sheet opens it as range 0 and it comes back as -1.
    struct Initial {
        int code, range, type;
    } const initials[] = {{1, 1, 0}, {12, 1, 1}, {13, 1, 2}, {2, 2, 0}, {22, 2, 1}, {23, 2, 2}, {-1, 0, 0}, {14, 0, 0}};
    for (const Initial& i : initials) {
        WeeklyEntrySettingSheet sheet(i.code, [](int) {});
        EXPECT_EQ(sheet.rangeIndex(), i.range) << i.code;
        EXPECT_EQ(sheet.typeIndex(), i.type) << i.code;
        EXPECT_EQ(WeeklyEntrySettingSheet::codeOf(i.range, i.type), i.code == 14 ? -1 : i.code) << i.code;
    }
    // A choice under another key, read again at the end to show that the card's own changes leave
    // it alone.
    WeeklyEntryHelper::setWeeklyEntry(7, 2);
    BdToasts toasts;
    ToastSink::install(&toasts);
    WeeklyEntryWidget* w = card();
    QTest::mouseClick(w->moreButton(), Qt::LeftButton);
    flush();
    auto* sheet = window->findChild<WeeklyEntrySettingSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->typeRow()->isVisible());
    sheet->typeSwitch()->tapSegment(2);
    sheet->rangeSwitch()->tapSegment(2);
    shot("weekly_setting_sheet");
    // Range 0 has no type to choose, so the type row hides. The type picked before must survive
    // this, which the index of 2 checks once the row is back.
    sheet->rangeSwitch()->tapSegment(0);
    EXPECT_FALSE(sheet->typeRow()->isVisible());
    sheet->rangeSwitch()->tapSegment(2);
    EXPECT_TRUE(sheet->typeRow()->isVisible());
    EXPECT_EQ(sheet->typeIndex(), 2);
    sheet->_onConfirm();
    settle();
    EXPECT_EQ(WeeklyEntryHelper::showWeeklyEntry(-1), 23);
    EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("Last 7 Days"));

    QTest::mouseClick(w->moreButton(), Qt::LeftButton);
    flush();
    // The click opens a new sheet, so the pointer to the confirmed one must not be used again.
    sheet = window->findChild<WeeklyEntrySettingSheet*>();
    ASSERT_NE(sheet, nullptr);
    // Confirming range 0 stores -1 and hides the card. The toast list is compared whole, so the
    // earlier confirm of 23 must have shown none.
    sheet->rangeSwitch()->tapSegment(0);
    sheet->_onConfirm();
    settle();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(WeeklyEntryHelper::showWeeklyEntry(-1), -1);
    EXPECT_EQ(WeeklyEntryHelper::showWeeklyEntry(7), 2);
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Can be re-enabled in settings")});
    // The sink is a local variable, so it is withdrawn before it goes out of scope.
    ToastSink::install(nullptr);
}

}  // namespace
