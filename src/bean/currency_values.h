#pragma once

#include <QString>
#include <optional>

#include "bean/currency_extra.h"

class Asset;
class Bill;

// The editable currency data that the bill-making forms keep while the user
// types: the amounts in up to three currencies, the fee or coupon in the
// source currency, and whether the source amount and the fee may be edited.
// It decides whether a bill needs a conversion, follows changes of asset or
// amount, and gives the currency data a saved bill gets.
//
// An asset's currency below is its own currency, or the user's base currency
// when it has none.
class CurrencyValues : public CurrencyExtra {
public:
    double srcFeeOrCoupon = 0;  // fee (> 0) or coupon (< 0)
    bool srcEditable = true;
    bool feeEditable = true;

    CurrencyValues() = default;
    CurrencyValues(std::optional<QString> srcSymbol, double srcValue, std::optional<QString> targetSymbol,
                   double targetValue, std::optional<QString> baseSymbol, double baseValue,
                   double srcFeeOrCoupon = 0, bool srcEditable = true, bool feeEditable = true);

    QString toString() const;

    static std::optional<CurrencyValues> copy(const CurrencyValues* values);
    static std::optional<CurrencyExtra> toCurrencyExtra(const CurrencyValues* values);
    // None when the bill has no currency data.
    static std::optional<CurrencyValues> fromBill(const Bill& bill);

    // Values for a bill on one asset (none: no asset), entered in srcSymbol.
    static CurrencyValues fromNonTransfer(const std::optional<QString>& srcSymbol, const Asset* asset,
                                          double amount, double fee, double coupon);
    // Values for a transfer between two assets.
    static CurrencyValues fromTransfer(const Asset& from, const Asset& target, double amount, double fee,
                                       double coupon);

    // Follow a new asset of the bill, keeping its currency and amount: the
    // target becomes the asset's currency (the base currency for an asset in
    // the bill's currency or for none); true when the values changed.
    static bool onSrcAssetChange(const Asset* asset, CurrencyValues* values);
    // Follow a new source amount, keeping the rates; true when a target or
    // base value changed.
    static bool onSrcValueChange(CurrencyValues* values, double amount);

    // Whether the form must ask for a conversion before saving.
    static bool needConvert(int billType, const Asset* asset, const Asset* targetAsset,
                            const CurrencyValues* values);
    // The currency data to store with the bill, or none when it needs none.
    static std::optional<CurrencyExtra> getCurrencyExtra(int billType, const Asset* asset,
                                                         const CurrencyValues* values,
                                                         const QString& baseSymbol);

private:
    static QString _assetCurrency(const Asset& asset);
    static double _feeRule(double fee, double coupon);
};
