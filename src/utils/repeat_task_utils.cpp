/*
 * Works out when a repeating task next runs and words its rule and end for display. The
 * clock-reading getNextRepeatTime passes today to the overload that does the work: it settles on
 * the earliest day that may still run, then hands that day to the search for the rule's kind.
 * Those searches treat the day as inclusive, so the step past today happens once, before them. For
 * the searches, rule values arrive as text and go through valueAsInt, where text that is no number
 * becomes 0 and so falls outside the weekday, day and month ranges.
 */
#include "utils/repeat_task_utils.h"

#include <QDateTime>
#include <QList>
#include <algorithm>

#include "bean/bill_extra.h"
#include "generated/l10n/s.h"
#include "utils/clock.h"
#include "utils/date_utils.h"

namespace repeat_task_utils {
namespace {

// Far enough for any rule that can match at all: a 31st comes within two
// months, a 29 February within eight years.
constexpr int kRepeatTaskUtilsMonthsAhead = 24;
constexpr int kRepeatTaskUtilsYearsAhead = 8;

// Missing, empty and malformed text all give an invalid QDate, which getNextRepeatTime replaces
// with today.
QDate repeatTaskUtilsParseDate(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return {};
    return QDate::fromString(text->trimmed(), QStringLiteral("yyyy-MM-dd"));
}

std::optional<QDate> _getNextRepeatTimeForWeek(const QDate& from, const QStringList& values) {
    int best = -1;
    for (const QString& value : values) {
        const int day = valueAsInt(value);
        if (day < 1 || day > 7) continue;
        // Adding 7 before the remainder keeps it from going negative: from a Friday (5) to a
        // Monday (1) is (1 - 5 + 7) % 7 = 3 days. The same weekday gives 0, so from itself can be
        // the run.
        const int ahead = (day - from.dayOfWeek() + 7) % 7;
        if (best < 0 || ahead < best) best = ahead;
    }
    if (best < 0) return std::nullopt;
    return from.addDays(best);
}

std::optional<QDate> _getNextRepeatTimeForMonth(const QDate& from, const QStringList& values) {
    QList<int> days;
    for (const QString& value : values) {
        const int day = valueAsInt(value);
        if (day >= 1 && day <= 32) days.append(day);
    }
    if (days.isEmpty()) return std::nullopt;
    const QDate first(from.year(), from.month(), 1);
    for (int step = 0; step <= kRepeatTaskUtilsMonthsAhead; ++step) {
        const QDate month = first.addMonths(step);
        std::optional<QDate> best;
        for (int day : days) {
            // 32 becomes the month's own last day before the length check, so it fits a month of
            // any length, while 31 is passed over in April. With from on 15 April and days 10 and
            // 32, the 10th is already past and 30 April wins.
            const int real = day == 32 ? month.daysInMonth() : day;
            if (real > month.daysInMonth()) continue;  // the month lacks that day: skipped
            const QDate candidate(month.year(), month.month(), real);
            if (candidate < from) continue;
            if (!best || candidate < *best) best = candidate;
        }
        // Months are tried in rising order, so the first month with a match holds the earliest
        // date; the list itself need not be sorted.
        if (best) return best;
    }
    return std::nullopt;
}

std::optional<QDate> _getNextRepeatTimeForYear(const QDate& from, const QStringList& values) {
    std::optional<QDate> best;
    for (const QString& value : values) {
        const QStringList parts = value.split(QLatin1Char('-'));
        if (parts.size() != 2) continue;
        const int month = valueAsInt(parts.at(0));
        const int day = valueAsInt(parts.at(1));
        if (month < 1 || month > 12 || day < 1 || day > 31) continue;
        for (int year = from.year(); year <= from.year() + kRepeatTaskUtilsYearsAhead; ++year) {
            const QDate candidate(year, month, day);  // invalid when the year lacks the day
            if (!candidate.isValid() || candidate < from) continue;
            if (!best || candidate < *best) best = candidate;
            break;
        }
    }
    return best;
}

std::optional<QDate> _getNextRepeatTimeForStep(const QDate& from, const QDate& start, const QStringList& values) {
    // The floor of 1 also keeps the division below from dividing by zero.
    const int step = std::max(1, values.isEmpty() ? 1 : valueAsInt(values.first()));
    if (from <= start) return start;
    const qint64 elapsed = start.daysTo(from);
    // Rounds up to whole periods so the result is not before from: start 1 January, from 10
    // January and step 7 give elapsed 9, (9 + 6) / 7 = 2 periods and 15 January.
    const qint64 periods = (elapsed + step - 1) / step;
    return start.addDays(periods * step);
}

}  // namespace

int valueAsInt(const QString& value) {
    const qint64 parsed = BillExtra::parseAsInt(nlohmann::ordered_json(value.trimmed().toStdString()));
    // Clamped while still 64 bits wide, so a huge value cannot wrap on the cast to int into a
    // small one that looks like a valid day.
    return static_cast<int>(std::clamp<qint64>(parsed, -1'000'000, 1'000'000));
}

QDate today() { return QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).date(); }

