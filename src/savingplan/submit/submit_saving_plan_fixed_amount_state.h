#pragma once

#include <QStringList>

#include "savingplan/submit/base_saving_plan_submit_state.h"

// The form of the fixed-amount plans: an amount per period, the frequency
// and the number of periods (12 and 36 monthly for their modes).
class SubmitSavingPlanFixedAmountState : public BaseSavingPlanSubmitState {
public:
    static constexpr int kMaxPeriod = 1024;

    SubmitSavingPlanFixedAmountState(SavingsMode mode, std::optional<SavingPlan> plan);

    QString amountPerPeriodText;
    QString frequency = QStringLiteral("month");
    std::optional<int> periodCount;

    // "day", "week", "month", "quarter", "year", in the dialog's order.
    static const QStringList& frequencies();
    // The display name of a frequency; "Wrong" for any other text.
    static QString getFrequencyName(const QString& value);
    QString getFrequencyName() const { return getFrequencyName(frequency); }

    QString getTitle() const override;
    // 12 and 36 for their modes, else the chosen count.
    std::optional<int> getPeriod() const;
    bool canSetFrequency() const { return _mode == SavingsMode::fixedAmount; }
    // "Each period you save …": empty until the amount and count are above 0.
    QString getAmountHint() const override;
    // The period dialog's text: 1 to 1024 becomes the count (true); more
    // shows "The total periods is too large"; 0, negative or no number
    // changes nothing.
    bool setPeriodText(const QString& text);
    // True when the frequency changed.
    bool _setFrequency(const QString& value);
    std::optional<SavingPlan> checkSave(const QString& name, qint64 start) override;

private:
    std::shared_ptr<const DepositRule> buildRule(double amount, int count, qint64 start) const;
};
