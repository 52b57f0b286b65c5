#pragma once

#include <QString>
#include <optional>

// The deposit modes of a saving plan. The JSON and row form of a mode is
// its name.
enum class SavingsMode {
    fixedAmount,      // a fixed amount per period, any frequency and count
    fixedAmount36,    // a fixed amount monthly for 36 months
    fixedAmount12,    // a fixed amount monthly for 12 months
    daily365,         // 365 daily deposits, increasing
    weekly52,         // 52 weekly deposits, increasing
    reverseWeekly52,  // 52 weekly deposits, decreasing
    random,           // an amount between a minimum and a maximum
    custom,           // a target total, deposits of any amount
};

QString savingsModeName(SavingsMode mode);
// The mode of that name; none for any other text.
std::optional<SavingsMode> savingsModeByName(const QString& name);
