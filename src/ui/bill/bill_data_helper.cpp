/*
 * Turns one bill into the strings and the type that a row or the preview shows. getDisplayMoney
 * first settles a total and a net from the fee and the currency, then takes refunds and
 * reimbursements off the net, and last formats both with one currency sign. The type starts as the
 * bill's own and may change when the deductions turn the net round, so the label of the actual
 * amount is picked after that step.
 */
#include "ui/bill/bill_data_helper.h"

#include <cmath>

#include "bean/bill.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"

namespace {

// Amounts compare in whole cents.
bool displayMoneySameCents(double a, double b) { return std::llround(a * 100) == std::llround(b * 100); }

}  // namespace

BillMoneyItems BillDataHelper::getDisplayMoney(const Bill& bill, bool withReal) {
    const S& s = S::current();
    const double fee = bill.extra ? bill.extra->transfee : 0;
    const double absFee = std::fabs(fee);
    const std::optional<CurrencyExtra> curr = bill.getCurrencyExtra();

    double total = 0;
    double net = 0;
    QString sign;
    std::optional<QString> converted;
    // Without currency data `money` is the net and the fee goes on top: 100 with a fee of 2 gives
    // total 102. A coupon is a negative fee and counts by its size, so -5 gives 105.
    if (!curr) {
        net = bill.money;
        total = fee != 0 ? Decimal::add(bill.money, absFee) : bill.money;
        sign = CurrencyHelper::getCommonCurrencySign();
    } else {
        // With currency data the source value is already the total, so the fee comes off: 102 with
        // a fee of 2 gives net 100.
        total = curr->srcValue;
        net = fee != 0 ? Decimal::sub(total, absFee) : total;
        sign = CurrencyHelper::getCurrencySign(curr->srcSymbol);
        if (curr->baseSymbol && curr->baseValue > 0 && curr->baseSymbol != curr->srcSymbol) {
            converted = QStringLiteral("≈")
                        + date_utils::formatMoney(curr->baseValue, bill.type, CurrencyHelper::getCurrencySign(curr->baseSymbol));
        } else if (curr->targetSymbol && curr->targetValue > 0) {
            converted = QStringLiteral("=")
                        + date_utils::formatMoney(curr->targetValue, bill.type,
                                                  CurrencyHelper::getCurrencySign(curr->targetSymbol));
        }
    }
    const QString space = s.common_money_space();
    auto plain = [&sign](double v) { return date_utils::formatMoney(v, -1, sign); };

    bool adjusted = fee != 0;
    std::optional<QString> feeText;
    if (fee > 0) feeText = s.fee() + space + plain(fee);
    else if (fee < 0) feeText = s.coupon_short() + space + plain(absFee);

    double refunded = 0;
    std::optional<QString> refundText;
    if (bill.hasRefunded()) {
        refunded = bill.getTotalRefundMoney();
        // The net is still undeducted here and at the reimbursement below, so both subtractions
        // must stay after these comparisons.
        refundText = displayMoneySameCents(refunded, net) ? s.refund_money_all()
                                                          : s.refund_money_prefix() + space + plain(refunded);
        adjusted = true;
    }
    double reimbursed = 0;
    std::optional<QString> reimburseText;
    if (bill.hasBaoxiaoedCompat()) {
        reimbursed = bill.getBaoXiaoedMoneyCompat();
        reimburseText = displayMoneySameCents(reimbursed, net) ? s.baoxiao_money_all()
                                                               : s.baoxiao_money_prefix() + space + plain(reimbursed);
        adjusted = true;
    }

    int displayType = bill.type;
    const int flipped = bill.type == Bill::kTypeIncome ? Bill::kTypeSpend : Bill::kTypeIncome;
    // Net 100 with 70 refunded and 50 reimbursed ends at -20, shown as 20 under the opposite type.
    if (refunded > 0) {
        net = Decimal::sub(net, refunded);
        if (reimbursed > 0) net = Decimal::sub(net, reimbursed);
        if (net < 0) {
            net = std::fabs(net);
            displayType = flipped;
        }
    } else if (reimbursed > 0) {
        // With a reimbursement alone the sign of the rest sets the type: 100 less 120 shows 20 as
        // income. A rest of exactly 0 keeps the bill's own type.
        net = Decimal::sub(net, reimbursed);
        if (net > 0) {
            displayType = Bill::kTypeSpend;
        } else if (net < 0) {
            net = std::fabs(net);
            displayType = Bill::kTypeIncome;
        }
    }

    BillMoneyItems out;
    out.moneyType = displayType;
    // Transfers and repayments show the total as the main amount; their net appears just in the
    // actual-amount text.
    const bool showsTotal = bill.type == Bill::kTypeTransfer || bill.type == Bill::kTypeCreditRepay;
    out.moneyStr = date_utils::formatMoney(showsTotal ? total : net, displayType, sign);
    out.totalMoneyStr = date_utils::formatMoney(total, bill.type, sign);
    out.convertedMoneyStr = converted;
    for (const std::optional<QString>& t : {refundText, reimburseText, feeText})
        if (t) out.extraTexts.append(*t);

    if (withReal && adjusted) {
        QString label;
        switch (bill.type) {
        case Bill::kTypeSpend:
        case Bill::kTypeIncome:
        case Bill::kTypeBaoxiao:
            label = displayType == Bill::kTypeIncome ? s.income_real() : s.spend_real();
            break;
        case Bill::kTypeTransfer:
        case Bill::kTypeCreditRepay:
            label = fee > 0 ? s.transfer_in_real() : s.transfer_out_real();
            break;
        default:
            break;
        }
        out.extraTexts.append(label + space + plain(net));
    }
    return out;
}
