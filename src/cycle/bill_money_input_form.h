#pragma once

#include <QString>
#include <optional>

#include "basics/pair.h"

// The rules of the amount dialog of recurring bills: which fields a bill
// type offers, the texts they start with, and the confirmed (total, signed
// fee): a positive fee is a handling fee, a negative one minus a coupon.
class BillMoneyInputForm {
public:
    enum class Field { Total, Coupon, Fee };

    // couponsOn: the user's coupon switch, or a coupon the amounts already
    // hold (which stays editable, so that it can be taken away).
    explicit BillMoneyInputForm(int billType, bool couponsOn = true) : _billType(billType), _couponsOn(couponsOn) {}

    // Every type but income takes a coupon while coupons are on; transfers
    // and repayments a fee.
    bool showsCoupon() const { return _billType != 1 && _couponsOn; }
    bool showsFee() const { return _billType == 2 || _billType == 3; }

    // The field texts for the given amounts: whole numbers without
    // decimals, empty for 0.
    struct Texts {
        QString total;
        QString coupon;
        QString fee;
    };
    Texts startTexts(const Pair<double, double>& amounts) const;
    static QString amountText(double value);

    // A typed amount: 0 for empty, unreadable or negative text.
    static double readAmount(const QString& text);

    struct Refusal {
        QString message;
        Field focus;
    };
    // The confirmed amounts, or why they are refused (with the field to
    // focus). A fee or coupon equal to the total is accepted.
    std::optional<Pair<double, double>> confirm(const Texts& texts, Refusal* refusal) const;

private:
    int _billType;
    bool _couponsOn;
};
