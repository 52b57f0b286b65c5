#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "asset/asset_stat.h"
#include "bean/asset.h"
#include "bean/asset_delete_check.h"

// What the asset list and the hidden-assets page are told.
class AssetListView {
public:
    virtual ~AssetListView() = default;
    // The stat changed (a load, new rates): show it again.
    virtual void showList() = 0;
    virtual void setRefreshing(bool refreshing) = 0;
};

// The state of the asset list page (the visible assets with debts and
// loans) and of the hidden-assets page: the local table at once, the server when asked
// or due, rates converted in the background, hiding and showing.
class AssetListState : public QObject {
    Q_OBJECT
public:
    enum class Kind { List, Hidden };

    // The expiry record of the visible list and the lifetime of both.
    static constexpr const char* kRefreshKey = "time_last_refresh_asset";
    static constexpr qint64 kRefreshLifetimeMs = 43200000;
    // How long the app must have been away before a resume refreshes.
    static constexpr qint64 kResumeRefreshMs = 3600000;

    AssetListState(AssetListView* view, Kind kind, QObject* parent = nullptr);

    Kind kind() const { return _kind; }
    int status() const { return _kind == Kind::List ? Asset::kStatusVisible : Asset::kStatusHidden; }
    AssetStat& stat() { return _assetStat; }
    const AssetStat& stat() const { return _assetStat; }
    bool converting() const { return _converting; }
    bool refreshing() const { return _refreshing; }

    // The asset list: forced, the server's list (after the local one when
    // nothing shows yet); not forced, the local table only.
    QCoro::Task<> doRefresh(bool force);
    QCoro::Task<> refreshLocal();
    // The hidden page: the local table, then the server when forced, when
    // it shows nothing or when its record is 12 hours old.
    QCoro::Task<> doRefreshHidden(bool force);
    // The page's own refresh: doRefresh or doRefreshHidden.
    QCoro::Task<> refresh(bool force);
    // The app came back after `msAway`: a forced refresh after an hour.
    void onResume(qint64 msAway);

    // Folds or unfolds the header at the index (the list page keeps the
    // state, the hidden page does not).
    void toggleGroup(int index);

    // Hides a shown asset or shows a hidden one: the local row and the lists
    // at once, then the server with the wanted state. When the server
    // refuses, the row goes back as it was and the lists reload. False then.
    static QCoro::Task<bool> toggleVisible(Asset asset);
    static QCoro::Task<bool> _doHideAsset(Asset asset) { return toggleVisible(std::move(asset)); }

    // The record of the hidden list: the visible list's key and "_2".
    static QString _getRefreshTimeKey();

private:
    QCoro::Task<> _updateList(QList<Asset> list, CurrencyPriceMap priceMap);
    // Starts the spinner; false (after showing an empty list) without a login.
    QCoro::Task<bool> _beginRefresh();
    QList<Asset> _loadFromDB() const;
    QList<Asset> _loadOthers(int status) const;
    // The list page's server list goes with the local hidden assets, the
    // hidden page's with the local shown ones (debts and loans left out).
    QList<Asset> _loadHideList() const;
    QList<Asset> _loadNotHideList() const;
    void _setRefreshing(bool on);

    AssetListView* _view;
    Kind _kind;
    AssetStat _assetStat;
    bool _converting = false;
    bool _refreshing = false;
    quint64 _convertRun = 0;
};

// The former name of the list state.
using AssetListPresenterImpl = AssetListState;

// The deletion of an asset on the server and then locally.
class AssetDeleteFlow {
public:
    enum class Check { Go, Confirm, Stop };

    // Debts and loans need no check; others ask the server whether plans or
    // repeat tasks use the asset. `counts` gets the answer.
    static QCoro::Task<Check> doDeleteCheck(Asset asset, AssetDeleteCheck* counts);
    // The message of the second confirmation.
    static QString deleteCheckMessage(const AssetDeleteCheck& counts);
    // The server deletes the asset; then the local asset row goes with its
    // bills and the user log, in one transaction, and the refresh events
    // are posted. False when the server refused or the local write failed
    // (then the local data is unchanged).
    static QCoro::Task<bool> doDelete(Asset asset);
    // The local part of doDelete.
    static bool _afterDelete(const Asset& asset);
};

// The order of one type's assets while the user sorts them: moves mark the
// order changed; saving sends the ids in order to "asset/reorder" and, once
// the server took them, stores each asset's position as its sort value and
// posts "asset.refresh_debt_local" with the sub-type for debts and loans,
// else "asset.refresh_local". A refused save keeps the new order to try
// again.
class AssetSortPresenterImpl {
public:
    // `subType` -1: every sub-type; `status` 0 visible, 2 hidden.
    AssetSortPresenterImpl(int assetType, int subType, int status);
    ~AssetSortPresenterImpl();

    // Reads the user's assets of the type and status by `sort`, newest first
    // among equal sorts.
    void loadList();
    bool loaded() const { return _loaded; }
    const QList<Asset>& assets() const { return _assets; }
    bool changed() const { return _changed; }
    bool saving() const { return _saving; }
    int assetType() const { return _assetType; }

    // Moves the asset at `from` to `to`; false (nothing changes) for a
    // position outside the list, no move, or while saving.
    bool move(int from, int to);
    // True when the server and the local table took the order.
    QCoro::Task<bool> save();

private:
    int _assetType;
    int _subType;
    int _status;
    QList<Asset> _assets;
    bool _loaded = false;
    bool _changed = false;
    bool _saving = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
