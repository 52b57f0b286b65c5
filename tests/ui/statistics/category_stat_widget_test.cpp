// The category statistics row: its share text, its bar and its colour,
// and the sub-category sheet's rows: which statistics, in what order, with
// what colours and totals.
#include <gtest/gtest.h>

#include "bean/category.h"
#include "ui/statistics/category_stat_widget.h"
#include "ui/statistics/pie_chart_wrappers.h"
#include "ui/statistics/sub_cate_stat_list_sheet.h"

namespace {

// Checks the category row and the row list of the sub-category sheet as plain values, without
// showing a window. The helper here builds the statistics the tests feed in: type 1 books the
// amount as income, any other type as spending, and self is the part that belongs to the
// category's own bills rather than to its children. A row turns value and total into a share text
// and a bar length, and type and index into a colour. buildRows fills those same fields from a
// parent statistic, so the later tests rely on the rules the earlier ones check.
CategoryStat categoryStatWidgetStat(const QString& name, qint64 id, double spend, double self = 0, int type = 0) {
    Category c(name, type);
    c.id = id;
    CategoryStat s(c);
    if (type == 1) s.statSet.addPureIncome(spend);
    else s.statSet.addPureSpend(spend);
    s.selfValue = self;
    return s;
}

}  // namespace

TEST(CategoryStatWidgetTest, ShareTextAndBarFill) {
    struct Case {
        double value, total;
        const char* text;
        double fill;
    } const cases[] = {
        {70, 100, " 70.0%", 0.70},   {25, 200, " 12.5%", 0.125}, {1, 30, " 3.33%", 1.0 / 30},
        {2, 100, " 2.0%", 0.02},     {100, 100, " 100.0%", 1},   {1.99, 100, " <2%", 0.0199},
        {0.4, 100, " <2%", 0.01},    {5, 0, " <2%", 0.01},       {0, 0, " <2%", 0.01},
        {2, 3, " 66.67%", 2.0 / 3},
    };
    for (const Case& c : cases) {
        CategoryStatWidget row;
        row.value = c.value;
        row.total = c.total;
        EXPECT_EQ(row.percentText(), QString::fromUtf8(c.text)) << c.value << " of " << c.total;
        EXPECT_NEAR(row.barFill(), c.fill, 1e-9) << c.value << " of " << c.total;
    }
}

TEST(CategoryStatWidgetTest, ColourFollowsThePaletteOfTheTypeAndWraps) {
    for (int type : {0, 1}) {
        const int n = int(CategoryPieChartWrapper::palette(type).size());
        CategoryStatWidget row;
        row.type = type;
        // An index equal to the palette's size is one past the end and comes back to the first
        // colour.
        row.index = n;
        EXPECT_EQ(row.color(), CategoryPieChartWrapper::paletteColor(type, 0)) << "type " << type;
        row.index = 1;
        EXPECT_EQ(row.color(), CategoryPieChartWrapper::paletteColor(type, 1));
    }
    CategoryStatWidget other;
    other.type = -1;
    other.index = 2;
    EXPECT_EQ(other.color(), CategoryPieChartWrapper::paletteColor(0, 2)) << "any type but income uses spending";
}

TEST(CategoryStatWidgetTest, TapTellsTheStatisticAndIndex) {
    CategoryStatWidget row;
    row.stat = categoryStatWidgetStat(QStringLiteral("Food"), 7, 10);
    row.index = 4;
    row.tap();  // without a callback nothing happens
    QString told;
    int index = -1;
    // The callback gets both the statistic and the row's index; starting from -1 shows that the
    // index was really delivered.
    row.callback = [&](const CategoryStat& s, int i) {
        told = s.title();
        index = i;
    };
    row.tap();
    EXPECT_EQ(told, QStringLiteral("Food"));
    EXPECT_EQ(index, 4);
}

TEST(SubCateStatListSheetTest, RowsPutOwnBillsFirstWhenAnyAndSortByAmount) {
    // The parent's 100 is made up of 30 of its own, 20 for Snacks and 50 for Dinner.
    CategoryStat food = categoryStatWidgetStat(QStringLiteral("Food"), 1, 100, 30);
    food.subList = QList<CategoryStat>{categoryStatWidgetStat(QStringLiteral("Snacks"), 2, 20),
                                       categoryStatWidgetStat(QStringLiteral("Dinner"), 3, 50)};
    // The 3 is the colour index given to the first row. It counts on after sorting, so Dinner with
    // the largest amount takes 3, whatever its place in subList.
    const QList<CategoryStatWidget> rows = SubCateStatListSheet::buildRows(food, 3, {}, std::nullopt);
    ASSERT_EQ(rows.size(), 3);
    QStringList names;
    QList<double> values;
    QList<int> indexes;
    for (const CategoryStatWidget& r : rows) {
        names << r.stat.title();
        values << r.value;
        indexes << r.index;
        EXPECT_EQ(r.total, 100) << "every share refers to the parent's total";
        EXPECT_FALSE(r.last);
    }
    EXPECT_EQ(names, (QStringList{"Dinner", "Food", "Snacks"}));
    EXPECT_EQ(values, (QList<double>{50, 30, 20})) << "the parent's row shows its own bills only";
    EXPECT_EQ(indexes, (QList<int>{3, 4, 5})) << "colours go on from the parent's row";
    EXPECT_EQ(rows.at(0).percentText(), QStringLiteral(" 50.0%"));

    // Without own bills the parent is not a row; income keeps its palette.
    CategoryStat salary = categoryStatWidgetStat(QStringLiteral("Salary"), 9, 80, 0, 1);
    salary.subList = QList<CategoryStat>{categoryStatWidgetStat(QStringLiteral("Bonus"), 10, 80, 0, 1)};
    const QList<CategoryStatWidget> income = SubCateStatListSheet::buildRows(salary, 0, {}, std::nullopt);
    ASSERT_EQ(income.size(), 1);
    EXPECT_EQ(income.at(0).stat.title(), QStringLiteral("Bonus"));
    EXPECT_EQ(income.at(0).type, 1);
    EXPECT_EQ(income.at(0).percentText(), QStringLiteral(" 100.0%"));
}

TEST(SubCateStatListSheetTest, TitleIsTheParentsNameWithTheFixedSuffix) {
    EXPECT_EQ(SubCateStatListSheet::titleOf(categoryStatWidgetStat(QStringLiteral("Food"), 1, 1)),
              QStringLiteral("Food - Subcategories"));
    // A statistic without a name still gets the suffix, with its leading space kept.
    EXPECT_EQ(SubCateStatListSheet::titleOf(CategoryStat()), QStringLiteral(" - Subcategories"));
}
