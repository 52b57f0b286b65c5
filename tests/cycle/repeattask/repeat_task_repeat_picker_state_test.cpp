/*
 * Checks the state behind the recurrence picker, without any widgets: which values each kind of
 * rule holds, and what confirming hands back. Values are kept per kind, so switching kinds loses
 * nothing. Toggling and adding answer with a refusal text or with nothing, and confirm gives
 * either a result or a refusal. Month, day and step inputs are pulled into range instead of being
 * refused.
 */
#include "cycle/repeattask/repeat_task_repeat_picker_state.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

using PickerState = RepeatTaskRepeatPickerState;

// confirm is handed a valid place for its refusal even when the caller does not want the text.
std::optional<PickerState::Result> pickerConfirm(const PickerState& state, QString* refusal = nullptr) {
    QString ignored;
    return state.confirm(refusal ? refusal : &ignored);
}

TEST(RepeatTaskRepeatPickerStateTest, StartsMonthlyOrOnTheGivenRuleAndKeepsEachKindsValues) {
    const PickerState fresh;
    EXPECT_EQ(fresh.kind(), "month");
    EXPECT_FALSE(fresh.values().has_value());

    RepeatConfig weekly;
    weekly.type = "week";
    weekly.value = {"1", "3"};
    PickerState state(weekly);
    EXPECT_TRUE(state.holds("1"));
    EXPECT_TRUE(state.holds("3"));
    state.setKind("month");
    EXPECT_FALSE(state.holds("1"));
    // An empty answer means the toggle was accepted, hence the checks for false on calls that are
    // meant to succeed.
    ASSERT_FALSE(state.toggleMonthDay(15).has_value());
    state.setKind("week");
    // Each kind gets its own selection back: the weekdays survive the visit to the monthly kind,
    // and the 15th survives the way back.
    EXPECT_EQ(state.values(), std::optional<QStringList>(QStringList{"1", "3"}));
    state.setKind("month");
    EXPECT_EQ(state.values(), std::optional<QStringList>(QStringList{"15"}));
}

TEST(RepeatTaskRepeatPickerStateTest, ConfirmRefusesAnEmptyChoiceExceptDaily) {
    PickerState state;
    QString refusal;
    EXPECT_FALSE(pickerConfirm(state, &refusal).has_value());
    EXPECT_EQ(refusal, "Please select a recurring cycle");
    state.setKind("day");
    // A daily rule has nothing to choose, so it passes without values where the monthly one was
    // just refused.
    const auto daily = pickerConfirm(state);
    ASSERT_TRUE(daily.has_value());
    EXPECT_EQ(daily->kind, "day");
    EXPECT_FALSE(daily->values.has_value());
}

TEST(RepeatTaskRepeatPickerStateTest, SevenWeekdaysBecomeDaily) {
    PickerState state;
    state.setKind("week");
    // Tapped from 7 down to 1, so the ascending result further down comes from sorting and not
    // from the order of the taps.
    for (int day = 7; day >= 1; --day) state.toggleWeekday(day);
    const auto result = pickerConfirm(state);
    ASSERT_TRUE(result.has_value());
    // A week with all its days is the same as every day, so both the kind and the values change on
    // confirm. The picker itself still holds the seven days, which is why dropping one gives six.
    EXPECT_EQ(result->kind, "day");
    EXPECT_FALSE(result->values.has_value());
    state.toggleWeekday(4);  // six left: weekly, ascending
    const auto six = pickerConfirm(state);
    EXPECT_EQ(six->kind, "week");
    EXPECT_EQ(*six->values, (QStringList{"1", "2", "3", "5", "6", "7"}));
}

TEST(RepeatTaskRepeatPickerStateTest, TenValuesAtMostAndSortedOnConfirm) {
    PickerState state;
    // Exactly ten values, with 32 counted as one of them, so the next tap is the first over the
    // limit.
    for (int day : {15, 3, 32, 1, 2, 4, 5, 6, 7, 8}) ASSERT_FALSE(state.toggleMonthDay(day).has_value());
    EXPECT_EQ(state.toggleMonthDay(9), std::optional<QString>("Maximum of 10 can be added"));
    EXPECT_FALSE(state.holds("9"));
    EXPECT_FALSE(state.toggleMonthDay(32).has_value());  // deselecting makes room
    EXPECT_FALSE(state.toggleMonthDay(9).has_value());
    // The order is by number: as text, "15" would come before "2".
    EXPECT_EQ(*pickerConfirm(state)->values, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "15"}));

    state.setKind("year");
    // 3-15 is added twice. The second time is accepted without a refusal but leaves one entry, so
    // three dates remain.
    for (auto [m, d] : {std::pair(12, 1), {3, 15}, {3, 2}, {3, 15}}) {
        state.setYearMonth(m);
        state.setYearDay(d);
        EXPECT_FALSE(state.addYearDate().has_value());
    }
    // Sorted by month and then day as numbers; as text, 12-1 would come first and 3-15 before 3-2.
    EXPECT_EQ(*pickerConfirm(state)->values, (QStringList{"3-2", "3-15", "12-1"}));
    // Seven January dates join the three above and fill the ten places.
    for (int d = 1; d <= 7; ++d) {
        state.setYearMonth(1);
        state.setYearDay(d);
        EXPECT_FALSE(state.addYearDate().has_value());
    }
    state.setYearDay(20);
    EXPECT_TRUE(state.addYearDate().has_value());
    state.removeYearDate("3-2");
    // The wheels still stand on 1-20 after the refusal, so once a place is free the same call adds
    // that date.
    EXPECT_FALSE(state.addYearDate().has_value());
    EXPECT_TRUE(state.holds("1-20"));
}

TEST(RepeatTaskRepeatPickerStateTest, DayWheelFollowsTheMonth) {
    PickerState state;
    state.setYearMonth(1);
    state.setYearDay(31);
    state.setYearMonth(2);
    // The rule has no year, so February offers 29 days. The chosen 31 is pulled down when the
    // month changes, and again below when 31 is set directly.
    EXPECT_EQ(state.yearDay(), 29);
    EXPECT_EQ(PickerState::daysInYearMonth(4), 30);
    state.setYearDay(31);
    EXPECT_EQ(state.yearDay(), 29);
}

TEST(RepeatTaskRepeatPickerStateTest, StepDefaultsToFifteenAndStaysInRange) {
    PickerState state;
    state.setKind("bystep");
    // Fills in 15 when no step has been chosen, so a by-step rule can be confirmed without
    // touching the input.
    state.ensureStep();
    EXPECT_EQ(*pickerConfirm(state)->values, QStringList{"15"});
    state.setStep(400);
    // A step of 400 is cut to the upper bound of 150, and 0 is raised to 1.
    EXPECT_EQ(*pickerConfirm(state)->values, QStringList{"150"});
    state.setStep(0);
    EXPECT_EQ(state.step(), 1);
}

}  // namespace
