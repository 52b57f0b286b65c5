/*
 * Holds what is picked for a repeat rule and turns it into the rule that confirm hands back. The
 * toggles, the yearly dates and setStep change the lists through _updateValues, which works on the
 * list of the current _kind, so the toggles and the yearly methods expect setKind to have chosen
 * their kind first. The yearly wheels are kept apart from the lists and reach them only through
 * addYearDate.
 */
#include "cycle/repeattask/repeat_task_repeat_picker_state.h"

#include <QDate>
#include <algorithm>

#include "generated/l10n/s.h"
#include "utils/repeat_task_utils.h"

QStringList RepeatTaskRepeatPickerState::kinds() {
    return {RepeatConfig::kDay, RepeatConfig::kWeek, RepeatConfig::kMonth, RepeatConfig::kYear,
            RepeatConfig::kByStep};
}

RepeatTaskRepeatPickerState::RepeatTaskRepeatPickerState(const std::optional<RepeatConfig>& start) {
    // Without a usable rule the picker starts on monthly with nothing chosen, so confirm refuses
    // until a day is picked.
    if (!start || start->type.isEmpty()) {
        _kind = RepeatConfig::kMonth;
        return;
    }
    _kind = start->type;
    if (!start->value.isEmpty()) _values.insert(_kind, start->value);
}

void RepeatTaskRepeatPickerState::setKind(const QString& kind) { _kind = kind; }

std::optional<QStringList> RepeatTaskRepeatPickerState::values() const { return _values.value(_kind); }

bool RepeatTaskRepeatPickerState::holds(const QString& value) const {
    const std::optional<QStringList> list = values();
    return list && list->contains(value);
}

void RepeatTaskRepeatPickerState::_updateValues(const QString& value, bool add, bool singleValue) {
    QStringList list = values().value_or(QStringList());
    if (!add) {
        list.removeAll(value);
    } else if (singleValue) {
        list = QStringList{value};
    } else {
        // Appends without looking for a duplicate; the callers that add a day or a date check
        // holds first.
        list.append(value);
    }
    _values.insert(_kind, list);
}

QString RepeatTaskRepeatPickerState::maxToastText() {
    const S& s = S::current();
    return s.repeattask_repeat_max_prefix() + QLatin1Char(' ') + QString::number(kMaxValues) + QLatin1Char(' ') +
           s.repeattask_repeat_max_suffix();
}

void RepeatTaskRepeatPickerState::toggleWeekday(int day) {
    const QString value = QString::number(day);
    _updateValues(value, !holds(value));
}

std::optional<QString> RepeatTaskRepeatPickerState::toggleMonthDay(int day) {
    const QString value = QString::number(day);
    // Deselecting comes before the limit check, so a full list of ten can still be reduced.
    if (holds(value)) {
        _updateValues(value, false);
        return std::nullopt;
    }
    if (values().value_or(QStringList()).size() >= kMaxValues) return maxToastText();
    _updateValues(value, true);
    return std::nullopt;
}

int RepeatTaskRepeatPickerState::daysInYearMonth(int month) {
    // A leap year, so 29 February can be chosen.
    return QDate(2024, std::clamp(month, 1, 12), 1).daysInMonth();
}

void RepeatTaskRepeatPickerState::setYearMonth(int month) {
    _yearMonth = std::clamp(month, 1, 12);
    // With day 31 chosen, a turn from March to April lowers the day to 30, and turning back leaves
    // it at 30.
    _yearDay = std::min(_yearDay, daysInYearMonth(_yearMonth));
}

void RepeatTaskRepeatPickerState::setYearDay(int day) { _yearDay = std::clamp(day, 1, daysInYearMonth(_yearMonth)); }

std::optional<QString> RepeatTaskRepeatPickerState::addYearDate() {
    const QString value = QStringLiteral("%1-%2").arg(_yearMonth).arg(_yearDay);
    // A date already listed is no refusal, so it returns before the limit check and gives no toast
    // even when the list is full.
    if (holds(value)) return std::nullopt;
    if (values().value_or(QStringList()).size() >= kMaxValues) return maxToastText();
    _updateValues(value, true);
    return std::nullopt;
}

void RepeatTaskRepeatPickerState::removeYearDate(const QString& value) { _updateValues(value, false); }

int RepeatTaskRepeatPickerState::step() const {
    const std::optional<QStringList> list = _values.value(RepeatConfig::kByStep);
    if (!list || list->isEmpty()) return kDefaultStep;
    return std::clamp(repeat_task_utils::valueAsInt(list->first()), 1, kMaxStep);
}

void RepeatTaskRepeatPickerState::ensureStep() {
    const std::optional<QStringList> list = _values.value(RepeatConfig::kByStep);
    // step() reports the default without storing it; storing it here lets confirm accept a step
    // wheel that was never turned.
    if (!list || list->isEmpty()) _values.insert(RepeatConfig::kByStep, QStringList{QString::number(kDefaultStep)});
}

void RepeatTaskRepeatPickerState::setStep(int step) {
    // _updateValues writes to the current kind, so the kind is switched for this one call and then
    // put back.
    const QString saved = _kind;
    _kind = RepeatConfig::kByStep;
    _updateValues(QString::number(std::clamp(step, 1, kMaxStep)), true, true);
    _kind = saved;
}

std::optional<RepeatTaskRepeatPickerState::Result> RepeatTaskRepeatPickerState::confirm(QString* refusal) const {
    std::optional<QStringList> list = values();
    // Daily needs no values. For the other kinds the list may be missing or, after everything was
    // deselected, present but empty.
    if (_kind != RepeatConfig::kDay && (!list || list->isEmpty())) {
        if (refusal) *refusal = S::current().repeattask_repeat_error();
        return std::nullopt;
    }
    Result result{_kind, list};
    if (_kind == RepeatConfig::kWeek && list->size() > 6) {
        result.kind = RepeatConfig::kDay;
        result.values = std::nullopt;
        return result;
    }
    using repeat_task_utils::valueAsInt;
    if (_kind == RepeatConfig::kWeek || _kind == RepeatConfig::kMonth) {
        // Compared as numbers, since text order would put 10 before 2.
        std::stable_sort(result.values->begin(), result.values->end(),
                         [](const QString& a, const QString& b) { return valueAsInt(a) < valueAsInt(b); });
    } else if (_kind == RepeatConfig::kYear) {
        // 2-29 becomes (2, 29) and 10-1 becomes (10, 1), so February comes first; a value without
        // a dash is taken as a month with day 0.
        const auto key = [](const QString& v) {
            const qsizetype dash = v.indexOf(QLatin1Char('-'));
            return std::pair(valueAsInt(v.left(dash)), dash < 0 ? 0 : valueAsInt(v.mid(dash + 1)));
        };
        std::stable_sort(result.values->begin(), result.values->end(),
                         [&](const QString& a, const QString& b) { return key(a) < key(b); });
    }
    return result;
}
