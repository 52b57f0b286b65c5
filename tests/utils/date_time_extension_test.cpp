/*
 * Runs one date through the five date formatters in US English, Chinese and German, to check that
 * field order, separator and month name follow the locale passed in.
 */
#include "utils/date_time_extension.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

TEST(DateTimeExtensionTest, LocaleOrderAndSeparators) {
    const QDateTime date(QDate(2024, 3, 5), QTime(10, 0));
    // Month 3 and day 5 differ, so a swapped order shows: 3/5 in en_US, 5.3 in de_DE. Neither
    // number is padded with a zero.
    const struct {
        const char* locale;
        const char* year;
        const char* monthShort;
        const char* monthDate;
        const char* month;
        const char* full;
    } cases[] = {
        {"en_US", "2024", "Mar", "3/5", "3/2024", "3/5/2024"},
        {"zh_CN", "2024", "3月", "3/5", "2024/3", "2024/3/5"},
        {"de_DE", "2024", "Mär", "5.3", "3.2024", "5.3.2024"},
    };
    for (const auto& c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        EXPECT_EQ(DateTimeExtension::formattedYear(date, locale), QString::fromUtf8(c.year)) << c.locale;
        // The expected names hold non-ASCII letters, hence fromUtf8.
        EXPECT_EQ(DateTimeExtension::formattedMonthShort(date, locale), QString::fromUtf8(c.monthShort)) << c.locale;
        EXPECT_EQ(DateTimeExtension::formattedMonthDate(date, locale), QString::fromUtf8(c.monthDate)) << c.locale;
        EXPECT_EQ(DateTimeExtension::formattedMonth(date, locale), QString::fromUtf8(c.month)) << c.locale;
        EXPECT_EQ(DateTimeExtension::formattedDate(date, locale), QString::fromUtf8(c.full)) << c.locale;
    }
}

}  // namespace
