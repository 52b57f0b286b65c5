#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

#include "../base/shell_fixture.h"

namespace {

using ThemeApplierTest = ShellFixture;

// Rows and cells paint their text with a default font of a given size and
// measure it first: the measure must be the one the widgets draw with under
// the style sheet, or descenders are cut off at the bottom of the box.
TEST_F(ThemeApplierTest, DefaultFontMeasuresTheTextWidgetsDraw) {
    auto* label = new QLabel(QStringLiteral("Shopping"), window.get());
    label->ensurePolished();
    QFont drawn = label->font();
    drawn.setPixelSize(12);
    QFont measured;
    measured.setPixelSize(12);
    EXPECT_EQ(QFontInfo(measured).family(), QFontInfo(drawn).family());
    EXPECT_EQ(QFontMetrics(measured).height(), QFontMetrics(drawn).height());
    EXPECT_EQ(QFontMetrics(measured).descent(), QFontMetrics(drawn).descent());
}

}  // namespace
