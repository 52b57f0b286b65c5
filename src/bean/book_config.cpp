/*
 * Reads and writes the way a ledger is cut into periods, and works out the bounds and the date
 * text of a book month. Parsing a range settles the start day, and the date functions build on
 * that day through one normalising helper, so they can pass month + 1 or day - 1 without checking
 * for the end of a year or month.
 */
#include "bean/book_config.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include "bean/filter/date_filter.h"
#include "bean/json_utils.h"
#include "utils/date_time_extension.h"

using namespace json_utils;

namespace {

// The local date (year, month, day) with the month and then the day
// normalised: month 13 is January of the next year, month 0 December of the
// year before; day 0 is the last day of the month before.
QDate normalisedDate(int year, int month, int day) {
    const int m0 = month - 1;
    // Integer division rounds toward zero, so negative months need their own branch to round down.
    // Month 0 gives m0 = -1 and a shift of -1, hence month 12 of the year before; month 13 gives a
    // shift of 1 and month 1.
    const int yearShift = m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12);
    const QDate first(year + yearShift, m0 - yearShift * 12 + 1, 1);
    // Counting days from the first lets a day run past the month: day 31 of February 2023 is 3
    // March.
    return first.addDays(day - 1);
}

qint64 startOfDay(const QDate& date) { return QDateTime(date, QTime(0, 0)).toSecsSinceEpoch(); }

// Month abbreviation and day in the order of the default locale.
QString monthDayShort(const QDate& date) {
    const QLocale locale;
    if (locale.language() == QLocale::Chinese || locale.language() == QLocale::Japanese) {
        return locale.toString(date, QStringLiteral("M月d日"));
    }
    const QString md = DateTimeExtension::patternFor(locale, QStringLiteral("Md"));
    // A pattern like "dd.MM." puts the day first, one like "M/d" the month.
    const bool dayFirst = md.indexOf(QLatin1Char('d')) < md.indexOf(QLatin1Char('M'));
    return locale.toString(date, dayFirst ? QStringLiteral("d MMM") : QStringLiteral("MMM d"));
}

}  // namespace

// The initialiser matters for a text such as "m1": setRangeValue returns early and leaves range as
// stored here, with start day 1.
BookConfig::BookConfig(const std::optional<QString>& range) : range(range) { setRangeValue(range); }

std::optional<BookConfig> BookConfig::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "book config");
    if (map.empty()) return std::nullopt;
    return BookConfig(optText(map, "range"));
}

Json BookConfig::toJson() const {
    // fromJson reads this null back as no configuration.
    if (!range || range->isEmpty()) return Json();
    Json j = Json::object();
    j["range"] = fromQString(*range);
    return j;
}

void BookConfig::setRangeValue(const std::optional<QString>& value) {
    // Reset first, so each early return below leaves calendar months' start day.
    monthStartDay = 1;
    if (value && (*value == QLatin1String("q") || *value == QLatin1String("y") || *value == QLatin1String("all"))) {
        range = value;
        return;
    }
    if (!value || !value->startsWith(QLatin1Char('m'))) {
        range = std::nullopt;
        return;
    }
    bool ok = false;
    const int day = value->mid(1).toInt(&ok);
    if (!ok || day < 2) return;
    range = value;
    monthStartDay = day;
}

bool BookConfig::isAll() const { return range && *range == QLatin1String("all"); }

bool BookConfig::isCustomMonth() const { return range && range->startsWith(QLatin1Char('m')); }

std::optional<QString> BookConfig::buildRangeValue(int day) {
    if (day > 1) return QStringLiteral("m") + QString::number(day);
    return std::nullopt;
}

QList<qint64> BookConfig::getTimeRangeInSec(int year, int month, const BookConfig* config) {
    const int day = config ? config->monthStartDay : 1;
    // With start day 15, March runs from 15 March 00:00 to 14 April 23:59:59 local time. The end
    // comes from the next month's start, so neighbouring periods neither overlap nor leave a gap.
    return {startOfDay(normalisedDate(year, month, day)), startOfDay(normalisedDate(year, month + 1, day)) - 1};
}

QList<qint64> BookConfig::getTimeRangeByDateFilter(const DateFilter& filter, const BookConfig* config) {
    if (filter.isMonthFilter()) return getTimeRangeInSec(int(filter.year), int(filter.month), config);
    return {filter.getStartDayInSec(), filter.getEndDayInSec()};
}

std::optional<QString> BookConfig::getRangDisplay(const BookConfig* config, int year, int month, bool simply) {
    if (!config || !config->isCustomMonth()) return std::nullopt;
    const int day = config->monthStartDay;
    const QDate start = normalisedDate(year, month, day);
    // Start day 1 would give day 0 here, which is the last day of the month itself.
    const QDate end = normalisedDate(year, month + 1, day - 1);
    const auto text = [simply](const QDate& d) {
        return simply ? monthDayShort(d) : DateTimeExtension::formattedDate(QDateTime(d, QTime(0, 0)));
    };
    return text(start) + QStringLiteral(" ~ ") + text(end);
}
