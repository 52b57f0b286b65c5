#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Locale-aware texts of a date, in the default locale unless one is given:
// the year, the short month name, month and day, year and month, and the
// whole date, each in the locale's own order and separators.
class DateTimeExtension {
public:
    static QString formattedYear(const QDateTime& date, const QLocale& locale = QLocale());
    static QString formattedMonthShort(const QDateTime& date, const QLocale& locale = QLocale());
    static QString formattedMonthDate(const QDateTime& date, const QLocale& locale = QLocale());
    static QString formattedMonth(const QDateTime& date, const QLocale& locale = QLocale());
    static QString formattedDate(const QDateTime& date, const QLocale& locale = QLocale());

    // The locale's numeric date pattern reduced to the fields named in
    // `fields` (a subset of "yMd"), e.g. "M/d" for month and day in en_US.
    static QString patternFor(const QLocale& locale, const QString& fields);
};
