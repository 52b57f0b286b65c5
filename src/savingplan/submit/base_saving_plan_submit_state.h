#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/saving_plan.h"

// The form behind the pages that create or change a saving plan: the
// fields every plan has (icon and colour, name, remark, currency, start
// date), the checks and the save. Each family of deposit rules adds its
// fields, checks and preview in a subclass. A form is in edit mode exactly
// when it was given a plan; its mode is then the plan's own.
class BaseSavingPlanSubmitState {
public:
    static constexpr int kNameMaxLength = 32;
    static constexpr int kRemarkMaxLength = 128;
    static constexpr int kAmountMaxLength = 12;
    static constexpr QRgb kDefaultColor = 0xFF326BEB;

    // The three forms; the random mode has none.
    enum class Page { fixedAmount, increasing, custom };
    static std::optional<Page> pageOf(SavingsMode mode);
    // The form of the mode (or of the plan's mode when a plan is given);
    // none for the random mode.
    static std::unique_ptr<BaseSavingPlanSubmitState> create(SavingsMode mode, std::optional<SavingPlan> plan);

    virtual ~BaseSavingPlanSubmitState();
    BaseSavingPlanSubmitState(const BaseSavingPlanSubmitState&) = delete;
    BaseSavingPlanSubmitState& operator=(const BaseSavingPlanSubmitState&) = delete;

    bool isEdit() const { return _isEdit; }
    SavingsMode mode() const { return _mode; }
    // The edited plan; after a passed check, the plan that is sent.
    const std::optional<SavingPlan>& plan() const { return _plan; }
    bool saving() const { return _saving; }
    virtual QString getTitle() const = 0;
    // The preview of what the plan will save; empty when there is none.
    virtual QString getAmountHint() const { return QString(); }

    // The fields, as the page shows them.
    QString nameText;
    QString remarkText;
    QString amountText;  // the target amount (the flexible form)
    QDateTime startDate;
    std::optional<QString> icon;
    QColor color;
    QString currency;

    // Local midnight of the start date's day, in seconds (also when the day
    // is still the edited rule's).
    qint64 startSeconds() const;
    // Stores the picked icon and colour (an invalid colour keeps the
    // current one).
    void setIcon(const std::optional<QString>& chosen, const QColor& chosenColor);

    // Called whenever the form changed on its own (the saving flag); the
    // page redraws.
    std::function<void()> onChanged;

    // The save: ignored while one runs; the name first, then the form's own
    // checks (the first failing one shows its toast); then "saving/submit".
    // On a 200 with a plan the plan is stored, the home list's counter (and,
    // when editing, the plan's detail counter) goes up, and the answer is
    // true: the page closes, the saving flag stays. Otherwise the flag is
    // cleared and the input kept. What the server made is stored even when
    // the form has gone meanwhile.
    QCoro::Task<bool> startSave();
    // The form's own checks: the plan to send, or none after its toast.
    virtual std::optional<SavingPlan> checkSave(const QString& name, qint64 start) = 0;

    // An amount field's value: the trimmed text, 0 when empty.
    static double parseAmount(const QString& text);
    // An amount as a field starts with: whole amounts without decimals,
    // others with two, no thousands separators.
    static QString amountFieldText(double amount);

protected:
    BaseSavingPlanSubmitState(SavingsMode mode, std::optional<SavingPlan> plan);
    // The plan to send with the rule: kept as the edited plan.
    SavingPlan buildPlan(const QString& name, std::shared_ptr<const DepositRule> rule);
    // The start the fixed-amount form reads back from the edited plan's
    // rule, or now.
    QDateTime startFromRule() const;

    std::optional<SavingPlan> _plan;
    SavingsMode _mode;

private:
    void changed();

    bool _isEdit = false;
    bool _saving = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
