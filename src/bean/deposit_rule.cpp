/*
 * Reads and writes the rules of saving plans and computes the deposits each plan expects.
 * Fixed-amount rules walk from one date to the next, while changing-amount rules place each
 * deposit at a multiple of a fixed step from the start and take its amount from a virtual method.
 * Random and custom rules have no schedule here. The maps written carry no mode, so the caller
 * must know which rule's reader fits a map.
 */
#include "bean/deposit_rule.h"

#include <QDateTime>
#include <algorithm>

#include "bean/json_utils.h"
#include "utils/date_utils.h"

using namespace json_utils;

namespace {

constexpr int kMonthly12 = 12;
constexpr int kMonthly36 = 36;
constexpr int kDaily365 = 365;
constexpr int kWeekly52 = 52;

// Returns the same map after the check, so that a reader can validate and bind it in one line
// before its first key lookup.
const Json& ruleMap(const Json& map) {
    requireMap(map, "rule");
    return map;
}

SavingTransaction depositRuleScheduled(double amount, const QDateTime& at) {
    SavingTransaction t;
    t.amount = amount;
    t.time = date_utils::toTime(at);
    return t;
}

// The same month and day a year later at local midnight; 29 February
// becomes 1 March.
QDateTime depositRuleNextYear(const QDate& d) {
    QDate next(d.year() + 1, d.month(), d.day());
    // Only 29 February can be missing a year later, so adding one to the month never passes
    // December: 29 February 2024 gives 1 March 2025.
    if (!next.isValid()) next = QDate(d.year() + 1, d.month() + 1, 1);
    return QDateTime(next, QTime(0, 0));
}

QDateTime depositRuleStep(const QDateTime& t, const QString& frequency) {
    const QDate d = t.date();
    // Days and weeks are fixed spans of seconds, not calendar days.
    if (frequency == u"day") return t.addSecs(86400);
    if (frequency == u"week") return t.addSecs(604800);
    // Only the date is handed on, so the start's time of day is lost after the first deposit.
    if (frequency == u"month") return date_utils::addOneMonth(d.year(), d.month(), d.day());
    if (frequency == u"quarter") return date_utils::addOneQuarter(d.year(), d.month(), d.day());
    if (frequency == u"year") return depositRuleNextYear(d);
    // An unknown frequency does not advance, which puts all deposits at the start time.
    return t;
}

}  // namespace

DepositRule::~DepositRule() = default;

FixedAmountDepositRule::FixedAmountDepositRule(double amount, qint64 start, int period, QString frequency)
    : amount(amount), start(start), period(period), frequency(std::move(frequency)) {}

FixedAmountDepositRule FixedAmountDepositRule::fromJson(const Json& map) {
    const Json& m = ruleMap(map);
    return {requireNumber(m, "amount"), requireInt(m, "start"), requireInt32(m, "period"), requireText(m, "frequency")};
}

Json FixedAmountDepositRule::toJson() const {
    Json j = Json::object();
    j["amount"] = amount;
    j["start"] = start;
    j["period"] = period;
    j["frequency"] = fromQString(frequency);
    return j;
}

QList<SavingTransaction> FixedAmountDepositRule::calculateAllTransactions() const {
    QList<SavingTransaction> list;
    // Keeps a zero or negative count from reaching reserve.
    if (period <= 0) return list;
    list.reserve(period);
    QDateTime t = date_utils::toDate(start);
    for (int i = 0; i < period; ++i) {
        // Appending before stepping puts the first deposit on the start itself. Each step begins
        // at the previous result, so a moved day is not restored: yearly from 29 February 2024
        // gives 1 March 2025, then 1 March 2026.
        list.append(depositRuleScheduled(amount, t));
        t = depositRuleStep(t, frequency);
    }
    return list;
}

std::optional<double> FixedAmountDepositRule::calculateTotalAmount() const { return amount * period; }

// Period and frequency are fixed here, and the inherited toJson writes them although fromJson does
// not read them back.
Month12DepositRule::Month12DepositRule(double amount, qint64 start)
    : FixedAmountDepositRule(amount, start, kMonthly12, QStringLiteral("month")) {}

Month12DepositRule Month12DepositRule::fromJson(const Json& map) {
    const Json& m = ruleMap(map);
    return {requireNumber(m, "amount"), requireInt(m, "start")};
}

