/*
 * Checks how a window size is turned into device classes, grid columns and aspect ratios. Most
 * tests pass the size in directly; the last goes through a QObject, whose size comes from an
 * installed callback. That callback and the pixel ratio are static state shared by the whole
 * process, so the last test clears or resets them.
 */
#include <gtest/gtest.h>

#include "responsive/responsive.h"

namespace {

// The flags are separate because the classes overlap: a window can be a tablet and a small tablet,
// or a desktop and mobile, at once.
struct ClassCase {
    double width;
    double height;
    bool desktop, tablet, smallTablet, mobile, smallPhone;
};

TEST(ResponsiveTest, WindowClassesByWidth) {
    // The rows sit on both sides of each limit: 1100 is desktop and 1099.5 tablet, 767 is a small
    // tablet and 768 not, 375 is a small phone and 376 not. Mobile looks at the shorter side, so
    // 1200x480 is both desktop and mobile.
    const ClassCase cases[] = {
        {1100, 700, true, false, false, false, false}, {1099.5, 700, false, true, false, false, false},
        {500, 800, false, true, true, false, false},   {499.9, 800, false, false, false, true, false},
        {768, 900, false, true, false, false, false},  {767, 900, false, true, true, false, false},
        {375, 800, false, false, false, true, true},   {376, 800, false, false, false, true, false},
        {800, 450, false, true, false, true, false},   {1200, 480, true, false, false, true, false},
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const QSizeF w(c.width, c.height);
        EXPECT_EQ(Responsive::isDesktop(w), c.desktop);
        EXPECT_EQ(Responsive::isTablet(w), c.tablet);
        EXPECT_EQ(Responsive::isSmallTablet(w), c.smallTablet);
        EXPECT_EQ(Responsive::isMobile(w), c.mobile);
        EXPECT_EQ(Responsive::isSmallPhone(w), c.smallPhone);
    }
    // Desktop and mobile at once: the slide panes follow the shorter side.
    EXPECT_DOUBLE_EQ(Responsive::getItemSlideRatio(QSizeF(1200, 480)), 0.7);
    EXPECT_DOUBLE_EQ(Responsive::getAssetItemSlideRatio(QSizeF(400, 800), true), 0.85);
    EXPECT_DOUBLE_EQ(Responsive::getAssetItemSlideRatio(QSizeF(1200, 700), true), 0.5);
}

TEST(ResponsiveTest, GridColumnsAndChartRatios) {
    struct GridCase {
        double width;
        int columns;
        double ratio;
    };
    // Columns and ratio do not change at the same widths: 360 and 450 both give two columns, but
    // with ratios 2.4 and 3.3.
    const GridCase grids[] = {{600, 3, 2.8}, {900, 4, 3.0}, {1100, 6, 2.4}, {360, 2, 2.4}, {450, 2, 3.3}};
    for (const GridCase& g : grids) {
        const auto [columns, ratio] = ResponsiveExt::getGridItemColumnAndRatio(QSizeF(g.width, 900));
        EXPECT_EQ(columns, g.columns) << g.width;
        EXPECT_DOUBLE_EQ(ratio, g.ratio) << g.width;
    }
    // A phone held in landscape.
    EXPECT_DOUBLE_EQ(getChartRatio(QSizeF(480, 320)), 3.2);
    // The free function and the one in ResponsiveExt share a name but not their results: 480x320
    // gives 3.2 there and 2 here, so the qualifier matters.
    EXPECT_DOUBLE_EQ(ResponsiveExt::getChartRatio(QSizeF(480, 320)), 2);
    EXPECT_DOUBLE_EQ(getChartRatio(QSizeF(400, 800)), 16.0 / 9.0);
    EXPECT_DOUBLE_EQ(ResponsiveExt::getChartRatio(QSizeF(1200, 700)), 4.8);
    EXPECT_DOUBLE_EQ(ResponsiveExt::getChartRatio(QSizeF(900, 700)), 3.6);
}

TEST(ResponsiveTest, ContextTestsReadTheInstalledWindowSizeAndKeepThePixelRatio) {
    QObject context;
    QSizeF size(1100, 700);
    // The callback captures size by reference, so assigning a new size below changes the class
    // without installing it again.
    Responsive::setWindowSizeSource([&](const QObject*) { return size; });
    EXPECT_TRUE(Responsive::isDesktop(&context));
    size = QSizeF(1099, 700);
    EXPECT_FALSE(Responsive::isDesktop(&context));
    EXPECT_TRUE(Responsive::isTablet(&context));
    // The callback refers to a local variable and must be removed before the test returns, or
    // later calls would read a dead object.
    Responsive::setWindowSizeSource({});

    Responsive::resetForTests();
    const double first = Responsive::devicePixelRatio(nullptr);
    EXPECT_GT(first, 0);
    EXPECT_DOUBLE_EQ(Responsive::devicePixelRatio(nullptr), first);
    EXPECT_DOUBLE_EQ(Dimens::getContentPaddingH(), 16);
}

}  // namespace
