/*
 * Keeps the choices for the optional bill that accompanies a saving plan deposit: book, two
 * accounts and a conversion, all in _info. Choosing either account clears the other if both would
 * be the same, and drops a conversion whose currency no longer fits. The bill counts only once
 * _switchAddBill has enabled it. Call checkBillInfo before getBillInfo, which hands out the
 * choices without checking them.
 */
#include "savingplan/deposit/deposit_bill_info_presenter_impl.h"

#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/functions/functions.h"
#include "core/kv/kv.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"

DepositBillInfoPresenterImpl::DepositBillInfoPresenterImpl(SavingPlan plan) : _plan(std::move(plan)) {
    _info.book = BookManager::instance().currentBook().value_or(Book::newDefaultBook());
}

// Returns true only when the user's stored flag was not yet set; the flag is saved at once, so the
// next call gives false.
bool DepositBillInfoPresenterImpl::_switchAddBill() {
    const QString key = QString::fromLatin1(kGuideKey);
    const bool first = !KV::getUserBool(key);
    if (first) KV::saveUserBool(key, true);
    _enabled = true;
    return first;
}

QString DepositBillInfoPresenterImpl::assetCurrency(const Asset& asset) {
    return asset.currency && !asset.currency->isEmpty() ? *asset.currency : UserApiConfigs::getBaseCurrency();
}

void DepositBillInfoPresenterImpl::chooseOutAsset(const std::optional<Asset>& asset) {
    // The latest choice wins: the account moves to this side and the other side becomes empty.
    if (asset && _info.inAsset && asset->assetId == _info.inAsset->assetId) {
        _info.inAsset.reset();
        functions::toast(S::current().repeattask_account_error_same());
    }
    _info.outAsset = asset;
    // Changing from a USD to a EUR account drops a conversion from USD; another USD account keeps
    // it.
    if (asset && _info.currencyValues && _info.currencyValues->srcSymbol.value_or(QString()) != assetCurrency(*asset))
        _info.currencyValues.reset();
}

bool DepositBillInfoPresenterImpl::_checkInAssetCurrency(const std::optional<Asset>& asset) {
    if (!asset) {
        _info.inAsset.reset();
        return true;
    }
    const QString planCurrency = _plan.currency && !_plan.currency->isEmpty() ? *_plan.currency
                                                                             : UserApiConfigs::getBaseCurrency();
    // Tested before anything changes, so a refused account leaves the earlier choices intact. No
    // toast is shown here; the caller learns of it by the false.
    if (assetCurrency(*asset) != planCurrency) return false;
    if (_info.outAsset && asset->assetId == _info.outAsset->assetId) {
        _info.outAsset.reset();
        functions::toast(S::current().repeattask_account_error_same());
    }
    _info.inAsset = asset;
    if (_info.currencyValues && _info.currencyValues->targetSymbol.value_or(QString()) != assetCurrency(*asset))
        _info.currencyValues.reset();
    return true;
}

std::optional<SavingPlanDepositBillInfo> DepositBillInfoPresenterImpl::getBillInfo(
    const std::optional<QStringList>& imageKeys) const {
    if (!_enabled) return std::nullopt;
    // The images go into a copy, so _info never holds them.
    SavingPlanDepositBillInfo info = _info;
    info.images = imageKeys && !imageKeys->isEmpty() ? imageKeys : std::nullopt;
    return info;
}

DepositBillInfoPresenterImpl::Check DepositBillInfoPresenterImpl::checkBillInfo() const {
    if (!_enabled) return Check::pass;
    if (_info.outAsset && _info.inAsset) {
        const CurrencyValues* values = _info.currencyValues ? &*_info.currencyValues : nullptr;
        // A conversion already entered is enough; the setters have dropped it if its currency
        // stopped matching.
        if (!values && CurrencyValues::needConvert(2, &*_info.outAsset, &*_info.inAsset, values))
            return Check::needConversion;
        return Check::pass;
    }
    functions::toast(S::current().saving_plan_deposit_asset_empty());
    return Check::refused;
}

CurrencyValues DepositBillInfoPresenterImpl::conversionValues(double amount) const {
    if (_info.currencyValues) return *_info.currencyValues;
    const QString base = UserApiConfigs::getBaseCurrency();
    CurrencyValues values;
    values.srcSymbol = _info.outAsset ? assetCurrency(*_info.outAsset) : base;
    values.targetSymbol = _info.inAsset ? assetCurrency(*_info.inAsset) : base;
    values.baseSymbol = base;
    // The amount fills the target side, because the receiving account must have the plan's
    // currency.
    values.targetValue = amount;
    return values;
}

QString DepositBillInfoPresenterImpl::getAssetName(const std::optional<Asset>& asset) {
    if (!asset) return S::current().common_to_select();
    if (!UserApiConfigs::isMultiCurrencyOpen()) return asset->name;
    return asset->name + QStringLiteral("(") + CurrencyHelper::getCurrencySign(assetCurrency(*asset)) +
           QStringLiteral(")");
}
