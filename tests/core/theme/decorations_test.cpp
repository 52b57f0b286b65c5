/*
 * Checks the small helpers that turn a theme, a bill type, an amount or a text into colours, text
 * styles, corner radii and strike-through lines. Most tests walk a table of inputs and expected
 * results, with a trace naming the failing row. The caption and amount tests also depend on
 * process-wide state, the system appearance and the number separators, and set it themselves
 * before they compare.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "core/platform/system_appearance.h"
#include "core/theme/decorations.h"
#include "core/theme/font_configs.h"
#include "core/theme/theme_builder.h"
#include "utils/zt_money_formatter.h"

namespace {

// The small text styles of the shared look, in both themes.
TEST(DecorationsTest, HintMoneyAndSpanCaptionStyles) {
    for (int type : {0, -1}) {
        SCOPED_TRACE(type);
        const ThemeData theme = ThemeBuilder::getThemeData(type);
        const ThemeTextStyle small = theme.bodySmall;
        const ThemeTextStyle plain = base::buildHintTextStyle(theme);
        EXPECT_EQ(plain.size, small.size);
        EXPECT_EQ(plain.color, small.color);
        const ThemeTextStyle red = base::buildHintTextStyle(theme, QColor(Qt::red));
        EXPECT_EQ(red.color, QColor(Qt::red));
        EXPECT_EQ(red.size, small.size);
        // Without a colour the theme's own stays, so the size can be changed alone.
        const ThemeTextStyle big = base::buildHintTextStyle(theme, std::nullopt, 20);
        EXPECT_EQ(big.color, small.color);
        EXPECT_EQ(big.size, 20);
        EXPECT_EQ(big.weight, 0);

        FakeSystemAppearance appearance;
        SystemAppearance::install(&appearance);
        EXPECT_EQ(FontConfigs::getTextStyleCaptionForSpan(theme).weight, small.weight);
        EXPECT_EQ(FontConfigs::getTextStyleCaptionForSpan(theme).size, small.size);
        // The bold setting is read at each call: the same theme value, built before the switch,
        // now gives weight 700.
        appearance.setBoldText(true);
        EXPECT_EQ(FontConfigs::getTextStyleCaptionForSpan(theme).weight, 700);
        EXPECT_EQ(FontConfigs::getTextStyleCaptionForSpan(theme).color, small.color);
        // The fake lives only for this pass of the loop, so it is taken out before it is
        // destroyed.
        SystemAppearance::install(nullptr);
    }
    EXPECT_EQ(base::buildMoneyBoldText().size, 16);
    EXPECT_EQ(base::buildMoneyBoldText().weight, 700);
    // An invalid colour means that the style sets none.
    EXPECT_FALSE(base::buildMoneyBoldText().color.isValid());
    EXPECT_EQ(base::buildMoneyBoldText(24).size, 24);
}

// Alpha comes first and is written only when the colour is not opaque: 0xFF1A2B3C gives "1a2b3c",
// 0x801A2B3C gives "801a2b3c". Fully transparent black therefore needs all eight digits, since six
// would read back as opaque.
TEST(DecorationsTest, HexTextReadsBackAsTheSameColour) {
    const QRgb colours[] = {0xFF1A2B3C, 0x801A2B3C, 0x0A1A2B3C, 0x00000000, 0xFF000000, 0x01000001, 0xFFFFFFFF};
    for (QRgb rgba : colours) {
        SCOPED_TRACE(rgba);
        const auto text = base::colorToHex(QColor::fromRgba(rgba));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->size(), qAlpha(rgba) == 0xFF ? 6 : 8);
        const auto back = base::hexToColor(text);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->rgba(), rgba);
    }
    EXPECT_EQ(base::colorToHex(QColor::fromRgba(0xFF1A2B3C)), QStringLiteral("1a2b3c"));
    EXPECT_EQ(base::colorToHex(QColor::fromRgba(0x0A1A2B3C)), QStringLiteral("0a1a2b3c"));
    EXPECT_FALSE(base::colorToHex(std::nullopt));
    // A default QColor is invalid and counts as no colour, not as black.
    EXPECT_FALSE(base::colorToHex(QColor()));
}

// Leading # signs are dropped, even two of them, and six digits get alpha 0xFF. Five or nine
// digits, a letter outside hex, an empty text and no text give no colour.
TEST(DecorationsTest, HexToColorAcceptsSixOrEightHexDigits) {
    struct Case {
        std::optional<QString> text;
        std::optional<QRgb> rgba;
    };
    const Case cases[] = {
        {QStringLiteral("#1a2b3c"), 0xFF1A2B3C}, {QStringLiteral("801A2B3C"), 0x801A2B3C},
        {QStringLiteral("##1A2b3C"), 0xFF1A2B3C}, {QStringLiteral("1a2b3"), std::nullopt},
        {QString(), std::nullopt},               {std::nullopt, std::nullopt},
        {QStringLiteral("zz2b3c"), std::nullopt}, {QStringLiteral("1a2b3c4d5"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or(QStringLiteral("<none>")).toStdString());
        const auto colour = base::hexToColor(c.text);
        // Fatal, so that *c.rgba is read only when the case has a colour.
        ASSERT_EQ(colour.has_value(), c.rgba.has_value());
        if (colour) {
            EXPECT_EQ(colour->rgba(), *c.rgba);
        }
    }
}

// The flag swaps the red and green sides: with it on, type 0 is red and type 1 green; with it off,
// type 0 is green and type 6 red. Types 5, 22 and 20 are tried with one flag value per theme, and
// types 2 and 9 fall back to the body colour passed in.
TEST(DecorationsTest, BillColoursFollowTypeSwitchAndTheme) {
    const QColor body = QColor::fromRgba(0xFF123456);
    struct Case {
        int type;
        bool dark;
        bool flag;
        QRgb expected;
    };
    const Case cases[] = {
        {0, false, true, 0xFFEB595E},  {0, false, false, 0xFF25B87A}, {10, true, true, 0xFF99393D},
        {1, false, true, 0xFF25B87A},  {6, false, false, 0xFFEB595E}, {11, true, false, 0xFF99393D},
        {5, false, false, 0xFF3792FA}, {22, true, true, 0xFF2B71C2},  {20, true, true, 0xFF757575},
        {20, false, false, 0xFF9E9E9E}, {2, false, true, 0xFF123456}, {9, true, true, 0xFF123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(base::getBillColor(c.type, c.dark, body, c.flag).rgba(), c.expected);
    }
}

// Shortening starts at 1000 itself and keeps the sign. Two decimals appear only when the shown
// number is not whole: 1500 gives 1.50K but 2000 gives 2K. Zero is the exception and stays 0.00.
TEST(DecorationsTest, BeautyValueShortensLargeAmounts) {
    ZTMoneyFormatter::setForTests(QStringLiteral("."), QStringLiteral(","));
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{0, "0.00"},        {1500, "1.50K"}, {2000, "2K"},  {-2500000, "-2.50M"},
                          {999, "999"},       {12.5, "12.50"}, {999.5, "999.50"}, {1000, "1K"}};
    for (const Case& c : cases) EXPECT_EQ(base::beautyValue(c.value), QString::fromLatin1(c.text)) << c.value;
}

// The radii run top left, top right, bottom left, bottom right. Top wins when bottom is set as
// well, and with no side chosen all four corners get the default of 8.
TEST(DecorationsTest, RoundCornersTakeTheFirstChosenPair) {
    base::RoundCornerOptions both;
    both.onlyTop = true;
    both.onlyBottom = true;
    EXPECT_EQ(base::buildRoundCorner(both), (CornerRadii{8, 8, 0, 0}));
    base::RoundCornerOptions right;
    right.onlyRight = true;
    right.size = 4;
    EXPECT_EQ(base::buildRoundCorner(right), (CornerRadii{0, 4, 0, 4}));
    EXPECT_EQ(base::buildRoundCorner(), (CornerRadii{8, 8, 8, 8}));
    EXPECT_EQ(base::buildOptionBgLeft(), (CornerRadii{8, 0, 8, 0}));
}

TEST(DecorationsTest, LineThroughDrawsOneLineWhenTheTextFitsElseTwo) {
    QFont font;
    font.setPixelSize(14);
    const QString text = QStringLiteral("Reimbursed lunch");
    // Measured with the same font that the helper gets, so the test holds whichever fonts are
    // installed.
    const double width = QFontMetricsF(font).horizontalAdvance(text);

    const auto one = base::lineThroughSegments(text, font, width + 10, 20);
    ASSERT_EQ(one.size(), 1);
    EXPECT_DOUBLE_EQ(one[0].y1(), 10);
    // The line ends with the text, not with the box, which is 10 wider.
    EXPECT_DOUBLE_EQ(one[0].x2(), width);

    // Half the width forces a second line. Each line is struck through the middle of its half of
    // the height: 40 gives 10 and 30.
    const auto two = base::lineThroughSegments(text, font, width / 2, 40);
    ASSERT_EQ(two.size(), 2);
    EXPECT_DOUBLE_EQ(two[0].y1(), 10);
    EXPECT_DOUBLE_EQ(two[1].y1(), 30);
    EXPECT_LE(two[0].x2(), width / 2);
    EXPECT_GT(two[1].x2(), 0);
}

}  // namespace
