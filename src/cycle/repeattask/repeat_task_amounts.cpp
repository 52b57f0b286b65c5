/*
 * Turns a recurring bill's total and signed fee into the amounts and texts that the form and the
 * list rows show. netMoney and totalOf work as a pair: the first takes the absolute fee off before
 * a task is stored, the second adds it back when the stored task is read. No state is kept between
 * calls.
 */
#include "cycle/repeattask/repeat_task_amounts.h"

#include <QDateTime>
#include <cmath>

#include "bean/bill.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"
#include "utils/repeat_task_utils.h"

namespace repeat_task_amounts {
namespace {

bool repeatTaskAmountsIsTransfer(int type) { return type == 2 || type == 3; }

}  // namespace

Pair<double, double> getMoneyForAsset(int type, double total, double fee) {
    // A total of 100 with a coupon of -5 gives {95, 100}; a transfer of 100 with a fee of 2 gives
    // {100, 98}. A positive fee on another type changes neither amount.
    if (fee < 0) return {Decimal::sub(total, std::abs(fee)), total};
    if (fee > 0 && repeatTaskAmountsIsTransfer(type)) return {total, Decimal::sub(total, fee)};
    return {total, total};
}

double netMoney(int type, double total, double fee) {
    if (fee == 0) return total;
    if (repeatTaskAmountsIsTransfer(type) || fee < 0) return Decimal::sub(total, std::abs(fee));
    return total;
}

// A transfer stored as 98 with a fee of 2 gives 100 again, as does a bill stored as 95 with a
// coupon of -5.
double totalOf(const RepeatTaskData& data) { return Decimal::add(data.money, std::abs(data.fee)); }

Badge statusBadge(const std::optional<int>& status) {
    const S& s = S::current();
    // A missing status is looked up as -99, which must differ from the four status constants for
    // the row to get the default badge.
    switch (status.value_or(-99)) {
    case RepeatTask::kStatusPaused: return {s.status_suspend(), QColor(0xFF, 0x91, 0x38)};
    case RepeatTask::kStatusRunning: return {s.status_ing(), QColor(0x25, 0xB8, 0x7A)};
    case RepeatTask::kStatusDone: return {s.status_done(), QColor(0x9E, 0x9E, 0x9E)};
    case RepeatTask::kStatusError: return {s.status_error(), QColor(0xEB, 0x59, 0x5E)};
    default: return {s.status_none(), QColor(0xEB, 0x59, 0x5E)};
    }
}

std::optional<QString> nextRunText(const RepeatTask& task) {
    const S& s = S::current();
    if (task.status == RepeatTask::kStatusPaused) return std::nullopt;
    if (task.status != RepeatTask::kStatusRunning) return s.repeattask_not_run_anymore();
    std::optional<QDate> next;
    if (task.data) next = repeat_task_utils::getNextRepeatTime(task.data->repeat, task.data->start);
    // There is no date when the task has no data, and also when its rule yields none.
    if (!next) return s.not_support();
    const QStringList weeks = date_utils::getWeeks();
    // dayOfWeek counts Monday as 1, so Friday reads index 4 and getWeeks has to start with Monday.
    return s.repeattast_next_time_prefix() + s.common_money_space() +
           date_utils::format2Date(QDateTime(*next, QTime(0, 0))) + QLatin1Char('(') +
           weeks.value(next->dayOfWeek() - 1) + QLatin1Char(')') + s.repeattast_next_time_suffix();
}

AmountLine amountLine(const RepeatTask& task) {
    AmountLine line;
    // A task without data counts as zero money and no fee, which gives a plain amount without a
    // bracket.
    const double money = task.data ? task.data->money : 0;
    const double fee = task.data ? task.data->fee : 0;
    if (fee == 0) {
        line.money = date_utils::formatMoney(money);
        return line;
    }
    const S& s = S::current();
    line.money = date_utils::formatMoney(Decimal::add(money, std::abs(fee)));
    line.fee = fee > 0;
    line.bracket = QLatin1Char('(') + (line.fee ? s.fee() : s.coupon_short()) +
                   date_utils::formatMoney(std::abs(fee)) + QLatin1Char(')');
    return line;
}

QString titleOf(const RepeatTask& task) {
    QString title = Bill::getBillTitle(task.type, nullptr, -1, false);
    if (task.data && task.data->category) title += QLatin1Char('-') + task.data->category->name.value_or(QString());
    return title;
}

QString ruleLine(const RepeatTask& task) {
    if (!task.data) return repeat_task_utils::getRepeatEnd(std::nullopt);
    return repeat_task_utils::getRepeatDescription(task.data->repeat) + QLatin1Char(' ') +
           repeat_task_utils::getRepeatEnd(task.data->end);
}

}  // namespace repeat_task_amounts
