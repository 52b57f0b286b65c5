#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "bean/asset.h"
#include "bean/book.h"
#include "bean/currency_values.h"
#include "billentry/bill_entry_state.h"

// The rules of the entry form's chips and fields, read from and written to
// the form's state. No widgets: the chips are thin views over these.

// The coupon chip: switches the keypad to the coupon and back.
class CouponChipState {
public:
    // The per-user flag that the tips were shown.
    static const QString kTipsShownKey;  // "coupon_tips_show"

    // Hidden on income.
    static bool isVisible(int billType);
    // "Coupon" while the coupon is typed; "Coupon(1.00)" with a value above
    // 0 otherwise.
    static QString label(const BillEntryState& state);
    // A tap: whether the tips must show (they are marked shown at once, so
    // they show once per user), then the coupon input is flipped. The caller
    // shows the tips and runs its switch callback after.
    static bool _onClick(BillEntryState& state);
    // The numbered lines of the tips sheet.
    static QStringList tipsLines();
};

// The fee chip of transfers and repayments.
class FeeChipState {
public:
    static bool isVisible(int billType);
    static QString label(const BillEntryState& state);
    static void _onClick(BillEntryState& state);
};

// The currency chip: the source currency of the bill and the conversion.
class CurrencyChipState {
public:
    using ValuesCallback = std::function<void(const CurrencyValues&)>;
    // Opens the conversion dialog for the type, asset and values; the
    // dialog answers through `onValues` (never, when it is closed without).
    using OpenConvert = std::function<void(int billType, const std::optional<Asset>& asset,
                                           const CurrencyValues& values, ValuesCallback onValues)>;

    enum class TapAction {
        ShowExist,        // values with a source symbol: open them again
        ConvertTransfer,  // a transfer between currencies: convert at once
        ChooseCurrency,   // spending or income: pick a currency first
        Refused,          // a toast said why; nothing else happens
    };

    // The symbol the chip shows: the values' source, else the base currency.
    static QString symbol(const BillEntryState& state);
    // What a tap does; the refusals show their toast here.
    static TapAction tapAction(const BillEntryState& state);
    // The conversion values the form gives before the dialog opens; none
    // for a transfer without both assets.
    static std::optional<CurrencyValues> buildValues(const BillEntryState& state, const std::optional<QString>& symbol);
    // Builds the values and opens the dialog; new values are stored, written
    // into the form, then handed to the callback.
    static void onChooseCurrency(BillEntryState& state, const std::optional<QString>& symbol, const OpenConvert& open,
                                 ValuesCallback callback);
    // The dialog again for values the form already has.
    static void showExistValues(BillEntryState& state, const CurrencyValues& values, const OpenConvert& open,
                                ValuesCallback callback);
    // The source amount into the amount text (whole amounts without
    // decimals), a source fee into the fee text, a coupon into the coupon.
    static void _onSetCurrency(BillEntryState& state, const CurrencyValues& values);
};

// The tags chip.
class BillTagsChipState {
public:
    // " # " without tags, " #(2) " with two.
    static QString label(int tagCount);
};

// The reimbursable choice of spending.
class SubmitBaoXaioState {
public:
    // Decided once when the page starts: a logged-in user with the switch on.
    static bool isEnabled();
    static bool isVisible(int billType);
    static bool isSelected(int billType) { return billType == 5; }
    // The bill type the choice leads to.
    static int typeFor(bool on) { return on ? 5 : 0; }
};

// The asset field of spending and income.
class SubmitBillAssetState {
public:
    // The asset of the current type (reimbursable spending reads spending's).
    static std::optional<Asset> asset(const BillEntryState& state);
    static QString label(const std::optional<Asset>& asset);
    static QString semanticsLabel(const std::optional<Asset>& asset);
    static bool isVisible(bool showAsset, int billType);
};

// The book field.
class SubmitBillBookState {
public:
    static bool isVisible();  // logged in
    static QString label(const std::optional<Book>& book);
    static QString semanticsLabel(const std::optional<Book>& book);
    // Takes the picked book unless it is the one already chosen; whether
    // the choice changed.
    static bool _selectBook(BillEntryState& state, const Book& book);
};

// The remark input and the amount box.
class SubmitRemarkAndMoneyState {
public:
    static constexpr int kRemarkMaxLength = 500;
    static constexpr int kRemarkMinLines = 1;
    static constexpr int kRemarkMaxLines = 12;
    // Hidden (keeping its state) while the fee or the coupon is typed.
    static bool isVisible(const BillEntryState& state);
    // The amount exactly as typed.
    static QString moneyText(const BillEntryState& state);
    // The text cut to the remark's limit.
    static QString limitRemark(const QString& text);
};
