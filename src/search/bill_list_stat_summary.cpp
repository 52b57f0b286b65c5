/*
 * Turns a grouped bill list into the label and value pairs of its summary card. The sums come
 * ready-made from the list's StatSet, while the counts in the titles come from a walk over the
 * bills in typeCounts. cells joins the two and fixes the order in which the cells appear.
 */
#include "search/bill_list_stat_summary.h"

#include "bean/billlist/abs_range_bill_list.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

namespace bill_list_summary {

QHash<int, int> typeCounts(const RangeBillListBase& list) {
    QHash<int, int> counts;
    // A type seen for the first time starts at 0, so two expenses and one income give the counts 2
    // and 1. Types without bills get no entry.
    for (qsizetype i = 0; i < list.billCount(); ++i) counts[list.billAt(i).type] += 1;
    return counts;
}

QString countTitle(const QString& title, std::optional<int> count, bool showCounts) {
    // A title "Refund" with count 3 becomes "Refund(3)"; with count 0, or no count, it stays
    // "Refund".
    if (!showCounts || !count || *count < 1) return title;
    return title + QStringLiteral("(%1)").arg(*count);
}

QString countText(qsizetype count) {
    const S& s = S::current();
    return s.common_gong2() + QString::number(count) + s.common_bi() + QLatin1Char(' ');
}

QList<Cell> cells(const RangeBillListBase& list, bool showCounts) {
    const S& s = S::current();
    const StatSet& stat = list.totalStat;
    QHash<int, int> counts;
    // The walk over all bills is skipped when counts are hidden; the map then stays empty and each
    // lookup below gives no count.
    if (showCounts) counts = typeCounts(list);
    const auto count = [&counts](int type) -> std::optional<int> {
        const auto it = counts.constFind(type);
        return it == counts.constEnd() ? std::nullopt : std::optional<int>(*it);
    };
    const auto money = [](double value) { return date_utils::formatMoney(value); };

    QList<Cell> out;
    out.append({countTitle(s.spend(), count(Bill::kTypeSpend), showCounts), money(stat.totalSpend())});
    out.append({countTitle(s.income(), count(Bill::kTypeIncome), showCounts), money(stat.totalIncome())});
    out.append({s.balance(), money(stat.jieYu())});
    const double transfers = stat.transfer + stat.creditHuanKuan;
    if (transfers > 0) {
        // One cell covers both types, so a missing one counts as 0: two transfers and no repayment
        // give 2.
        const int moved = count(Bill::kTypeTransfer).value_or(0) + count(Bill::kTypeCreditRepay).value_or(0);
        out.append({countTitle(s.tranfser_or_credit_huankuan(), moved, showCounts), money(transfers)});
    }
    const auto add = [&out, &money](const QString& label, double value) {
        // Cells are appended as add is called, so the order of the calls below is the order on the
        // card.
        if (value > 0) out.append({label, money(value)});
    };
    add(countTitle(s.baoxiao(), count(Bill::kTypeBaoxiao), showCounts), stat.totalBaoXiao);
    add(s.baoxiao_income(), stat.baoxiaoIncome);
    add(s.baoxiao_spend(), stat.baoxiaoSpend);
    add(countTitle(s.refund(), count(Bill::kTypeRefund), showCounts), stat.refund);
    add(s.refund_income_title(), stat.refundIncome);
    add(s.refund_spend_title(), stat.refundSpend);
    add(s.fee(), stat.transferFee);
    add(s.coupon(), stat.coupon);
    add(s.bill_flag_not_count_short(), stat.totalFlagCount());
    add(s.bill_flag_not_budget_short(), stat.totalFlagBudget());
    // Appended directly because add would format the number of images as money.
    if (stat.imageCount > 0) out.append({s.image(), QString::number(stat.imageCount) + s.bill_image_count_suffix()});
    return out;
}

}  // namespace bill_list_summary
