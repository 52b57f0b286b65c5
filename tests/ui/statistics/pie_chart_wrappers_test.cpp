// The category and member rings: labels, palettes, the empty forms, the
// ring widths by window size, the member section's own switch and the
// sections on the statistics page.
#include <QListView>
#include <QPieSeries>
#include <QStandardItemModel>
#include <QTest>

#include "../base/shell_fixture.h"
#include "bean/stat/base_stat.h"
#include "core/kv/kv.h"
#include "bean/stat/time_range_statistics.h"
#include "generated/l10n/s.h"
#include "ui/chart/chart_support.h"
#include "ui/statistics/pie_chart_wrappers.h"
#include "ui/widget/switch_button.h"

namespace {

// The kind picks the side that gets the value: type 1 adds it as income and every other type as
// spending. Tests give the pie builder the same type as the categories they make here.
CategoryStat pieWrapperCategory(qint64 id, const QString& name, int type, double value) {
    Category c(name, type);
    c.id = id;
    CategoryStat stat(c);
    if (type == 1) stat.statSet.addPureIncome(value);
    else stat.statSet.addPureSpend(value);
    return stat;
}

// A zero amount is not added at all, so a member built with an income of 0 has nothing recorded on
// that side. The member section test uses this for a person without income.
MemberStat pieWrapperMember(const QString& id, const QString& name, double spend, double income) {
    MemberStat m;
    m.userid = id;
    m.userName = name;
    if (spend > 0) m.statSet.addPureSpend(spend);
    if (income > 0) m.statSet.addPureIncome(income);
    return m;
}

// SetUp starts the base window before KV and the chart switch, and TearDown resets KV last, so KV
// is still there while the base class takes the window down.
class PieChartWrappersTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        KV::init();
        // This switch belongs to the whole process, not to one view, so TearDown must turn it back
        // on. With animations off, sizes and label rectangles read after a flush are the final
        // ones.
        chart_support::setAnimationsEnabled(false);
    }
    void TearDown() override {
        chart_support::setAnimationsEnabled(true);
        ShellFixture::TearDown();
        KV::resetForTests();
    }
    QWidget* host() { return window->centralWidget(); }
};

}  // namespace

