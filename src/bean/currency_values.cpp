/*
 * Works out the amounts of a bill in its own currency, its asset's currency and the user's base
 * currency while a form is edited. The two factories start with target and base values of 0,
 * meaning not yet known. The change handlers then update the values in place, needConvert tells
 * whether amounts or currencies still have to be settled, and getCurrencyExtra reduces the result
 * to what is stored. The base currency is looked up from BaseCurrencyProvider at each call, so a
 * change of it affects later calls but not symbols already filled in.
 */
#include "bean/currency_values.h"

#include <cmath>

#include "bean/asset.h"
#include "bean/base_currency_provider.h"
#include "bean/bill.h"
#include "bean/json_utils.h"
#include "utils/decimal.h"
#include "utils/logger.h"

using json_utils::numberText;
using json_utils::textOrNull;

namespace {

QString baseCurrency() { return BaseCurrencyProvider::current().baseCurrency(); }

// Both types move money between two assets, so they are judged by two asset currencies instead of
// one.
bool isTransferType(int billType) { return billType == Bill::kTypeTransfer || billType == Bill::kTypeCreditRepay; }

}  // namespace

CurrencyValues::CurrencyValues(std::optional<QString> srcSymbol, double srcValue, std::optional<QString> targetSymbol,
                               double targetValue, std::optional<QString> baseSymbol, double baseValue,
                               double srcFeeOrCoupon, bool srcEditable, bool feeEditable)
    : CurrencyExtra{std::move(srcSymbol), srcValue, std::move(targetSymbol), targetValue, std::move(baseSymbol),
                    baseValue},
      srcFeeOrCoupon(srcFeeOrCoupon),
      srcEditable(srcEditable),
      feeEditable(feeEditable) {}

// The two editable flags are left out, so values that differ only in them give the same text.
QString CurrencyValues::toString() const {
    return QStringLiteral("srcSymbol=") + textOrNull(srcSymbol) + QStringLiteral(";srcValue=") + numberText(srcValue) +
           QStringLiteral(";srcFeeOrCoupon=") + numberText(srcFeeOrCoupon) + QStringLiteral(";targetSymbol=") +
           textOrNull(targetSymbol) + QStringLiteral(";targetValue=") + numberText(targetValue) +
           QStringLiteral(";baseSymbol=") + textOrNull(baseSymbol) + QStringLiteral(";baseValue=") +
           numberText(baseValue);
}

std::optional<CurrencyValues> CurrencyValues::copy(const CurrencyValues* values) {
    if (!values) return std::nullopt;
    return *values;
}

std::optional<CurrencyExtra> CurrencyValues::toCurrencyExtra(const CurrencyValues* values) {
    if (!values) return std::nullopt;
    // Copies only the CurrencyExtra part; the fee or coupon and the editable flags are dropped.
    return CurrencyExtra(*values);
}

std::optional<CurrencyValues> CurrencyValues::fromBill(const Bill& bill) {
    const std::optional<CurrencyExtra> c = bill.getCurrencyExtra();
    if (!c) return std::nullopt;
    // The fee comes from the bill's extra data, not from its currency data, and is 0 without extra
    // data. Both editable flags take their default of true.
    return CurrencyValues(c->srcSymbol, c->srcValue, c->targetSymbol, c->targetValue, c->baseSymbol, c->baseValue,
                          bill.extra ? bill.extra->transfee : 0.0);
}

QString CurrencyValues::_assetCurrency(const Asset& asset) {
    return asset.currency ? *asset.currency : baseCurrency();
}

// Folds fee and coupon into one signed number, where a fee wins over a coupon. Fee 2 with coupon 5
// gives 2; fee 0 with coupon 5 gives -5.
double CurrencyValues::_feeRule(double fee, double coupon) {
    if (fee > 0) return fee;
    if (coupon > 0) return -coupon;
    return 0;
}

CurrencyValues CurrencyValues::fromNonTransfer(const std::optional<QString>& srcSymbol, const Asset* asset,
                                               double amount, double fee, double coupon) {
    const QString base = baseCurrency();
    // The target value of 0 makes needConvert return true for a bill in one currency on an asset
    // in another, until an amount is filled in.
    return CurrencyValues(srcSymbol, amount, asset ? _assetCurrency(*asset) : base, 0, base, 0,
                          _feeRule(fee, coupon));
}

CurrencyValues CurrencyValues::fromTransfer(const Asset& from, const Asset& target, double amount, double fee,
                                            double coupon) {
    return CurrencyValues(_assetCurrency(from), amount, _assetCurrency(target), 0, baseCurrency(), 0,
                          _feeRule(fee, coupon));
}

