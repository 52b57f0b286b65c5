#pragma once

#include <QList>
#include <QString>
#include <initializer_list>

// Money arithmetic on doubles. Sums, differences and products of amounts are
// rounded to 2 decimals, quotients to 8.
//
// Rounding works on the exact binary value of the double: that value is
// rounded to n fraction digits with halves away from zero, and the result is
// read back as the nearest double. So 0.125 (exact in binary) gives 0.13,
// while 1.005 (stored just below) gives 1.0. Not-a-number and infinities
// come back unchanged; a small negative value can come back as -0.0.
class Decimal {
public:
    static double add(double a, double b);
    static double sub(double a, double b);
    static double multiple(double a, double b);
    static double div(double a, double b);
    // The sum taken from 0 in list order without intermediate rounding,
    // rounded once at the end; 0 for an empty list.
    static double addM(const QList<double>& values);
    static double addM(std::initializer_list<double> values);

    // The value rounded to `decimals` fraction digits (0..22) as described above.
    static double round(double value, int decimals);

    // The shortest plain decimal text that reads back as the same number,
    // with at least one fraction digit and a point as the decimal mark:
    // 12 -> "12.0", 1500 -> "1500.0", 0.0000625 -> "0.0000625". Never in
    // exponent form, however large or small the number.
    static QString plainText(double value);
};