// Covers both forms of a label. As a share, 25 of 200 gives 12.50%. As a value, 120 loses its
// decimals while 120.5 is padded to 120.50. A total of 0 must give 0.00% instead of a division by
// zero, and an empty name still leaves the space before the number.
TEST_F(PieChartWrappersTest, SliceLabels) {
    struct Case {
        QString name;
        double value, total;
        bool showValue;
        QString label;
    };
    const Case cases[] = {
        {"Food", 25, 200, false, "Food 12.50%"},
        {"Food", 120, 200, true, "Food 120"},
        {"Food", 120.5, 200, true, "Food 120.50"},
        {"Food", 25, 0, false, "Food 0.00%"},
        {"", 50, 200, false, " 25.00%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        EXPECT_EQ(CategoryPieChartWrapperState::sliceLabel(c.name, c.value, c.total, c.showValue), c.label);
    }
}

// Fourteen categories are enough to run past the end of either palette, as the longer one repeats
// at index 13.
TEST_F(PieChartWrappersTest, PalettesWrapAndEmptyRingIsGrey) {
    for (int type : {0, 1}) {
        QList<CategoryStat> stats;
        // The values run from 14 down to 1 and add up to 14 * 15 / 2 = 105, the total passed to
        // buildSlices below. Ids start at 1, so the first slice has the key "1".
        for (int i = 0; i < 14; ++i) stats.append(pieWrapperCategory(i + 1, QStringLiteral("C%1").arg(i), type, 14 - i));
        const QList<PieSlice> slices = CategoryPieChartWrapperState::buildSlices(stats, 105, type);
        // The index at which the first colour returns: 13 for income, 11 for spending. A colour
        // added to or removed from a palette changes this number.
        const int wrap = type == 1 ? 13 : 11;
        EXPECT_EQ(slices.at(wrap).color, slices.at(0).color) << type;
        // The slice just before the wrap must not have the first colour yet, which rules out a
        // palette that repeats one step early.
        EXPECT_NE(slices.at(wrap - 1).color, slices.at(0).color) << type;
        EXPECT_EQ(slices.at(0).key, QStringLiteral("1"));
    }
    // paletteColor takes the raw index and wraps it itself, so 13 for income and 11 for spending
    // both land on the first colour of their palette.
    EXPECT_EQ(CategoryPieChartWrapperState::paletteColor(1, 13), QColor::fromRgba(0xFF00C853));
    EXPECT_EQ(CategoryPieChartWrapperState::paletteColor(0, 11), QColor::fromRgba(0xFFFD663F));

    // With no categories the builder still returns a view: one grey slice fills the ring, and the
    // centre shows the total as 0.00.
    PieChartView* empty = CategoryPieChartWrapperState::buildCategoryPieChart(host(), {}, 0, 0, 0, false, true);
    EXPECT_EQ(empty->options().seriesId, QStringLiteral("Empty-Pie"));
    EXPECT_TRUE(empty->isEmptyForm());
    EXPECT_EQ(empty->drawnColors(), QList<QColor>{QColor::fromRgba(0xFFE0E0E0)}) << "one full grey ring";
    EXPECT_EQ(empty->options().centerTitle, S::current().total());
    EXPECT_EQ(empty->options().centerText, QStringLiteral("0.00"));
    delete empty;
}

// Checks the width twice: once as the option the builder chose for the window, and once as the
// thickness measured from the laid-out series. The second check fails if the option is set but not
// used in the layout.
TEST_F(PieChartWrappersTest, RingWidthFollowsTheWindow) {
    // The wide window gets the thinner ring, 20, and the narrow one the thicker ring, 30.
    for (const auto& [size, width] : {std::pair{QSize(1200, 700), 20}, std::pair{QSize(420, 800), 30}}) {
        openWindow(size);
        flush();
        EXPECT_EQ(CategoryPieChartWrapperState::ringWidth(host()), width) << size.width();
        // 25 of 200 gives the 12.50% expected below. The other slice, at index 1, holds the
        // remaining 87.50%, and its label is the one checked at the end.
        QList<CategoryStat> stats{pieWrapperCategory(1, "Food", 0, 25), pieWrapperCategory(2, "Travel", 0, 175)};
        PieChartView* pie = CategoryPieChartWrapperState::buildCategoryPieChart(host(), stats, 200, 0);
        pie->resize(360, 240);
        pie->show();
        flush();
        EXPECT_EQ(pie->options().ringWidth, width);
        EXPECT_EQ(pie->options().seriesId, QStringLiteral("Cates"));
        EXPECT_EQ(pie->slices().at(0).label, QStringLiteral("Food 12.50%"));
        // The view keeps the height it asks for, and its chart fills it.
        EXPECT_EQ(pie->height(), pie->heightForWidth(360));
        EXPECT_EQ(pie->chart()->size().toSize(), pie->viewport()->size());
        // value(0) gives a null pointer when the chart has no series, so a missing series ends in
        // the assertion below and not in a crash.
        const auto* series = qobject_cast<QPieSeries*>(pie->chart()->series().value(0));
        ASSERT_NE(series, nullptr);
        const QRectF plot = pie->chart()->plotArea();
        // pieSize and holeSize are fractions of the plot's shorter side and describe diameters,
        // hence the division by 2. With a side of 200, a pie of 0.9 and a hole of 0.7, the ring is
        // 200 * 0.2 / 2 = 20 wide. One pixel of rounding is allowed.
        EXPECT_NEAR(std::min(plot.width(), plot.height()) * (series->pieSize() - series->holeSize()) / 2, width, 1.0)
            << "the ring is as wide as asked";
        EXPECT_GT(pie->holeSizeNow(), 0.3);
        EXPECT_LT(pie->holeSizeNow(), 0.72) << "the hole stays inside the pie";
        // Its text is wider than the ring: drawn level on it, it would run
        // past the ring's edges, white on the page; it goes beside the ring.
        EXPECT_FALSE(pie->labelRect(1).isEmpty()) << "the large slice keeps its label";
        EXPECT_FALSE(pie->labelInside(1)) << "a label wider than the ring is not drawn over its edges";
        delete pie;
    }
}

// A label drawn on the ring lies whole on it: the corners of its line too,
// where at the ring's bottom (a single slice's middle) a level line of text
// leaves the curve; a label that does not fit there goes beside the ring.
TEST_F(PieChartWrappersTest, ALabelOnTheRingLiesWholeOnIt) {
    // Counts the labels placed on the ring. The corner checks run only for those, so without the
    // count the test would pass if every label went beside the ring.
    int inside = 0;
    for (const QSize size : {QSize(1200, 700), QSize(420, 800)}) {
        for (const int width : {300, 360, 480, 560}) {
            // Names of different lengths make some labels fit on the ring and others not. The last
            // name is given as bytes, which QString reads as UTF-8.
            for (const char* name : {"Tea", "Food", "Lunch", "Dining out", "\xe9\xa4\x90\xe9\xa5\xae"}) {
                SCOPED_TRACE(std::to_string(size.width()) + " " + std::to_string(width) + " " + name);
                openWindow(size);
                flush();
                // One category with 100 of 100 makes the whole ring a single slice.
                PieChartView* pie = CategoryPieChartWrapperState::buildCategoryPieChart(
                    host(), {pieWrapperCategory(1, name, 0, 100)}, 100, 0);
                pie->resize(width, pie->heightForWidth(width));
                pie->show();
                flush();
                ASSERT_FALSE(pie->labelRect(0).isEmpty()) << "the slice keeps its label";
                if (pie->labelInside(0)) {
                    ++inside;
                    const auto* series = qobject_cast<QPieSeries*>(pie->chart()->series().value(0));
                    ASSERT_NE(series, nullptr);
                    const QRectF plot = pie->chart()->plotArea();
                    const double side = std::min(plot.width(), plot.height());
                    // Half the diameter gives the radius: a side of 200 with a pie of 0.9 and a
                    // hole of 0.7 puts the ring between 70 and 90 from the centre.
                    const double outer = side * series->pieSize() / 2;
                    const double inner = side * series->holeSize() / 2;
                    const QRectF r = pie->labelRect(0);
                    // The point of a rectangle farthest from the centre is one of its corners, so
                    // for the outer edge it is enough to test these four.
                    for (const QPointF corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
                        const double at = std::hypot(corner.x() - plot.center().x(), corner.y() - plot.center().y());
                        EXPECT_GE(at, inner) << "a corner lies in the hole";
                        EXPECT_LE(at, outer) << "a corner lies off the ring";
                    }
                }
                delete pie;
            }
        }
    }
    EXPECT_GT(inside, 0) << "some labels fit on the ring";
}

// A month of one large category and many small ones with long names: every
// label that is drawn lies whole inside the view and clear of the others,
// at desktop and at phone widths.
TEST_F(PieChartWrappersTest, LabelsAreNeitherCutNorOverEachOther) {
    for (const QSize size : {QSize(1200, 700), QSize(420, 800), QSize(1200, 701), QSize(420, 801)}) {
        // The window height carries the look: 701 and 801 are odd and mean dark, 700 and 800 mean
        // light. The extra pixel has no other use, but making the heights even would drop the dark
        // runs.
        const bool dark = size.height() % 2 == 1;
        openWindow(size);
        setDark(dark);
        flush();
        QList<CategoryStat> stats{pieWrapperCategory(1, "Dining", 0, 2857)};
        const char* names[] = {"Transport", "Fee", "Entertainment", "Communication", "Pets", "Gifts and favours",
                               "Shopping", "Other"};
        // The small values run 2, 5, 8 up to 23 and add up to 100. Beside 2857 each is below 1% of
        // the ring, so their labels all compete for nearly the same spot.
        for (int i = 0; i < 8; ++i) stats.append(pieWrapperCategory(10 + i, names[i], 0, 2 + i * 3));
        double total = 0;
        for (const CategoryStat& c : stats) total += c.statSet.totalSpend();
        PieChartView* pie = CategoryPieChartWrapperState::buildCategoryPieChart(host(), stats, total, 0);
        const int width = size.width() < 500 ? 380 : 560;
        pie->resize(width, pie->heightForWidth(width));
        pie->show();
        flush();
        // The view's own rectangle, starting at 0,0, because labelRect is compared in the view's
        // coordinates and not in the window's.
        const QRectF view(QPointF(0, 0), QSizeF(pie->size()));
        QList<QRectF> drawn;
        for (int i = 0; i < stats.size(); ++i) {
            const QRectF r = pie->labelRect(i);
            // An empty rectangle means the view left this label out, which is allowed when there
            // is no room.
            if (r.isEmpty()) continue;
            EXPECT_TRUE(view.contains(r)) << size.width() << " label " << i << " is cut: " << r.x() << "," << r.y()
                                          << " " << r.width() << "x" << r.height() << " in " << view.width() << "x"
                                          << view.height();
            // Each label is compared with those kept before it, so every pair is checked once.
            // Rectangles that only share an edge do not count as intersecting.
            for (const QRectF& other : drawn)
                EXPECT_FALSE(r.intersects(other)) << size.width() << " label " << i << " lies over another";
            drawn.append(r);
        }
        EXPECT_FALSE(pie->labelRect(0).isEmpty()) << "the largest slice keeps its label";
        shot(QStringLiteral("pie_labels_%1_%2").arg(size.width()).arg(dark ? "dark" : "light"));
        // At least five of the nine labels must be drawn, otherwise leaving nearly all of them out
        // would satisfy the checks above.
        EXPECT_GE(drawn.size(), 5);
        delete pie;
    }
}

// Follows one section through a change of kind, a row opened by key and new statistics. Unlike the
// category section, this one changes its kind itself, and its owner only hears about opened
// members.
TEST_F(PieChartWrappersTest, MemberSectionSwitchesOnItsOwn) {
    TimeRangeStatistics stats;
    stats.statSet.addPureSpend(100);
    stats.statSet.addPureIncome(40);
    stats.memberStats = QList<MemberStat>{pieWrapperMember("u1", "Ann", 60, 40), pieWrapperMember("u2", "Bo", 40, 0)};
    QList<std::pair<QString, int>> opened;
    auto* section = new MemberPieChartWrapper(stats, [&opened](const MemberStat& m, int type) {
        opened.append({m.userid, type});
    }, host());
    section->resize(400, 600);
    section->show();
    flush();
    EXPECT_EQ(section->type(), 0);
    EXPECT_EQ(section->pie()->options().seriesId, QStringLiteral("MemberStats"));
    EXPECT_EQ(section->pie()->slices().size(), 2);
    // Ann's 60 of the 100 spent by both members.
    EXPECT_EQ(section->pie()->slices().at(0).label, QStringLiteral("Ann 60.00%"));
    EXPECT_EQ(section->rowModel()->rowCount(), 2);

    section->switchButton()->tapSegment(1);
    flush();
    EXPECT_EQ(section->type(), 1);
    // Only members with an amount of the shown kind get a slice, so Ann's 40 is now the whole
    // income and her share becomes 100%. The rows still list both members.
    ASSERT_EQ(section->pie()->slices().size(), 1) << "Bo has no income";
    EXPECT_EQ(section->pie()->slices().at(0).label, QStringLiteral("Ann 100.00%"));
    EXPECT_EQ(section->rowModel()->rowCount(), 2) << "rows stay";
    // Row 1 is Bo, and this role holds the amount of the kind now shown, so it reads 0.00 for
    // income.
    EXPECT_EQ(section->rowModel()->index(1, 0).data(Qt::UserRole + 2).toString(), QStringLiteral("0.00"));

    // Enter on a row opens that member with the kind shown.
    section->rows()->setFocus();
    // The current index decides which member Enter opens, so it must be set before the key is
    // sent.
    section->rows()->setCurrentIndex(section->rowModel()->index(1, 0));
    QTest::keyClick(section->rows(), Qt::Key_Return);
    EXPECT_EQ(opened, (QList<std::pair<QString, int>>{{"u2", 1}}));

    TimeRangeStatistics none;
    none.memberStats = QList<MemberStat>{pieWrapperMember("u1", "Ann", 0, 0), pieWrapperMember("u2", "Bo", 0, 0)};
    // New statistics go into the existing section. Both members are still there but have no
    // amounts, so the pie takes its empty form although the list is not empty.
    section->setStatistics(none);
    EXPECT_TRUE(section->pie()->isEmptyForm());
    // The empty member pie is a filled disc with a hole of 0, unlike the grey ring of the empty
    // category pie.
    EXPECT_EQ(section->pie()->options().emptyDisc, QColor(238, 238, 238));
    EXPECT_EQ(section->pie()->holeSizeNow(), 0);
    delete section;
}

// Here the kind belongs to the owner: a tap only calls the callback, and the section keeps type 1
// and its slices. An owner that ignores the callback will see no change.
TEST_F(PieChartWrappersTest, CategorySectionHandsTheKindToItsOwner) {
    TimeRangeStatistics stats;
    stats.statSet.addPureSpend(200);
    stats.statSet.addPureIncome(500);
    stats.spendCateStats = QList<CategoryStat>{pieWrapperCategory(1, "Food", 0, 200)};
    stats.incomeCateStats = QList<CategoryStat>{pieWrapperCategory(2, "Salary", 1, 500)};
    QList<int> asked;
    // The section lives on the stack although it has a parent. That works because it is destroyed
    // at the end of the test, before TearDown destroys the parent, so the parent never deletes it.
    CategoryPieChartWrapper section(true, 1, stats, [&asked](int type) { asked.append(type); }, host());
    EXPECT_EQ(section.switchButton()->selectedIndex(), 1);
    EXPECT_EQ(section.pie()->slices().at(0).label, QStringLiteral("Salary 100.00%"));
    EXPECT_EQ(section.pie()->options().centerText, QStringLiteral("500.00"));
    section.switchButton()->tapSegment(0);
    EXPECT_EQ(asked, QList<int>{0});
    EXPECT_EQ(section.type(), 1) << "the section itself does not change";

    // With false as the first argument the section has one fixed kind: the switch object still
    // exists but has no items and is hidden. The empty callback is enough since there is nothing
    // to tap.
    CategoryPieChartWrapper single(false, 0, stats, {}, host());
    EXPECT_TRUE(single.switchButton()->items().isEmpty());
    EXPECT_TRUE(single.switchButton()->isHidden());
}
