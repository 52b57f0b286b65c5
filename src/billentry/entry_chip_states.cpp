/*
 * Decides for the chips of the bill entry form when they show, what they read and what a tap does,
 * working on the shared BillEntryState. Amount, fee and coupon are kept there as expression texts,
 * and CalculatePanelState turns them into numbers wherever a value is needed. The currency chip
 * has the longest path: tapAction picks the step, onChooseCurrency builds the values,
 * showExistValues hands them to the opener, and the answer is written back as texts by
 * _onSetCurrency.
 */
#include "billentry/entry_chip_states.h"

#include <cmath>

#include "account/account_manager.h"
#include "bean/bill.h"
#include "billentry/calculate_panel_state.h"
#include "core/config/user_api_configs.h"
#include "core/functions/functions.h"
#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/zt_money_formatter.h"

namespace {

// A credit repayment follows the transfer rules throughout: it has a fee chip, needs two assets
// and hides the single asset chip.
bool chipIsTransferType(int type) { return type == Bill::kTypeTransfer || type == Bill::kTypeCreditRepay; }

// Both are required; a user without a token counts as logged out.
bool chipIsLoggedIn() {
    const AccountManager& account = AccountManager::instance();
    return account.user().has_value() && account.hasToken();
}

// A chip's value in parentheses: always 2 decimals, never grouped.
QString chipValueLabel(const QString& name, const QString& expression) {
    // The text may be a sum still being typed, so it is evaluated first: "12.5+3" reads as 15.50
    // behind the name.
    const double value = CalculatePanelState::calculateValue(expression);
    // An empty or zero expression leaves the bare name, without "(0.00)".
    if (!(value > 0)) return name;
    return name + QLatin1Char('(') + date_utils::formatMoney(value, -1, QString(), 2, false, false) + QLatin1Char(')');
}

// An amount written back into an expression text: 12 stays 12, 12.5 is 12.50.
QString chipExpressionText(double value) { return ZTMoneyFormatter::inputText(value, true); }

}  // namespace

// --- coupon -------------------------------------------------------------------

const QString CouponChipState::kTipsShownKey = QStringLiteral("coupon_tips_show");

// Income is the one type without a coupon; transfers keep the chip.
bool CouponChipState::isVisible(int billType) { return billType != Bill::kTypeIncome; }

QString CouponChipState::label(const BillEntryState& state) {
    const QString name = S::current().coupon();
    // While the coupon itself is being edited the chip shows only its name; the value appears in
    // parentheses once the check is off.
    if (state.couponCheck.value()) return name;
    return chipValueLabel(name, state.couponValue.value());
}

// Switches coupon editing on or off and returns whether the caller should show the tips. The flag
// is stored in the same call, before any tips appear, so later taps only switch.
bool CouponChipState::_onClick(BillEntryState& state) {
    const bool showTips = !KV::getUserBool(kTipsShownKey);
    if (showTips) KV::saveUserBool(kTipsShownKey, true);
    state.couponCheck.setValue(!state.couponCheck.value());
    return showTips;
}

QStringList CouponChipState::tipsLines() {
    const S& s = S::current();
    return {s.coupon_tips_rules(), s.coupon_eg_1(), s.coupon_eg_2()};
}

// --- fee ----------------------------------------------------------------------

bool FeeChipState::isVisible(int billType) { return chipIsTransferType(billType); }

QString FeeChipState::label(const BillEntryState& state) {
    const QString name = S::current().fee();
    // Same rule as for the coupon: no value in the label while the fee is being edited.
    if (state.feeCheck.value()) return name;
    return chipValueLabel(name, state.feeValue.value());
}

void FeeChipState::_onClick(BillEntryState& state) { state.feeCheck.setValue(!state.feeCheck.value()); }

// --- currency -----------------------------------------------------------------

QString CurrencyChipState::symbol(const BillEntryState& state) {
    const std::optional<CurrencyValues>& values = state.currencyValues.value();
    // An empty source symbol is treated like a missing one and falls back to the base currency.
    if (values && values->srcSymbol && !values->srcSymbol->isEmpty()) return *values->srcSymbol;
    return UserApiConfigs::getBaseCurrency();
}