bool CurrencyValues::onSrcAssetChange(const Asset* asset, CurrencyValues* values) {
    if (!values) return false;
    if (!values->srcSymbol) {
        // No currency of its own yet: the bill takes the asset's.
        if (!asset) return false;
        values->srcSymbol = _assetCurrency(*asset);
        // Target and base are cleared because they belonged to no known source currency. The
        // source amount is kept, now read in the asset's currency.
        values->targetSymbol.reset();
        values->baseSymbol.reset();
        values->targetValue = 0;
        return true;
    }
    // The bill keeps its currency and amount; only the side it converts to
    // follows the asset: the asset's currency, or the base currency for an
    // asset in the bill's own currency and for no asset.
    const QString base = baseCurrency();
    const QString assetCurrency = asset ? _assetCurrency(*asset) : base;
    // With base CNY, a USD bill on a EUR asset converts to EUR, while on a USD asset or on none it
    // converts to CNY.
    const QString wanted = assetCurrency == *values->srcSymbol ? base : assetCurrency;
    // Leaving early for an unchanged target keeps the target amount already entered, which the
    // lines below would overwrite.
    if (values->targetSymbol == wanted) return false;
    values->targetSymbol = wanted;
    // The base symbol must be filled before the next statement, which dereferences it.
    if (!values->baseSymbol) values->baseSymbol = base;
    // Converting to the base currency, whose amount is known, keeps it;
    // another currency has no amount yet, so saving asks for it.
    values->targetValue = wanted == *values->baseSymbol && values->baseValue > 0 ? values->baseValue : 0;
    return true;
}

bool CurrencyValues::onSrcValueChange(CurrencyValues* values, double amount) {
    // Written as a negated comparison so that an amount that is not a number is refused too.
    if (!values || !(amount > 0)) return false;
    const double oldSrc = values->srcValue;
    bool changed = false;
    // Without a source amount there is no rate to keep; the other amounts
    // stay as they are rather than becoming infinite or not a number.
    if (oldSrc != 0 && std::isfinite(oldSrc)) {
        // Scales by the old ratio: with 100 to 14 and a new amount of 200, the factor is 0.14 and
        // the target becomes 28. An unknown value of 0 stays 0.
        if (values->targetSymbol) {
            const double v = Decimal::multiple(amount, values->targetValue / oldSrc);
            changed = changed || v != values->targetValue;
            values->targetValue = v;
        }
        if (values->baseSymbol) {
            const double v = Decimal::multiple(amount, values->baseValue / oldSrc);
            changed = changed || v != values->baseValue;
            values->baseValue = v;
        }
    }
    // The new amount is stored even when no rate could be applied. The result does not report
    // this, so a first amount typed over 0 returns false.
    values->srcValue = amount;
    return changed;
}

bool CurrencyValues::needConvert(int billType, const Asset* asset, const Asset* targetAsset,
                                 const CurrencyValues* values) {
    const QString base = baseCurrency();
    // A transfer with values is judged by its symbols alone: source, target and base must match
    // the two assets and the current base currency. A symbol of none equals no text, so it also
    // asks for a conversion. The amounts are not looked at here.
    if (isTransferType(billType)) {
        if (!asset || !targetAsset) return true;
        const QString from = _assetCurrency(*asset);
        const QString to = _assetCurrency(*targetAsset);
        // Nothing converted yet is fine only when both assets are in the base currency.
        if (!values) return from != base || to != base;
        return !(values->srcSymbol == from && values->targetSymbol == to && values->baseSymbol == base);
    }
    if (!asset) {
        if (!values) return false;
        if (values->srcSymbol == base) return false;
        // Without an asset the bill has to be known in the base currency, so a foreign bill passes
        // only with a base target and both amounts above 0.
        if (values->targetSymbol == base && values->srcValue > 0 && values->targetValue > 0) return false;
        return true;
    }
    const QString currency = _assetCurrency(*asset);
    logger::logd(QStringLiteral("=======是否需要转换 assetSymbol=") + currency + QStringLiteral(" base=") + base + u' ' +
                 (values ? values->toString() : QStringLiteral("null")));
    if (!values) return currency != base;
    if (values->srcSymbol == base && currency == base) return false;
    // The asset's currency must be one side of the conversion. With values from USD to CNY, a
    // change to a EUR asset asks again.
    if (values->srcSymbol != currency && values->targetSymbol != currency) return true;
    // Also reached when bill and asset share a foreign currency, so a USD bill on a USD asset
    // still needs a target amount.
    if (values->srcValue > 0 && values->targetValue > 0) return false;
    return true;
}

std::optional<CurrencyExtra> CurrencyValues::getCurrencyExtra(int billType, const Asset* asset,
                                                              const CurrencyValues* values,
                                                              const QString& baseSymbol) {
    if (!values) return std::nullopt;
    // Transfers skip these exits, so with values given they get currency data even when both
    // assets are in the base currency.
    if (!isTransferType(billType)) {
        if (!asset) {
            if (!values->srcSymbol || *values->srcSymbol == baseSymbol) return std::nullopt;
        } else {
            const QString currency = _assetCurrency(*asset);
            // Both comparisons are needed: a USD bill on a USD asset keeps its data when the base
            // is CNY, since its worth in CNY would be lost otherwise.
            if (currency == values->srcSymbol && currency == baseSymbol) return std::nullopt;
        }
    }
    CurrencyExtra c;
    c.srcSymbol = values->srcSymbol;
    c.srcValue = values->srcValue;
    // Symbol and value are stored together or not at all, so a target whose amount is still 0 is
    // not recorded as a conversion to nothing. The base pair below follows the same rule.
    if (values->targetSymbol && values->targetValue > 0) {
        c.targetSymbol = values->targetSymbol;
        c.targetValue = values->targetValue;
    }
    if (values->baseSymbol && values->baseValue > 0) {
        c.baseSymbol = values->baseSymbol;
        c.baseValue = values->baseValue;
    }
    return c;
}
