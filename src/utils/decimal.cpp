#include "utils/decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

using u128 = unsigned __int128;

u128 powerOfTen(int n) {
    u128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// q / 10^n as the nearest double.
double scaledToDouble(u128 q, int n) {
    constexpr u128 kExactLimit = u128(1) << 53;
    if (q < kExactLimit) {
        // Both operands are exact, so one IEEE division is correctly rounded.
        return double(static_cast<quint64>(q)) / kPowersOfTen[n];
    }
    // Wide results: write the decimal text and let the correctly rounding
    // reader turn it into the nearest double.
    std::string digits;
    while (q > 0) {
        digits.insert(digits.begin(), char('0' + int(q % 10)));
        q /= 10;
    }
    // Fewer digits than decimals (a small value to many places): pad with
    // leading zeros so there is at least one digit before the point.
    if (digits.size() < std::size_t(n) + 1) digits.insert(digits.begin(), std::size_t(n) + 1 - digits.size(), '0');
    if (n > 0) digits.insert(digits.end() - n, '.');
    return std::strtod(digits.c_str(), nullptr);
}

}  // namespace

namespace {

// The exact path of rounding: the binary value's digits, for halves and
// large values.
double roundExactly(double value, int decimals) {
    const bool negative = std::signbit(value);
    int exponent = 0;
    // |value| = mantissa * 2^(exponent - 53), mantissa a 53-bit integer.
    const double fraction = std::frexp(std::fabs(value), &exponent);
    const auto mantissa = static_cast<quint64>(std::ldexp(fraction, 53));
    const int shift = 53 - exponent;  // |value| = mantissa / 2^shift
    if (shift <= 0) return value;     // already an integer

    // m * 10^n needs at most 53 + 74 bits for n <= 22; 2^shift beyond that
    // leaves a magnitude below one half in the last digit, which rounds to 0.
    const u128 scaled = u128(mantissa) * powerOfTen(decimals);
    u128 q = 0;
    if (shift < 128) {
        q = scaled >> shift;
        const u128 remainder = scaled - (q << shift);
        const u128 half = u128(1) << (shift - 1);
        if (remainder >= half) ++q;  // halves away from zero
    }
    const double magnitude = scaledToDouble(q, decimals);
    return negative ? -magnitude : magnitude;
}

// Rounding as Decimal::round describes it; inlined where the places are a
// constant (the sums' 2), whose everyday amounts take the short path.
inline double roundTo(double value, int decimals) {
    if (!std::isfinite(value) || value == 0.0) return value;
    if (decimals < 0) decimals = 0;
    if (decimals > 22) decimals = 22;

    // Amounts of everyday size: the scaled value is off the exact one by at
    // most kFastLimit * 2^-53 (below 5e-7), so unless it lies near a half,
    // rounding it gives the digit the exact value gives. Halves and larger
    // values take the exact path.
    constexpr double kFastLimit = 4e9;
    constexpr double kNearHalf = 1e-5;
    const double scaledValue = std::fabs(value) * kPowersOfTen[decimals];
    if (scaledValue < kFastLimit) {
        const double whole = std::floor(scaledValue);
        const double fraction = scaledValue - whole;  // exact below 2^52
        if (std::fabs(fraction - 0.5) > kNearHalf) {
            // Up or down without a branch: for a sum of amounts, whose
            // scaled value lies just above or just below a whole number,
            // which one it is cannot be foreseen, and a mispredicted branch
            // cost more than the rest of the rounding.
            const double q = whole + double(fraction > 0.5);
            // As the exact path: one correctly rounded division. The
            // magnitude is +0 or above, so it takes the value's sign bit as
            // negating it would.
            const double magnitude = q / kPowersOfTen[decimals];
            return std::copysign(magnitude, value);
        }
    }
    return roundExactly(value, decimals);
}

}  // namespace

double Decimal::round(double value, int decimals) { return roundTo(value, decimals); }

double Decimal::add(double a, double b) { return roundTo(a + b, 2); }

double Decimal::sub(double a, double b) { return roundTo(a - b, 2); }

double Decimal::multiple(double a, double b) { return round(a * b, 2); }

double Decimal::div(double a, double b) { return round(a / b, 8); }

double Decimal::addM(const QList<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return round(sum, 2);
}

double Decimal::addM(std::initializer_list<double> values) {
    double sum = 0;
    for (double v : values) sum += v;
    return round(sum, 2);
}

QString Decimal::plainText(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    // Fixed notation without a precision is the shortest text that reads
    // back as the same double; the largest double needs 309 digits.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer.data(), qsizetype(result.ptr - buffer.data()));
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}
