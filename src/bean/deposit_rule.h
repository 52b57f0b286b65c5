#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

#include "bean/saving_transaction.h"

// The deposit rule of a saving plan: the parameters of its mode. The JSON
// form is what the plan sends and stores as its "rule". Each reader throws
// json_utils::JsonReadError when the value is not a map or a key it needs is
// missing or of the wrong kind.
//
// A rule also computes what its plan expects: the scheduled deposits (only
// amount and time set, no transid), the target total, and the plan's first
// and last day. Times are read in the local time zone.
class DepositRule {
public:
    virtual ~DepositRule();
    virtual nlohmann::ordered_json toJson() const = 0;

    // The scheduled deposits in time order; empty for a rule without one.
    virtual QList<SavingTransaction> calculateAllTransactions() const = 0;
    // The target total; none when the rule sets none.
    virtual std::optional<double> calculateTotalAmount() const = 0;
    // The plan's start (0 for none) and end.
    virtual qint64 startTime() const = 0;
    virtual std::optional<qint64> endTime() const { return std::nullopt; }

protected:
    DepositRule() = default;
    DepositRule(const DepositRule&) = default;
    DepositRule& operator=(const DepositRule&) = default;
};

// A fixed amount every period. Reads "amount", "start", "period" and
// "frequency", all required.
class FixedAmountDepositRule : public DepositRule {
public:
    double amount = 0;
    qint64 start = 0;  // seconds since the epoch
    int period = 0;    // number of deposits
    QString frequency; // "day", "week", "month", "quarter" or "year"

    FixedAmountDepositRule(double amount, qint64 start, int period, QString frequency);
    static FixedAmountDepositRule fromJson(const nlohmann::ordered_json& map);
    // "amount", "start", "period", "frequency".
    nlohmann::ordered_json toJson() const override;

    // `period` deposits of `amount`. "day" and "week" add calendar days and
    // keep the time of day; "month", "quarter" and "year" move to that
    // month's day (clamped to its last day; 29 February to 1 March) at
    // local midnight, each step from the previous date; any other frequency
    // leaves every deposit at the start.
    QList<SavingTransaction> calculateAllTransactions() const override;
    // amount × period.
    std::optional<double> calculateTotalAmount() const override;
    qint64 startTime() const override { return start; }
};

// Monthly for 12 months; reads "amount" and "start", ignoring any period or
// frequency in the map.
class Month12DepositRule : public FixedAmountDepositRule {
public:
    Month12DepositRule(double amount, qint64 start);
    static Month12DepositRule fromJson(const nlohmann::ordered_json& map);
};

// Monthly for 36 months; read like the 12-month rule.
class Month36DepositRule : public FixedAmountDepositRule {
public:
    Month36DepositRule(double amount, qint64 start);
    static Month36DepositRule fromJson(const nlohmann::ordered_json& map);
};

// An amount that changes by a fixed increment with every deposit.
class IncreasingAmountAbsDepositRule : public DepositRule {
public:
    double initialAmount = 0;
    double increment = 0;
    int period = 0;
    qint64 start = 0;

    // "initialAmount", "increment", "period", "start".
    nlohmann::ordered_json toJson() const override;

    // The amount of period i (0 for the first).
    virtual double amountOfPeriod(int i) const { return initialAmount + i * increment; }
    // One deposit per period, exactly `stepSeconds` apart (a clock change
    // moves the local time of day by its hour).
    QList<SavingTransaction> calculateAllTransactions() const override;
    // The sum of the amounts of every period.
    std::optional<double> calculateTotalAmount() const override;
    qint64 startTime() const override { return start; }

protected:
    virtual qint64 stepSeconds() const = 0;

    IncreasingAmountAbsDepositRule(double initialAmount, double increment, int period, qint64 start);
};

// 365 daily deposits; every key may be absent (0).
class DepositRule365Daily : public IncreasingAmountAbsDepositRule {
public:
    DepositRule365Daily(double initialAmount, double increment, qint64 start);
    static DepositRule365Daily fromJson(const nlohmann::ordered_json& map);

protected:
    qint64 stepSeconds() const override { return 86400; }
};

// 52 weekly deposits; "initialAmount", "increment" and "start" required.
class DepositRule52Week : public IncreasingAmountAbsDepositRule {
public:
    DepositRule52Week(double initialAmount, double increment, qint64 start);
    static DepositRule52Week fromJson(const nlohmann::ordered_json& map);

protected:
    qint64 stepSeconds() const override { return 604800; }
};

// 52 weekly deposits, decreasing; read like the increasing one.
class DepositRule52WeekReverse : public DepositRule52Week {
public:
    using DepositRule52Week::DepositRule52Week;
    static DepositRule52WeekReverse fromJson(const nlohmann::ordered_json& map);

    // initialAmount − i × increment, never below 0.
    double amountOfPeriod(int i) const override;
};

// Any amount between a minimum and a maximum; "min" and "max" required.
class RandomDepositRule : public DepositRule {
public:
    double min = 0;
    double max = 0;

    RandomDepositRule(double min, double max);
    static RandomDepositRule fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const override;

    // No schedule, no total, no start.
    QList<SavingTransaction> calculateAllTransactions() const override { return {}; }
    std::optional<double> calculateTotalAmount() const override { return std::nullopt; }
    qint64 startTime() const override { return 0; }
};

// A target total with deposits of any amount; "total" required, "start"
// 0 when absent, "end" optional.
class CustomDepositRule : public DepositRule {
public:
    double total = 0;
    qint64 start = 0;  // 0 for none
    std::optional<qint64> end;

    CustomDepositRule(double total, qint64 start, std::optional<qint64> end);
    static CustomDepositRule fromJson(const nlohmann::ordered_json& map);
    // "total", "start", "end" (null for none).
    nlohmann::ordered_json toJson() const override;

    // No schedule; the total is `total`.
    QList<SavingTransaction> calculateAllTransactions() const override { return {}; }
    std::optional<double> calculateTotalAmount() const override { return total; }
    qint64 startTime() const override { return start; }
    std::optional<qint64> endTime() const override { return end; }
};
