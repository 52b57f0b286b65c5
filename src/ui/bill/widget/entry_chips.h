#pragma once

#include <functional>

#include "billentry/bill_entry_state.h"
#include "billentry/entry_chip_states.h"
#include "ui/bill/abs_bill_chip.h"

// The coupon chip: flips the coupon input, showing its tips the first time
// for each user. The switch callback moves the keypad to the coupon or back.
class CouponChipWidget : public AddBillActionChip {
    Q_OBJECT
public:
    CouponChipWidget(BillEntryState& state, int rightMargin, std::function<void()> onSwitch, QWidget* parent = nullptr);
    void refresh();
    void _onClick();

private:
    void _showCouponTips();
    BillEntryState& _state;
    std::function<void()> _onSwitch;
};

// The fee chip of transfers and repayments.
class FeeChipWidget : public AddBillActionChip {
    Q_OBJECT
public:
    FeeChipWidget(BillEntryState& state, int rightMargin, std::function<void()> onSwitch, QWidget* parent = nullptr);
    void refresh();
    void _onClick();

private:
    BillEntryState& _state;
    std::function<void()> _onSwitch;
};

// The currency of the bill: its source symbol with an arrow. A tap opens
// the conversion (a transfer between currencies), the currency list
// (spending and income) or the conversion already made.
class CurrencyChipWidget : public AddBillActionChip {
    Q_OBJECT
public:
    CurrencyChipWidget(BillEntryState& state, CurrencyChipState::ValuesCallback onValues, std::function<void()> onTap,
                       QWidget* parent = nullptr);
    void refresh();
    void _onTap();
    // The conversion dialog, answering only while this chip's page lives.
    static CurrencyChipState::OpenConvert dialogOpener(QWidget* context);

private:
    BillEntryState& _state;
    CurrencyChipState::ValuesCallback _onValues;
    std::function<void()> _onTap2;
};

// The tags of the bill: " # " or " #(n) "; takes no room while tags are off.
class BillTagsChipWidget : public AddBillActionChip {
    Q_OBJECT
public:
    BillTagsChipWidget(BillEntryState& state, bool tagSwitch, QWidget* parent = nullptr);
    void refresh();

private:
    void _openTags();
    BillEntryState& _state;
    bool _tagSwitch;
};

// The reimbursable choice: spending (type 0) or reimbursable spending (5).
// Absent for the page's life without a logged-in user or with the switch off.
class SubmitBaoXaioWidget : public AddBillChoiceChip {
    Q_OBJECT
public:
    SubmitBaoXaioWidget(BillEntryState& state, int rightMargin, std::function<void(bool)> onSwitch,
                        QWidget* parent = nullptr);
    bool enabledForPage() const { return _enabled; }
    void refresh();

private:
    BillEntryState& _state;
    bool _enabled;
};