// The order of the tests matters. An existing conversion is reopened whatever the bill type, other
// bills go to the currency choice, and only transfers have their two assets checked. Each refusal
// shows its own message, so the caller has nothing more to tell the user.
CurrencyChipState::TapAction CurrencyChipState::tapAction(const BillEntryState& state) {
    const std::optional<CurrencyValues>& values = state.currencyValues.value();
    if (values && values->srcSymbol && !values->srcSymbol->isEmpty()) return TapAction::ShowExist;
    const int type = state.billType.value();
    if (!chipIsTransferType(type)) return TapAction::ChooseCurrency;
    const S& s = S::current();
    const std::optional<Asset> from = state.outAsset.get(type);
    if (!from) {
        functions::toast(s.error_no_transfer_out_asset());
        return TapAction::Refused;
    }
    const std::optional<Asset>& target = state.inAsset.value();
    if (!target) {
        functions::toast(s.error_no_transfer_in_asset());
        return TapAction::Refused;
    }
    // One foreign asset is enough to go on; only when both are in the base currency is there
    // nothing to convert.
    if (from->isBaseCurrency() && target->isBaseCurrency()) {
        functions::toast(s.no_need_currency_convert());
        return TapAction::Refused;
    }
    return TapAction::ConvertTransfer;
}

// Gathers the current texts and assets into one set of values. A transfer without both assets
// gives none; other bills may go without an asset, which is then passed as a null pointer.
// `symbol` has an effect only for bills that are not transfers.
std::optional<CurrencyValues> CurrencyChipState::buildValues(const BillEntryState& state,
                                                             const std::optional<QString>& symbol) {
    const int type = state.billType.value();
    const std::optional<Asset> asset = state.outAsset.get(type);
    const double coupon = CalculatePanelState::calculateValue(state.couponValue.value());
    const double fee = CalculatePanelState::calculateValue(state.feeValue.value());
    const double amount = CalculatePanelState::calculateValue(state.money.value());
    std::optional<CurrencyValues> values;
    if (chipIsTransferType(type)) {
        const std::optional<Asset>& target = state.inAsset.value();
        if (!asset || !target) return std::nullopt;
        values = CurrencyValues::fromTransfer(*asset, *target, amount, fee, coupon);
    } else {
        values = CurrencyValues::fromNonTransfer(symbol, asset ? &*asset : nullptr, amount, fee, coupon);
    }
    // One field carries both fee and coupon, told apart by sign: a coupon of 5 is stored as -5 and
    // replaces what the field held before. _onSetCurrency reads the sign back.
    if (coupon != 0) values->srcFeeOrCoupon = -coupon;
    return values;
}

void CurrencyChipState::onChooseCurrency(BillEntryState& state, const std::optional<QString>& symbol,
                                         const OpenConvert& open, ValuesCallback callback) {
    const std::optional<CurrencyValues> values = buildValues(state, symbol);
    // A transfer that lacks an asset ends here silently; tapAction is where the user gets the
    // message.
    if (!values) return;
    showExistValues(state, *values, open, std::move(callback));
}

void CurrencyChipState::showExistValues(BillEntryState& state, const CurrencyValues& values, const OpenConvert& open,
                                        ValuesCallback callback) {
    if (!open) return;
    const int type = state.billType.value();
    // The state outlives the dialog only while the page lives; the page's
    // opener drops the answer of a closed page.
    open(type, state.outAsset.get(type), values, [&state, callback = std::move(callback)](const CurrencyValues& next) {
        // The values are stored first and the texts follow, so the callback finds both up to date
        // in the state.
        state.currencyValues.refresh(next);
        _onSetCurrency(state, next);
        if (callback) callback(next);
    });
}

// Turns the answer back into keypad texts, so the next key goes on from the converted amount. A
// srcFeeOrCoupon of 2 sets the fee to "2" and leaves the coupon alone; -5 sets the coupon to "5"
// and leaves the fee alone.
void CurrencyChipState::_onSetCurrency(BillEntryState& state, const CurrencyValues& values) {
    state.money.setValue(chipExpressionText(values.srcValue));
    const double f = values.srcFeeOrCoupon;
    if (f > 0) state.feeValue.setValue(chipExpressionText(f));
    else if (f < 0) state.couponValue.setValue(chipExpressionText(std::abs(f)));
}