Month36DepositRule::Month36DepositRule(double amount, qint64 start)
    : FixedAmountDepositRule(amount, start, kMonthly36, QStringLiteral("month")) {}

Month36DepositRule Month36DepositRule::fromJson(const Json& map) {
    const Json& m = ruleMap(map);
    return {requireNumber(m, "amount"), requireInt(m, "start")};
}

IncreasingAmountAbsDepositRule::IncreasingAmountAbsDepositRule(double initialAmount, double increment, int period,
                                                               qint64 start)
    : initialAmount(initialAmount), increment(increment), period(period), start(start) {}

Json IncreasingAmountAbsDepositRule::toJson() const {
    Json j = Json::object();
    j["initialAmount"] = initialAmount;
    j["increment"] = increment;
    j["period"] = period;
    j["start"] = start;
    return j;
}

QList<SavingTransaction> IncreasingAmountAbsDepositRule::calculateAllTransactions() const {
    QList<SavingTransaction> list;
    if (period <= 0) return list;
    list.reserve(period);
    // Each offset is counted from this first time, not from the previous deposit: with weekly
    // steps, i = 3 lies 1814400 seconds after it.
    const QDateTime first = date_utils::toDate(start);
    for (int i = 0; i < period; ++i)
        list.append(depositRuleScheduled(amountOfPeriod(i), first.addSecs(qint64(i) * stepSeconds())));
    return list;
}

std::optional<double> IncreasingAmountAbsDepositRule::calculateTotalAmount() const {
    double total = 0.0;
    // Adds the amounts one by one through the virtual method instead of using a formula, so that
    // the total matches the schedule when a subclass limits an amount. A reverse rule from 100
    // down by 40 totals 100 + 60 + 20 = 180.
    for (int i = 0; i < period; ++i) total += amountOfPeriod(i);
    return total;
}

DepositRule365Daily::DepositRule365Daily(double initialAmount, double increment, qint64 start)
    : IncreasingAmountAbsDepositRule(initialAmount, increment, kDaily365, start) {}

// Unlike the 52-week readers, this one accepts a map without amounts or start and falls back to
// zeros.
DepositRule365Daily DepositRule365Daily::fromJson(const Json& map) {
    const Json& m = ruleMap(map);
    return {optNumber(m, "initialAmount").value_or(0.0), optNumber(m, "increment").value_or(0.0),
            intOr(m, "start", 0)};
}

DepositRule52Week::DepositRule52Week(double initialAmount, double increment, qint64 start)
    : IncreasingAmountAbsDepositRule(initialAmount, increment, kWeekly52, start) {}

DepositRule52Week DepositRule52Week::fromJson(const Json& map) {
    const Json& m = ruleMap(map);
    return {requireNumber(m, "initialAmount"), requireNumber(m, "increment"), requireInt(m, "start")};
}

DepositRule52WeekReverse DepositRule52WeekReverse::fromJson(const Json& map) {
    const Json& m = ruleMap(map);
    return {requireNumber(m, "initialAmount"), requireNumber(m, "increment"), requireInt(m, "start")};
}

double DepositRule52WeekReverse::amountOfPeriod(int i) const {
    // Starting at 100 with an increment of 40, i = 2 gives 20 and i = 3 would give -20, which
    // becomes 0. The later deposits stay in the schedule with an amount of 0.
    const double a = initialAmount - i * increment;
    return a > 0 ? a : 0.0;
}

RandomDepositRule::RandomDepositRule(double min, double max) : min(min), max(max) {}

RandomDepositRule RandomDepositRule::fromJson(const Json& map) {
    const Json& m = ruleMap(map);
    return {requireNumber(m, "min"), requireNumber(m, "max")};
}

Json RandomDepositRule::toJson() const {
    Json j = Json::object();
    j["min"] = min;
    j["max"] = max;
    return j;
}

CustomDepositRule::CustomDepositRule(double total, qint64 start, std::optional<qint64> end)
    : total(total), start(start), end(end) {}

CustomDepositRule CustomDepositRule::fromJson(const Json& map) {
    const Json& m = ruleMap(map);
    return {requireNumber(m, "total"), intOr(m, "start", 0), optInt(m, "end")};
}

Json CustomDepositRule::toJson() const {
    Json j = Json::object();
    j["total"] = total;
    j["start"] = start;
    // The key is written even for a plan without an end, so the map has the same three keys either
    // way.
    j["end"] = nullable(end);
    return j;
}
