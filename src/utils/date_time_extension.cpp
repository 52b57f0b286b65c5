/*
 * Builds date patterns from the locale's own short format and lets the locale write the date with
 * them. The format is split into field runs and literals; patternFor walks these in order, keeps
 * the requested fields and carries separators over. The year and the short month name skip that
 * path and ask the locale directly.
 */
#include "utils/date_time_extension.h"

#include <QList>

namespace {

struct Token {
    QChar field;  // 'y', 'M' or 'd'; null for a literal
    QString text;
};

// Splits a date pattern into field runs and the literals between them.
QList<Token> tokenize(const QString& pattern) {
    QList<Token> tokens;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {  // quoted literal
            const qsizetype end = pattern.indexOf(QLatin1Char('\''), i + 1);
            // The quotes stay in the text, so the literal can go back into a pattern; an unclosed
            // quote takes the rest.
            const qsizetype stop = end < 0 ? pattern.size() : end + 1;
            tokens.append({QChar(), pattern.mid(i, stop - i)});
            i = stop;
            continue;
        }
        qsizetype j = i;
        while (j < pattern.size() && pattern.at(j) == c) ++j;
        const QString run = pattern.mid(i, j - i);
        if (c == QLatin1Char('y') || c == QLatin1Char('M') || c == QLatin1Char('d')) {
            tokens.append({c, run});
        } else if (!tokens.isEmpty() && tokens.last().field.isNull()) {
            tokens.last().text += run;
        } else {
            tokens.append({QChar(), run});
        }
        i = j;
    }
    return tokens;
}

QString fieldPattern(QChar field) {
    // The locale's own widths are dropped: "dd.MM.yy" becomes "d.M.yyyy".
    if (field == QLatin1Char('y')) return QStringLiteral("yyyy");
    return QString(field);
}

}  // namespace

QString DateTimeExtension::patternFor(const QLocale& locale, const QString& fields) {
    const QList<Token> tokens = tokenize(locale.dateFormat(QLocale::ShortFormat));
    QString pattern;
    QString pendingSeparator;
    bool anyField = false;
    for (const Token& token : tokens) {
        if (token.field.isNull()) {
            // Only the first literal after a kept field counts, so a skipped field leaves no
            // double separator: "M/d/yy" with "yM" gives "M/yyyy". Literals before the first kept
            // field or after the last are lost.
            if (anyField && pendingSeparator.isEmpty()) pendingSeparator = token.text;
            continue;
        }
        if (!fields.contains(token.field) || pattern.contains(token.field)) continue;
        // Fields that touch have no literal to reuse: "yyyyMMdd" gives "yyyy/M/d".
        if (anyField) pattern += pendingSeparator.isEmpty() ? QStringLiteral("/") : pendingSeparator;
        pattern += fieldPattern(token.field);
        pendingSeparator.clear();
        anyField = true;
    }
    return pattern;
}

QString DateTimeExtension::formattedYear(const QDateTime& date, const QLocale& locale) {
    return locale.toString(date.date(), QStringLiteral("yyyy"));
}

QString DateTimeExtension::formattedMonthShort(const QDateTime& date, const QLocale& locale) {
    return locale.standaloneMonthName(date.date().month(), QLocale::ShortFormat);
}

QString DateTimeExtension::formattedMonthDate(const QDateTime& date, const QLocale& locale) {
    return locale.toString(date.date(), patternFor(locale, QStringLiteral("Md")));
}

QString DateTimeExtension::formattedMonth(const QDateTime& date, const QLocale& locale) {
    return locale.toString(date.date(), patternFor(locale, QStringLiteral("yM")));
}

QString DateTimeExtension::formattedDate(const QDateTime& date, const QLocale& locale) {
    return locale.toString(date.date(), patternFor(locale, QStringLiteral("yMd")));
}
