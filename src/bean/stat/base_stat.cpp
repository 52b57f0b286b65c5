/*
 * Picks the figure a statistics record stands for and builds texts that describe the records. The
 * figures come from the statSet in the base class. CategoryStat also keeps selfValue, which
 * getValue does not read.
 */
#include "bean/stat/base_stat.h"

#include "utils/decimal.h"

double BaseStat::getValue(int billType) const {
    if (billType == 0) return statSet.totalSpend();
    if (billType == 1) return statSet.totalIncome();
    const double spend = statSet.totalSpend();
    // Spending 30 and income 50 give 30; spending 0 and income 50 give 50.
    return spend > 0 ? spend : statSet.totalIncome();
}

QString CategoryStat::title() const { return cateName && cateName->name ? *cateName->name : QString(); }

// Plain double addition drifts (0.1 + 0.2 is not exactly 0.3), so the running sum goes through
// Decimal.
void CategoryStat::addSelfValue(double v) { selfValue = Decimal::add(selfValue, v); }

QString CategoryStat::toString() const {
    return QStringLiteral("cateName=") + (cateName ? cateName->toString() : QStringLiteral("null")) +
           QStringLiteral(" cateId=") +
           (cateName && cateName->id ? QString::number(*cateName->id) : QStringLiteral("null")) +
           QStringLiteral(" value=") + QString::number(statSet.totalSpend());
}

QString TagStat::toString() const { return QStringLiteral("TagStat:tagId=") + tag.id + QStringLiteral(" name=") + tag.name; }

QString MonthStat::toString() const { return QStringLiteral("month=") + QString::number(month) + QLatin1Char(' ') + statSet.toString(); }

QString YearStat::toString() const { return QStringLiteral("year=") + QString::number(year) + QLatin1Char(' ') + statSet.toString(); }
