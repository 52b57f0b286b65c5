/*
 * Holds one asset and the grouped list of its bills for a detail page, and finishes debts and
 * loans on the server. The constructor settles the kind and builds the matching list. After that,
 * onEvent takes in a newer copy of the asset and answers whether a reload is due, while the bills
 * are read when the page calls doRefresh. Wherever the asset is set, its shared-limit figures are
 * filled in from the stored cards. _doFinish is static and works on its own copy, reporting
 * through its result and the event bus.
 */
#include "asset/asset_detail_presenter_impl.h"

#include <QHash>
#include <QSet>

#include "account/account_manager.h"
#include "bean/billlist/range_bill_lists.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/network/api/asset_api.h"
#include "asset/asset_stat.h"
#include "core/config/user_api_configs.h"
#include "database/asset_dao.h"
#include "database/currency_dao.h"
#include "utils/logger.h"
#include "database/asset_bill_reader.h"
#include "generated/l10n/s.h"

AbsAssetDetailState::Kind AbsAssetDetailState::kindOf(const Asset& asset) {
    if (asset.type == Asset::kTypeCredit) return Kind::Credit;
    if (asset.isDebtLoan()) return Kind::Debt;
    return Kind::Common;
}

// _kind is worked out from `asset` before the move into _asset empties it. That rests on the
// header declaring _kind ahead of _asset, since members are initialised in declaration order.
AbsAssetDetailState::AbsAssetDetailState(Asset asset, AbsAssetDetailView* view)
    : _kind(kindOf(asset)), _asset(std::move(asset)), _view(view) {
    // Runs before the list is built, so the list is constructed from an asset that already has its
    // shared-limit figures.
    _takeSharedLimit();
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

AbsAssetDetailState::~AbsAssetDetailState() = default;

bool AbsAssetDetailState::_onChangeAsset(const std::optional<Asset>& asset) {
    if (!asset || asset->assetId != _asset.assetId) return false;
    // Kept aside because the assignment below overwrites _asset. An empty list in the new copy
    // still counts as a value and replaces the old plans.
    std::optional<QList<Installment>> plans = _asset.installmentList;
    _asset = *asset;
    if (!_asset.installmentList) _asset.installmentList = plans;
    _takeSharedLimit();
    return true;
}

bool AbsAssetDetailState::onEvent(const QString& name, const QVariant& argument) {
    if (name == EventNames::assetSubmit || name == EventNames::assetDetailChangeSingle) {
        // With an asset on board, the answer depends on whether it is this page's asset, for both
        // events alike.
        if (argument.canConvert<Asset>() && argument.isValid()) return _onChangeAsset(argument.value<Asset>());
        // A change without an asset may be any asset's, this one's too.
        return name == EventNames::assetDetailChangeSingle;
    }
    return name == EventNames::billOnSyncSuccess || name == EventNames::billAdd || name == EventNames::billEdit ||
           name == EventNames::billDelete;
}

QList<std::shared_ptr<Bill>> AbsAssetDetailState::_loadFromDB() const {
    return AssetBillReader::list(AccountManager::instance().getLoginUserId(), _asset.assetId);
}

void AbsAssetDetailState::_takeSharedLimit() {
    // A shareMoney already present means the figures came with the copy, and the database is not
    // read.
    if (_asset.type != Asset::kTypeCredit || !_asset.creditInfo || _asset.creditInfo->shareMoney) return;
    try {
        // The group read from the table contains the card itself, so its own row is looked up
        // there by id and just the two shared figures are copied.
        for (const Asset& member : loadSharedLimitList(_asset)) {
            if (member.assetId != _asset.assetId || !member.creditInfo) continue;
            _asset.creditInfo->shareAsset = member.creditInfo->shareAsset;
            _asset.creditInfo->shareMoney = member.creditInfo->shareMoney;
        }
    } catch (const std::exception& e) {
        // The constructor runs this too, so a failed read is logged and the page opens with the
        // asset as it came.
        logger::loge(QStringLiteral("reading the shared limit of %1 failed: %2").arg(_asset.assetId).arg(QString::fromUtf8(e.what())));
    }
}

bool AbsAssetDetailState::_showSharedLimitList() {
    if (!_view || _asset.type != Asset::kTypeCredit) return false;
    _view->showSharedLimitList(_asset, S::current().account_credit_limit_shared_list_title());
    return true;
}

QList<Asset> AbsAssetDetailState::loadSharedLimitList(const Asset& card) {
    QList<Asset> list;
    const std::optional<AssetDao::List> stored = AssetDao().loadSharedLimitAsset(card);
    if (!stored) return list;
    list.reserve(stored->size());
    QHash<qint64, int> cards;
    QSet<QString> codes;
    const QString base = UserApiConfigs::getBaseCurrency();
    for (const AssetDao::Ptr& asset : *stored) {
        cards.insert(asset->assetId, int(list.size()));
        // A card without a currency counts as one in the base currency, so it adds no second code
        // beside cards that name the base.
        codes.insert(asset->currency && !asset->currency->isEmpty() ? *asset->currency : base);
        list.append(*asset);
    }
    // With a single currency there is nothing to convert, and the balances stand as the table gave
    // them.
    if (codes.size() < 2) return list;
    // Cards in other currencies count on the limit in the main card's
    // currency, by the stored prices, as on the asset list.
    CurrencyPriceMap prices;
    for (const QString& code : codes) {
        const CurrencyDao::Ptr found = CurrencyDao().findById(code);
        // A code with no stored currency still gets an entry, an empty one.
        prices.insert(code, found ? std::optional<Currency>(*found) : std::nullopt);
    }
    AssetStat::processSharedLimit(list, cards, prices);
    return list;
}

void AbsAssetDetailState::doRefresh() { _billList->refreshShared(_loadFromDB(), true); }

QCoro::Task<std::optional<Asset>> AbsAssetDetailState::_doFinish(Asset asset, std::optional<QDate> date) {
    // Read before the request and before the stored row replaces `asset`, so the local change goes
    // the same way as the one the server was asked for.
    const bool finished = asset.isFinished();
    std::optional<QDateTime> when;
    // The date becomes local midnight. Without a date, or when a finish is taken back, `when`
    // stays empty.
    if (!finished && date) when = QDateTime(*date, QTime(0, 0));
    const APIResult result = co_await AssetAPI().finish(AccountManager::instance().getLoginUserId(), asset.assetId, when);
    if (!result.isSuccess()) co_return std::nullopt;
    // The stored debt as it is now: a bill recorded on it while the server
    // was asked keeps its balance.
    try {
        if (const AssetDao::Ptr stored = AssetDao().findById(asset.assetId)) asset = *stored;
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("reading the asset %1 failed: %2").arg(asset.assetId).arg(QString::fromUtf8(e.what())));
    }
    if (finished) {
        asset.status = Asset::kStatusVisible;
    } else {
        asset.status = Asset::kStatusFinished;
        if (!asset.extra) asset.extra.emplace();
        // Seconds since the epoch; 0 stands for no date, which the debt header shows as "Not set".
        asset.extra->ftime = when ? when->toSecsSinceEpoch() : 0;
    }
    try {
        // The server has accepted by now, so a failed store is logged and the caller still gets
        // the changed asset.
        AssetDao().update(asset);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("storing the finished asset %1 failed: %2").arg(asset.assetId).arg(QString::fromUtf8(e.what())));
    }
    eventBus().sendEvent(EventNames::assetRefreshLocal);
    eventBus().sendEvent(EventNames::assetRefreshDebtLocal, asset.stype);
    co_return asset;
}