// --- tags ---------------------------------------------------------------------

QString BillTagsChipState::label(int tagCount) {
    // Zero or a negative count shows the bare mark; 3 tags read " #(3) ".
    if (tagCount <= 0) return QStringLiteral(" # ");
    return QStringLiteral(" #(%1) ").arg(tagCount);
}

// --- reimbursable -------------------------------------------------------------

bool SubmitBaoXaioState::isEnabled() { return chipIsLoggedIn() && UserApiConfigs::isBaoXiaoOpen(); }

// Both types qualify, so the switch stays in view after it has turned a spending bill into a
// reimbursable one.
bool SubmitBaoXaioState::isVisible(int billType) { return billType == Bill::kTypeSpend || billType == Bill::kTypeBaoxiao; }

// --- asset --------------------------------------------------------------------

std::optional<Asset> SubmitBillAssetState::asset(const BillEntryState& state) {
    int type = state.billType.value();
    // Reimbursable bills share the asset kept for spending, so changing between the two types
    // keeps the asset shown.
    if (type == Bill::kTypeBaoxiao) type = Bill::kTypeSpend;
    // A type with no entry in the map reads as no asset.
    return state.outAsset.value().value(type, std::nullopt);
}

QString SubmitBillAssetState::label(const std::optional<Asset>& asset) {
    if (!asset) return S::current().asset_none();
    if (!UserApiConfigs::isMultiCurrencyOpen()) return asset->name;
    // With several currencies in use the code follows the name; an asset without its own currency
    // shows the base one.
    return asset->name + QLatin1Char(' ') + asset->currency.value_or(UserApiConfigs::getBaseCurrency());
}

QString SubmitBillAssetState::semanticsLabel(const std::optional<Asset>& asset) {
    const S& s = S::current();
    if (!asset) return s.asset_none();
    return s.a11_current_asset() + QLatin1Char(' ') + label(asset);
}

// Transfers work with two assets, which this single chip cannot show, so it is hidden for them
// even when assets are switched on.
bool SubmitBillAssetState::isVisible(bool showAsset, int billType) { return showAsset && !chipIsTransferType(billType); }

// --- book ---------------------------------------------------------------------

bool SubmitBillBookState::isVisible() { return chipIsLoggedIn(); }

QString SubmitBillBookState::label(const std::optional<Book>& book) {
    // The default book reads in the interface's language, as on the home.
    const QString name = book ? book->shownName() : QString();
    // No book and a book with an empty name both read as the general word for a book, so the chip
    // is not blank.
    return name.isEmpty() ? S::current().book() : name;
}

// Without a book only the description of the button is read out.
QString SubmitBillBookState::semanticsLabel(const std::optional<Book>& book) {
    return S::current().a11y_book_entry_button() + (book ? book->shownName() : QString());
}

bool SubmitBillBookState::_selectBook(BillEntryState& state, const Book& book) {
    const std::optional<Book>& current = state.selectBook.value();
    // Picking the current book again changes nothing and returns false, so the caller can skip
    // what follows a real change.
    if (current && current->bookId == book.bookId) return false;
    state.selectBook.update(book, true);
    return true;
}

// --- remark and money ---------------------------------------------------------

bool SubmitRemarkAndMoneyState::isVisible(const BillEntryState& state) {
    // Fee and coupon editing take the place of this row, so either check hides it.
    return !state.feeCheck.value() && !state.couponCheck.value();
}

// The expression as typed, not its value: "12.5+3" stays "12.5+3".
QString SubmitRemarkAndMoneyState::moneyText(const BillEntryState& state) { return state.money.value(); }

// Length is counted in UTF-16 units, so many emoji count as two or more; text over the limit loses
// its end.
QString SubmitRemarkAndMoneyState::limitRemark(const QString& text) {
    return text.size() <= kRemarkMaxLength ? text : text.left(kRemarkMaxLength);
}
