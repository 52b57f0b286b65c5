#include "asset/asset_data_helper.h"

#include "bean/currency_extra.h"
#include "utils/decimal.h"

#include <cmath>

double AssetDataHelper::getTransferFromAssetMoney(double money, double feeOrCoupon) {
    return feeOrCoupon > 0 ? Decimal::add(money, feeOrCoupon) : money;
}

double AssetDataHelper::get_transfer_target_asset_money(const std::optional<CurrencyExtra>& curr,
                                                        double money, double feeOrCoupon) {
    if (curr) return curr->targetValue;
    return feeOrCoupon >= 0 ? money : Decimal::add(money, std::fabs(feeOrCoupon));
}

double AssetDataHelper::getTransferTargetAssetMoney(const std::optional<CurrencyExtra>& curr,
                                                    double money, double feeOrCoupon) {
    if (curr && curr->targetSymbol && curr->targetValue > 0) return curr->targetValue;
    return feeOrCoupon >= 0 ? money : Decimal::add(money, std::fabs(feeOrCoupon));
}

double AssetDataHelper::getAssetMoneyFromSubBill(const QString& assetCurrency, double money,
                                                 const std::optional<CurrencyExtra>& curr) {
    if (curr && curr->targetSymbol && curr->targetValue > 0
        && (!curr->srcSymbol || *curr->srcSymbol != assetCurrency))
        return curr->targetValue;
    return money;
}
