#pragma once

#include <QString>
#include <utility>

// The five levels of a plan's progress, each with five congratulation texts
// of the form "title;;body".
class SavingPlanLevel {
public:
    // Level 1 under 25 % saved, 2 under 50 %, 3 under 75 %, 4 under 100 %,
    // 5 from 100 %; the percent is truncated towards zero, and a total of 0
    // or less counts as 0 %. The text is one of the level's five, drawn at
    // random.
    static std::pair<int, QString> getLevel(double saved, double total);
    // The level alone, without drawing a text.
    static int levelOf(double saved, double total);
    // The five texts of a level (1 to 5) in the current language.
    static QStringList textsOf(int level);
};
