/*
 * Turns a pair of total and signed fee into the dialog's texts and back. The sign decides the
 * field: where the type offers them, (100, 2) starts as total 100 and fee 2, and (100, -5) as
 * total 100 and coupon 5. What is typed goes through confirm, which refuses it or returns such a
 * pair again.
 */
#include "cycle/bill_money_input_form.h"

#include "generated/l10n/s.h"
#include "utils/zt_money_formatter.h"

QString BillMoneyInputForm::amountText(double value) { return ZTMoneyFormatter::inputText(value, true); }

BillMoneyInputForm::Texts BillMoneyInputForm::startTexts(const Pair<double, double>& amounts) const {
    Texts texts;
    if (showsFee() && amounts.second > 0) texts.fee = amountText(amounts.second);
    if (showsCoupon() && amounts.second < 0) texts.coupon = amountText(-amounts.second);
    if (amounts.first > 0) texts.total = amountText(amounts.first);
    return texts;
}

double BillMoneyInputForm::readAmount(const QString& text) {
    const double value = ZTMoneyFormatter::string2Double(text.trimmed());
    return value > 0 ? value : 0;
}

std::optional<Pair<double, double>> BillMoneyInputForm::confirm(const Texts& texts, Refusal* refusal) const {
    const S& s = S::current();
    const auto refuse = [&](const QString& message, Field focus) {
        if (refusal) *refusal = Refusal{message, focus};
        return std::nullopt;
    };
    const double total = readAmount(texts.total);
    if (total <= 0) return refuse(s.alert_no_money(), Field::Total);
    double fee = 0;
    if (showsFee()) {
        const double typed = readAmount(texts.fee);
        if (typed > total) return refuse(s.bill_fee_can_not_than_total_money(), Field::Fee);
        fee = typed;
    }
    if (showsCoupon()) {
        const double typed = readAmount(texts.coupon);
        if (typed > total) return refuse(s.bill_coupon_can_not_than_total_money(), Field::Coupon);
        // A coupon above 0 takes the place of a fee typed beside it, as the pair holds one of the
        // two: total 100, fee 2 and coupon 5 give (100, -5).
        if (typed > 0) fee = -typed;
    }
    return Pair<double, double>(total, fee);
}
