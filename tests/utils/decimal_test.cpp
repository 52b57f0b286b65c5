#include "utils/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

struct RoundCase {
    const char* name;
    double value;
    int decimals;
    double expected;
};

// Rounding of the exact binary value, halves away from zero.
const RoundCase kRoundCases[] = {
    {"exact half rounds up", 0.125, 2, 0.13},
    {"exact negative half rounds away", -0.125, 2, -0.13},
    {"stored just below the half", 1.005, 2, 1.0},
    {"stored just below, 1.015", 1.015, 2, 1.01},
    {"stored just above the half", 12.345, 2, 12.35},
    {"2.675 is just below", 2.675, 2, 2.67},
    {"exact 2.5 to integer", 2.5, 0, 3.0},
    {"exact -2.5 to integer", -2.5, 0, -3.0},
    {"one third to 8 places", 1.0 / 3.0, 8, 0.33333333},
    {"two thirds to 8 places", 2.0 / 3.0, 8, 0.66666667},
    {"large amount with cents", 123456789012.345, 2, 123456789012.35},  // stored above .345
    {"very large amount, wide path", 98765432109876.55, 2, 98765432109876.55},
    {"eight places, wide path", 123456789.123456789, 8, 123456789.12345679},
    {"integer stays", 1e21, 2, 1e21},
    {"huge stays", 1.5e300, 2, 1.5e300},
    {"tiny positive to zero", 1e-300, 2, 0.0},
    {"subnormal to zero", 4.9e-324, 8, 0.0},
};

TEST(DecimalTest, RoundsExactBinaryValueHalfAwayFromZero) {
    for (const auto& c : kRoundCases) {
        EXPECT_EQ(Decimal::round(c.value, c.decimals), c.expected) << c.name;
    }
}

// Every documented number of decimals, against the C library's correctly
// rounded decimal text of the same binary value. None of these values lies
// exactly on a half, so the C library's tie rule does not matter. Small
// values to many places used to write before the start of the digit text.
TEST(DecimalTest, EveryNumberOfDecimalsMatchesTheCorrectlyRoundedText) {
    const double values[] = {-0.005, 0.005, 0.1, 1.0 / 3.0, -123.456, 1e-5, -2.5e-10, 7e-22, 98765.4321};
    for (const double value : values) {
        for (int decimals = 0; decimals <= 22; ++decimals) {
            char text[512];
            std::snprintf(text, sizeof text, "%.*f", decimals, value);
            const double expected = std::strtod(text, nullptr);
            EXPECT_EQ(Decimal::round(value, decimals), expected) << value << " to " << decimals << " places";
        }
    }
}

// Half away from zero, worked on the exact decimal text of the binary value
// (every double of this size is written out exactly in 80 places).
double roundByText(double value, int decimals) {
    char text[256];
    std::snprintf(text, sizeof text, "%.80f", std::fabs(value));
    std::string digits(text);
    const std::size_t point = digits.find('.');
    std::string kept = digits.substr(0, point) + digits.substr(point + 1, std::size_t(decimals));
    const std::string rest = digits.substr(point + 1 + std::size_t(decimals));
    if (!rest.empty() && rest[0] >= '5') {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[std::size_t(i)] == '9') kept[std::size_t(i--)] = '0';
        if (i < 0) kept.insert(kept.begin(), '1');
        else ++kept[std::size_t(i)];
    }
    if (decimals > 0) kept.insert(kept.end() - decimals, '.');
    const double magnitude = std::strtod(kept.c_str(), nullptr);
    return std::signbit(value) ? -magnitude : magnitude;
}

