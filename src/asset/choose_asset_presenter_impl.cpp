/*
 * Turns the user's assets into the entries of a picker, then groups those entries into grid
 * blocks. Local and server lists pass through the same filter, so both sources follow the same
 * rules for type, status and excluded ids. The caller is expected to show the local entries, ask
 * whether they need a refresh and then await the server's. Grid blocks hold indexes into the entry
 * list, so they are valid only with the list they were built from.
 */
#include "asset/choose_asset_presenter_impl.h"

#include "account/account_manager.h"
#include "asset/asset_list_presenter_impl.h"
#include "asset/asset_stat.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "core/network/api/asset_api.h"
#include "database/asset_dao.h"
#include "responsive/responsive.h"
#include "utils/logger.h"

QList<ChooseAssetItem> ChooseAssetPresenterImpl::filterList(const ChooseAssetOptions& options, QList<Asset> list) {
    QList<ChooseAssetItem> items;
    // The marker stands for a user without assets, so it is decided before the filters and
    // replaces "No Account" as well. Assets that are all filtered out give a list without the
    // marker.
    if (list.isEmpty()) {
        items.append(ChooseAssetItem{std::nullopt, true, false});
        return items;
    }
    if (options.canChooseNull) items.append(ChooseAssetItem{std::nullopt, false, true});
    AssetStat stat;
    // The stat sorts the list, a by-value copy here, and applies the status. Its grouping is off
    // because only the flat assetList is read below.
    stat.setAssetList(list, options.assetStatus, false, false, std::nullopt, true, true, &Asset::sortAssetByTypeAndVisible);
    for (const Asset& asset : stat.assetList) {
        if (options.excludeIds.contains(asset.assetId)) continue;
        if (options.assetType != -1 && asset.type != options.assetType) continue;
        items.append(ChooseAssetItem{asset, false, false});
    }
    return items;
}

QList<ChooseAssetItem> ChooseAssetPresenterImpl::loadFromDB() const {
    QList<Asset> list;
    // Status -1 loads every status, so cards the options later hide still take part in the shared
    // credit limits.
    for (const AssetDao::Ptr& asset : AssetDao().listAllAssets(AccountManager::instance().getLoginUserId(), -1))
        list.append(*asset);
    return _filterList(std::move(list));
}

bool ChooseAssetPresenterImpl::needRefresh(const QList<ChooseAssetItem>& local) const {
    if (!AccountManager::instance().isLogin()) return false;
    // The entries are counted, not the assets: the empty marker alone or "No Account" alone gives
    // 1 and asks the server. "No Account" plus one asset gives 2, and then the age of the record
    // decides.
    if (local.size() < 2) return true;
    return functions::isExpired(QLatin1String(AssetListState::kRefreshKey), AssetListState::kRefreshLifetimeMs);
}

QCoro::Task<std::optional<QList<ChooseAssetItem>>> ChooseAssetPresenterImpl::loadFromAPI() const {
    const QString userId = AccountManager::instance().getLoginUserId();
    // The sheet that owns this presenter may close while the list loads:
    // nothing of it is read after the wait.
    const ChooseAssetOptions options = _options;
    const APIResult result = co_await AssetAPI().list(userId, Asset::kStatusVisible);
    const auto* list = result.dataAs<QList<Asset>>();
    if (!result.isSuccess() || !list) co_return std::nullopt;
    AssetDao::List stored;
    for (const Asset& asset : *list) stored.append(std::make_shared<Asset>(asset));
    QList<Asset> hidden;
    try {
        // Stored first: the cards offered carry their last payment time, as
        // on the asset page.
        AssetDao().savePreviewList(userId, stored, Asset::kStatusVisible);
        // Recorded only after the save went through; if that throws, the old record stays and a
        // later check can ask the server again.
        functions::recordExpire(QLatin1String(AssetListState::kRefreshKey));
        for (const AssetDao::Ptr& asset : AssetDao().listAllAssets(userId, Asset::kStatusHidden)) hidden.append(*asset);
    } catch (const std::exception& e) {
        // A storage failure does not end the load: the server's assets are still offered, with
        // whatever hidden ones were read before it.
        logger::loge(QStringLiteral("storing the asset list failed: %1").arg(QString::fromUtf8(e.what())));
    }
    QList<Asset> all;
    // Taken from the stored rows, not from the answer, because saving is what gives them the last
    // payment time.
    for (const AssetDao::Ptr& asset : stored) all.append(*asset);
    all.append(hidden);
    // The list of the server has no debts and loans to pick either.
    all.removeIf([](const Asset& asset) { return asset.isDebtLoan(); });
    co_return filterList(options, std::move(all));
}

std::optional<int> ChooseAssetPresenterImpl::savedMode() {
    const std::optional<qint64> mode = KV::getUserInt(QLatin1String(kModeKey));
    if (!mode) return std::nullopt;
    return int(*mode);
}

void ChooseAssetPresenterImpl::saveMode(int mode) { KV::saveUserInt(QLatin1String(kModeKey), mode); }

int ChooseAssetPresenterImpl::switchMode(std::optional<int> mode) {
    // An unset mode does not equal kModeGrid, so the first switch gives the grid: none to 1, 1 to
    // 2, 2 to 1.
    const int next = mode == kModeGrid ? kModeList : kModeGrid;
    saveMode(next);
    return next;
}

QList<ChooseAssetItemGrid> ChooseAssetPresenterImpl::toGridBlocks(const QList<ChooseAssetItem>& items) {
    QList<ChooseAssetItemGrid> blocks;
    std::optional<ChooseAssetItemGrid> open;
    int openType = -1;
    // Ends the current block, if there is one; calling it with none open does nothing.
    const auto close = [&] {
        if (open) blocks.append(*open);
        open.reset();
    };
    for (int i = 0; i < items.size(); ++i) {
        const ChooseAssetItem& item = items[i];
        if (item.isEmpty || item.isNone) {
            close();
            ChooseAssetItemGrid flagged;
            flagged.isEmpty = item.isEmpty;
            flagged.isNone = item.isNone;
            flagged.entries = {i};
            blocks.append(flagged);
            continue;
        }
        if (!item.asset) continue;
        // Only neighbours are compared. "No Account" followed by types 1, 1, 2 gives the blocks
        // {0}, {1, 2}, {3}, while types 1, 2, 1 would give three separate blocks, so the order of
        // the entries matters.
        if (open && openType != item.asset->type) close();
        if (!open) open = ChooseAssetItemGrid();
        openType = item.asset->type;
        open->entries.append(i);
    }
    // The last block has no following entry to end it; without this call it would be lost.
    close();
    return blocks;
}

int ChooseAssetPresenterImpl::gridColumns(const QSizeF& window) {
    if (Responsive::isSmallPhone(window)) return 4;
    if (Responsive::isTablet(window)) return 8;
    return 5;
}
