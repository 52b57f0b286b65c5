#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

#include "bean/deposit_rule.h"
#include "bean/i_bean.h"
#include "bean/saving_transaction.h"
#include "bean/savings_mode.h"
#include "core/network/parser/abs_list_parser.h"
#include "core/network/parser/abs_parser.h"

// A saving plan: a goal saved towards in one currency by the deposit rule of
// its mode. The server form nests the rule as a map; the table row keeps it
// as JSON text.
class SavingPlan : public IBean {
public:
    QString planid;  // empty for a plan the server has not stored yet
    QString userid;
    std::optional<QString> icon;
    QString name;
    std::optional<QString> color;  // RRGGBB or AARRGGBB
    std::optional<QString> remark;
    qint64 createtime = 0;
    qint64 updateTime = 0;
    int sort = 0;
    double savedAmount = 0;  // sum of the deposits, set by the loader; never written
    std::optional<QString> currency;
    SavingsMode mode = SavingsMode::fixedAmount;
    std::shared_ptr<const DepositRule> rule;
    QList<SavingTransaction> transactions;  // delivered with the plan; never written
    int status = 1;

    // None for null, for a "mode" that names no mode, and for a plan without
    // a rule ("rule" absent, null, blank or an empty list). "rule" may be a
    // map or its JSON text. Throws json_utils::JsonReadError when "name" or
    // "createtime" is missing, a rule key is missing, or a value has the
    // wrong kind; deposits that read as none are left out.
    static std::optional<SavingPlan> fromJson(const nlohmann::ordered_json& map);
    // The rule of a mode from its map; none for null.
    static std::shared_ptr<const DepositRule> parseDepositRule(SavingsMode mode, const nlohmann::ordered_json& map);

    nlohmann::ordered_json toJson() const override;
    nlohmann::ordered_json toDbJson() const override;

    // The colour of `color`, remembered after the first call; a six-digit
    // text is stored back with "FF" in front. None for an absent, empty or
    // non-hexadecimal text.
    std::optional<QColor> getPlanColor();
    // The rule's total, 0 when it sets none; computed once for the record.
    double getTotalAmount() const;
    // The saved share of the total: a percentage (to100) or a fraction,
    // capped at 100 or 1. 0 when the total is 0 or less.
    double getProgress(bool to100 = true) const;
    // "yyyy-MM-dd~yyyy-MM-dd" from the rule's start and end, one date when
    // only one is set, none when neither is.
    std::optional<QString> getDateRange() const;

private:
    nlohmann::ordered_json _convert2Json(bool forDb) const;

    mutable std::optional<double> _totalAmount;
    std::optional<QColor> _planColor;
};

// The plan of a reply's data; none when there is none.
class SavingPlanParser : public AbsParser<SavingPlan> {
public:
    std::optional<SavingPlan> parseFromJson(const nlohmann::ordered_json& data) override;
};

class SavingPlanListParser : public AbsListParser<SavingPlan> {
public:
    std::optional<SavingPlan> parseItem(const nlohmann::ordered_json& item) override;
};
