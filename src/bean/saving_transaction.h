#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "bean/i_bean.h"

// One deposit into a saving plan. Its JSON map is also its table row.
class SavingTransaction : public IBean {
public:
    std::optional<QString> transid;  // none or empty for a deposit not yet made
    QString planid;
    QString userid;
    double amount = 0;  // in the plan's currency
    qint64 time = 0;    // seconds since the epoch
    std::optional<QString> remark;
    std::optional<qint64> billid;  // the bill the deposit made, if any

    // None for null. "amount" may be a number or numeric text (else 0);
    // throws json_utils::JsonReadError when "planid", "userid" or "time" is
    // missing, or a value has the wrong kind.
    static std::optional<SavingTransaction> fromJson(const nlohmann::ordered_json& map);
    // "transid", "planid", "userid", "amount", "time", "remark", "billid".
    nlohmann::ordered_json toJson() const override;

    // Whether the deposit was made and stored (a transid that is not empty);
    // false for a scheduled deposit.
    bool hasRecord() const { return transid && !transid->isEmpty(); }
};
