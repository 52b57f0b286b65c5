#pragma once

#include <QColor>
#include <QString>
#include <optional>

#include "basics/pair.h"
#include "bean/repeat_task.h"

// The money of a recurring bill: the total the user typed and the signed
// fee (positive a handling fee, negative minus a coupon), and what each
// account and the stored task see of them.
namespace repeat_task_amounts {

// (first account's amount, second account's amount) for a bill type:
// a transfer or repayment with a fee sends the total and receives the
// total less the fee; a coupon lowers what the first account pays.
Pair<double, double> getMoneyForAsset(int type, double total, double fee);

// The "money" stored with the task: the total less the absolute fee for
// transfers and repayments with any fee, and for other types with a
// coupon; otherwise the total.
double netMoney(int type, double total, double fee);
// The form's total of a stored task: its money plus the absolute fee.
double totalOf(const RepeatTaskData& data);

// The task row's status badge: its text and colour.
struct Badge {
    QString text;
    QColor color;
};
Badge statusBadge(const std::optional<int>& status);

// The row's next-run line: "Will execute again on 2024-05-17(Fri)" for a
// running task, none for a paused one, "Do Not Run Anymore" otherwise.
std::optional<QString> nextRunText(const RepeatTask& task);

// The row's amount: the total as money text, and for a fee or coupon the
// bracket "(Fee2.00)" or "(Coupon5.00)" (empty for neither).
struct AmountLine {
    QString money;
    QString bracket;
    bool fee = false;  // the bracket names a handling fee
};
AmountLine amountLine(const RepeatTask& task);
// The type's title, then "-" and the category's name when there is one.
QString titleOf(const RepeatTask& task);
// The rule's description, a blank and the end rule's text.
QString ruleLine(const RepeatTask& task);

}  // namespace repeat_task_amounts
