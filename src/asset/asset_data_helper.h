#pragma once

#include <QString>
#include <optional>

class CurrencyExtra;

// The rules that keep asset balances in step with the bills that move them.
// The amount rules below are pure; the bill entry page uses the save side,
// the bill deletion the delete side.
class AssetDataHelper {
public:
    // What a transfer takes from its source: the amount plus the fee when the
    // fee is above 0 (rounded to cents), else the amount. A coupon (a
    // negative fee) never changes what leaves the source.
    static double getTransferFromAssetMoney(double money, double feeOrCoupon);

    // Save side: what a transfer gives its target. The currency data's target
    // value whenever currency data is given (whatever it holds); else the
    // amount when the fee is 0 or more; else the amount plus the coupon.
    static double get_transfer_target_asset_money(const std::optional<CurrencyExtra>& curr,
                                                  double money, double feeOrCoupon);

    // Delete side: as the save side, except that the currency data counts only
    // when its target symbol is set and its target value is above 0.
    static double getTransferTargetAssetMoney(const std::optional<CurrencyExtra>& curr,
                                              double money, double feeOrCoupon);

    // How far a refund or reimbursement moves its asset: the target value when
    // the asset's currency differs from the bill's source symbol (an absent
    // symbol counts as different), the target symbol is set and the target
    // value is above 0; else the bill's own amount.
    static double getAssetMoneyFromSubBill(const QString& assetCurrency, double money,
                                           const std::optional<CurrencyExtra>& curr);
};
