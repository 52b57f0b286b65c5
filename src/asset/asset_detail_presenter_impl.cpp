#include "asset/asset_detail_presenter_impl.h"

#include "account/account_manager.h"
#include "bean/billlist/range_bill_lists.h"
#include "core/eventbus/event_names.h"
#include "database/bill_dao.h"

AssetDetailPresenterImpl::Kind AssetDetailPresenterImpl::kindOf(const Asset& asset) {
    if (asset.type == Asset::kTypeCredit) return Kind::Credit;
    if (asset.isDebtLoan()) return Kind::Debt;
    return Kind::Common;
}

AssetDetailPresenterImpl::AssetDetailPresenterImpl(Asset asset) : _kind(kindOf(asset)), _asset(std::move(asset)) {
    switch (_kind) {
    case Kind::Common:
        _billList = std::make_unique<RangeBillListMonth>(_asset);
        _billList->setCollapseParam();
        break;
    case Kind::Credit:
        _billList = std::make_unique<RangeBillListCredit>(_asset);
        _billList->setCollapseParam();
        break;
    case Kind::Debt:
        _billList = std::make_unique<RangeBillListDebt>(_asset);
        break;
    }
}

AssetDetailPresenterImpl::~AssetDetailPresenterImpl() = default;

bool AssetDetailPresenterImpl::_onChangeAsset(const std::optional<Asset>& asset) {
    if (!asset || asset->assetId != _asset.assetId) return false;
    std::optional<QList<Installment>> plans = _asset.installmentList;
    _asset = *asset;
    if (!_asset.installmentList) _asset.installmentList = plans;
    return true;
}

bool AssetDetailPresenterImpl::onEvent(const QString& name, const QVariant& argument) {
    if (name == EventNames::assetSubmit || name == EventNames::assetDetailChangeSingle) {
        if (argument.canConvert<Asset>() && argument.isValid()) return _onChangeAsset(argument.value<Asset>());
        // A change without an asset may be any asset's, this one's too.
        return name == EventNames::assetDetailChangeSingle;
    }
    return name == EventNames::billOnSyncSuccess || name == EventNames::billAdd || name == EventNames::billEdit ||
           name == EventNames::billDelete;
}

QList<std::shared_ptr<Bill>> AssetDetailPresenterImpl::_loadFromDB() const {
    return BillDao().listByAsset(AccountManager::instance().getLoginUserId(), _asset.assetId);
}

void AssetDetailPresenterImpl::doRefresh() { _billList->refreshShared(_loadFromDB(), true); }
