/*
 * Turns a saved amount and its goal into a level from 1 to 5 and picks a localized text for it.
 */
#include "savingplan/data/saving_plan_level.h"

#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "generated/l10n/s.h"

int SavingPlanLevel::levelOf(double saved, double total) {
    // Saving 249 of 1000 gives 24.9, cut to 24, so level 1; 250 gives level 2.
    const double share = total > 0 ? saved / total * 100 : 0;
    // A share beyond any integer (a tiny total) is simply complete.
    const double percent = std::isfinite(share) ? std::trunc(share) : (share > 0 ? 100 : 0);
    if (percent < 25) return 1;
    if (percent < 50) return 2;
    if (percent < 75) return 3;
    if (percent < 100) return 4;
    return 5;
}

// A level outside 1 to 5 is clamped, so 0 gives the texts of level 1.
QStringList SavingPlanLevel::textsOf(int level) {
    // Keys "saving_plan_level_<level>_a" to "..._e".
    const int n = std::clamp(level, 1, 5);
    QStringList texts;
    for (const char letter : {'a', 'b', 'c', 'd', 'e'})
        texts.append(S::lookup(QStringLiteral("saving_plan_level_%1_%2").arg(n).arg(QLatin1Char(letter))));
    return texts;
}

std::pair<int, QString> SavingPlanLevel::getLevel(double saved, double total) {
    const int level = levelOf(saved, total);
    const QStringList texts = textsOf(level);
    // bounded() excludes its limit, so the index stays within the list.
    return {level, texts.at(int(QRandomGenerator::global()->bounded(int(texts.size()))))};
}
