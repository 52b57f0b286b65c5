#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

class DateFilter;

// How a book's bills are split into periods: calendar months (no range),
// months that start on day N ("m" + N, N >= 2), quarters ("q"), years ("y")
// or all time ("all").
class BookConfig {
public:
    std::optional<QString> range;
    int monthStartDay = 1;

    explicit BookConfig(const std::optional<QString>& range = std::nullopt);

    // None for null and for an empty map; throws json_utils::JsonReadError
    // when "range" is not a text.
    static std::optional<BookConfig> fromJson(const nlohmann::ordered_json& map);
    // {"range": range}, or null when there is no range.
    nlohmann::ordered_json toJson() const;

    // "q", "y" and "all" are taken as they are; a text that does not begin
    // with "m" (or none) clears the range; "m" + N takes N >= 2 as the start
    // day and leaves anything else (the range text included) untouched with
    // the start day 1.
    void setRangeValue(const std::optional<QString>& value);
    bool isAll() const;
    bool isCustomMonth() const;

    // "m" + day for a day above 1, none otherwise.
    static std::optional<QString> buildRangeValue(int day);
    // The book month: the first second of the local date (year, month, N)
    // and one second before the first second of (year, month + 1, N), the
    // dates normalised the calendar way (month 13 is January of the next
    // year; a day beyond the month's length runs on into the next month).
    // N is the start day of the configuration, 1 for none.
    static QList<qint64> getTimeRangeInSec(int year, int month, const BookConfig* config);
    // [first second, last second] of a filter: the book month of a month
    // filter, else the filter's own bounds.
    static QList<qint64> getTimeRangeByDateFilter(const DateFilter& filter, const BookConfig* config);
    // "start ~ end" of a custom book month, the end being the day before the
    // next book month begins; "MMMd" dates when simply, else "yMd". None
    // unless the configuration is a custom month.
    static std::optional<QString> getRangDisplay(const BookConfig* config, int year, int month, bool simply = false);
};
