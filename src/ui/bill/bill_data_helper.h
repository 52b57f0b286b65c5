#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class Bill;

// What a bill row or the bill preview shows as a bill's amount.
struct BillMoneyItems {
    QString totalMoneyStr;  // the full amount, signed by the bill's own type
    int moneyType = 0;      // the type that signs and colours the main amount
    QString moneyStr;       // the main amount, signed by moneyType
    std::optional<QString> convertedMoneyStr;  // "≈" base amount or "=" target amount
    QStringList extraTexts;  // refund, reimbursement, fee or coupon, actual amount
};

class BillDataHelper {
public:
    // The amounts to show for a bill: the total before refunds and
    // reimbursement, the net after them (a net that turns negative flips
    // the sign and colour), the amount in another currency and the side
    // texts. `withReal` adds the actual-amount text of an adjusted bill.
    static BillMoneyItems getDisplayMoney(const Bill& bill, bool withReal = false);
};