std::optional<QDate> getNextRepeatTime(const RepeatConfig& rule, const std::optional<QString>& start) {
    return getNextRepeatTime(rule, start, today());
}

std::optional<QDate> getNextRepeatTime(const RepeatConfig& rule, const std::optional<QString>& start,
                                       const QDate& today) {
    QDate startDate = repeatTaskUtilsParseDate(start);
    // Without a usable start a step rule counts from today: step 15 gives the day 15 days from
    // now.
    if (!startDate.isValid()) startDate = today;
    // The first day that may still run: a future start runs on its own day,
    // otherwise today's run has already been made.
    const QDate from = startDate > today ? startDate : today.addDays(1);
    if (rule.type == RepeatConfig::kDay) return from;
    if (rule.type == RepeatConfig::kWeek) return _getNextRepeatTimeForWeek(from, rule.value);
    if (rule.type == RepeatConfig::kMonth) return _getNextRepeatTimeForMonth(from, rule.value);
    if (rule.type == RepeatConfig::kYear) return _getNextRepeatTimeForYear(from, rule.value);
    if (rule.type == RepeatConfig::kByStep) return _getNextRepeatTimeForStep(from, startDate, rule.value);
    return std::nullopt;
}

QString getRepeatDescription(const RepeatConfig& rule) {
    const S& s = S::current();
    if (rule.type == RepeatConfig::kByStep) {
        const QString step = rule.value.isEmpty() ? QStringLiteral("1") : rule.value.first();
        return s.repeattask_repeat_bystep_prefix() + QLatin1Char(' ') + step + QLatin1Char(' ') +
               s.repeattask_repeat_bystep_suffix();
    }
    QString kind;
    if (rule.type == RepeatConfig::kDay) kind = s.repeattask_repeat_day();
    else if (rule.type == RepeatConfig::kWeek) kind = s.repeattask_repeat_week();
    else if (rule.type == RepeatConfig::kMonth) kind = s.repeattask_repeat_month();
    else if (rule.type == RepeatConfig::kYear) kind = s.repeattask_repeat_year();
    if (rule.value.isEmpty()) return kind;

    QStringList parts;
    if (rule.type == RepeatConfig::kMonth) {
        for (const QString& value : rule.value) {
            const int day = valueAsInt(value);
            parts.append(day == 32 ? s.last_date_of_month() : QString::number(day));
        }
    } else if (rule.type == RepeatConfig::kWeek) {
        const QStringList weeks = date_utils::getWeeks();
        for (const QString& value : rule.value) {
            const int day = valueAsInt(value);
            // The list is indexed from 0 for weekday 1; a value outside it is shown as written.
            parts.append(day >= 1 && day <= weeks.size() ? weeks.at(day - 1) : value);
        }
    } else {
        parts = rule.value;
    }
    return kind + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString getRepeatEnd(const std::optional<RepeatEnd>& end) {
    const S& s = S::current();
    if (!end) return s.repeattask_end_never();
    // Piece, a blank, the value, a blank, piece: the pieces keep their own
    // blanks as the catalog writes them.
    const QChar blank(QLatin1Char(' '));
    // A positive count takes precedence when the end rule also carries a date.
    if (end->count > 0)
        return s.repeattask_end_by_count_prefix() + blank + QString::number(end->count) + blank +
               s.repeattask_end_by_count_suffix();
    if (end->byDate()) return s.repeattask_end_by_date_prefix() + blank + *end->date + blank + s.repeattask_end_by_date_suffix();
    return s.not_support();
}

}  // namespace repeat_task_utils