// Amounts as they come, sums of them, and values on and next to halves,
// across the sizes and places in use: the result is the exact value's.
TEST(DecimalTest, EveryAmountRoundsAsItsExactValue) {
    quint64 seed = 0x9e3779b97f4a7c15ull;
    const auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        const int decimals = int(next() % 9);
        const double scale = std::pow(10.0, double(int(next() % 13)) - 3);
        double value = double(next() % 1000000007) / 1000000007.0 * scale;
        switch (next() % 4) {
            case 0: value = std::nearbyint(value * 1000) / 1000; break;                      // 3 places, halves for 2
            case 1: value = std::nearbyint(value * 100) / 100 + std::nearbyint(value) / 100; break;  // a sum of cents
            case 2: value = (std::floor(value * std::pow(10.0, decimals)) + 0.5) / std::pow(10.0, decimals); break;
            default: break;
        }
        if (next() % 2) value = -value;
        if (value == 0) continue;
        ASSERT_EQ(Decimal::round(value, decimals), roundByText(value, decimals))
            << std::hexfloat << value << std::defaultfloat << " to " << decimals << " places";
        ++checked;
    }
    EXPECT_GT(checked, 190000);
}

TEST(DecimalTest, NonFiniteAndSignedZero) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(Decimal::round(std::nan(""), 2)));
    EXPECT_EQ(Decimal::round(inf, 2), inf);
    EXPECT_EQ(Decimal::round(-inf, 2), -inf);

    const double negZero = Decimal::sub(-0.001, 0);
    EXPECT_EQ(negZero, 0.0);
    EXPECT_TRUE(std::signbit(negZero));
}

struct OpCase {
    const char* name;
    double result;
    double expected;
};

TEST(DecimalTest, Operations) {
    const OpCase cases[] = {
        {"add 0.1 + 0.2", Decimal::add(0.1, 0.2), 0.3},
        {"add 0.125 + 0", Decimal::add(0.125, 0), 0.13},
        {"sub 1.005 - 0", Decimal::sub(1.005, 0), 1.0},
        {"sub 0.3 - 0.1", Decimal::sub(0.3, 0.1), 0.2},
        {"sub to negative", Decimal::sub(10, 12.345), -2.35},  // -2.345 is stored beyond the half
        {"multiple 19.99 x 3", Decimal::multiple(19.99, 3), 59.97},
        {"multiple with rate", Decimal::multiple(100, 0.0725), 7.25},
        {"div 1 / 3", Decimal::div(1, 3), 0.33333333},
        {"div 10 / 4", Decimal::div(10, 4), 2.5},
        {"addM rounds once", Decimal::addM({0.1, 0.2, 0.3}), 0.6},
        {"addM empty", Decimal::addM(QList<double>{}), 0.0},
        {"addM mixed signs", Decimal::addM(QList<double>{100.1, -50.05, -50.05}), 0.0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;

    EXPECT_EQ(Decimal::div(1, 0), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(Decimal::div(0, 0)));
}

// Every two-decimal text from 0.00 to 99.99 read as a double must come back
// as itself: rounding never moves a value that is already the nearest
// double of a two-decimal amount.
TEST(DecimalTest, TwoDecimalAmountsAreFixedPoints) {
    for (int cents = 0; cents < 10000; ++cents) {
        const double v = cents / 100.0;
        ASSERT_EQ(Decimal::round(v, 2), v) << cents;
        ASSERT_EQ(Decimal::round(-v, 2), -v) << cents;
    }
}

}  // namespace

namespace {

TEST(DecimalTest, PlainTextIsTheShortestDecimalWithoutExponent) {
    const std::pair<double, const char*> cases[] = {
        {1500, "1500.0"},        {6.25e-05, "0.0000625"}, {7.1, "7.1"},
        {1, "1.0"},              {0, "0.0"},              {-2.5, "-2.5"},
        {0.1 + 0.2, "0.30000000000000004"},               {1e21, "1000000000000000000000.0"},
        {1.5e-7, "0.00000015"},  {123456.789, "123456.789"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(Decimal::plainText(value).toStdString(), expected) << value;
        EXPECT_EQ(Decimal::plainText(value).toDouble(), value);
    }
}

}  // namespace
