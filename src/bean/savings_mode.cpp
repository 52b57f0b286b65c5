/*
 * Maps deposit modes to their names and back by scanning one table in both directions, so the two
 * lookups cannot disagree.
 */
#include "bean/savings_mode.h"

#include <array>
#include <utility>

namespace {

// A new mode needs a row here and a larger array size; without the row its name is written as an
// empty text.
constexpr std::array<std::pair<SavingsMode, const char16_t*>, 8> kNames{{
    {SavingsMode::fixedAmount, u"fixedAmount"},
    {SavingsMode::fixedAmount36, u"fixedAmount36"},
    {SavingsMode::fixedAmount12, u"fixedAmount12"},
    {SavingsMode::daily365, u"daily365"},
    {SavingsMode::weekly52, u"weekly52"},
    {SavingsMode::reverseWeekly52, u"reverseWeekly52"},
    {SavingsMode::random, u"random"},
    {SavingsMode::custom, u"custom"},
}};

}  // namespace

QString savingsModeName(SavingsMode mode) {
    for (const auto& [m, name] : kNames) {
        if (m == mode) return QString::fromUtf16(name);
    }
    return QString();
}

std::optional<SavingsMode> savingsModeByName(const QString& name) {
    for (const auto& [m, n] : kNames) {
        if (name == QStringView(n)) return m;
    }
    return std::nullopt;
}
