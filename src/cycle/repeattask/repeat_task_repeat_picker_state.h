#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

#include "bean/repeat_task.h"

// The choices of the repeat-rule picker while it is open: the current kind
// and, for each kind, its own values, so switching kinds back and forth
// keeps what was chosen for each.
class RepeatTaskRepeatPickerState {
public:
    static constexpr int kMaxValues = 10;
    static constexpr int kMaxStep = 150;
    static constexpr int kDefaultStep = 15;

    // The kinds in the order the picker offers them.
    static QStringList kinds();

    // Monthly without a starting rule.
    explicit RepeatTaskRepeatPickerState(const std::optional<RepeatConfig>& start = std::nullopt);

    const QString& kind() const { return _kind; }
    void setKind(const QString& kind);

    // The current kind's values (none when nothing was ever chosen).
    std::optional<QStringList> values() const;
    bool holds(const QString& value) const;

    // The one mutation of the lists: adds or removes a value of the current
    // kind; a single value replaces the whole list.
    void _updateValues(const QString& value, bool add, bool singleValue = false);

    // Chips: select or deselect a weekday (1 Monday .. 7 Sunday) or a day of
    // the month (1 .. 31, 32 the last day). Selecting an eleventh day is
    // refused: the toast text comes back and nothing changes.
    void toggleWeekday(int day);
    std::optional<QString> toggleMonthDay(int day);

    // The yearly wheels: the month (1 .. 12) and the day, which never lies
    // beyond the chosen month (29 February counts).
    int yearMonth() const { return _yearMonth; }
    int yearDay() const { return _yearDay; }
    void setYearMonth(int month);
    void setYearDay(int day);
    static int daysInYearMonth(int month);
    // "+ Add": the chosen date as "month-day"; a date already listed is
    // kept once; an eleventh is refused with the toast text.
    std::optional<QString> addYearDate();
    void removeYearDate(const QString& value);

    // Every N days: 15 until the wheel is turned.
    int step() const;
    void ensureStep();
    void setStep(int step);

    // Confirm: the rule to hand back, or the refusal's toast text. Seven
    // weekdays become daily; weekly and monthly values ascend by number,
    // yearly ones by month, then day.
    struct Result {
        QString kind;
        std::optional<QStringList> values;
    };
    std::optional<Result> confirm(QString* refusal) const;

    static QString maxToastText();

private:
    QString _kind;
    QHash<QString, std::optional<QStringList>> _values;
    int _yearMonth = 1;
    int _yearDay = 1;
};
