/*
 * Runs the asset list and the hidden-asset page, along with hiding, deleting and reordering
 * assets. A refresh reads stored rows, server rows or both, and hands them to _updateList, which
 * groups them, shows them and then asks for fresh currency prices. The requests are coroutines
 * that may outlive their page, so they check a QPointer or a shared flag before touching members
 * again. Deleting and reordering ask the server before changing the tables, while hiding writes
 * the row first and puts it back on refusal. Other pages hear of changes through the event bus.
 */
#include "asset/asset_list_presenter_impl.h"

#include <QPointer>
#include <QVariant>

#include "account/account_manager.h"
#include "asset/asset_data_helper.h"
#include "bean/user_log.h"
#include "core/database/db_error.h"
#include "core/database/sqlite_transaction.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/kv/expire_records.h"
#include "core/network/api/asset_api.h"
#include "currency/currency_convertor.h"
#include "database/asset_dao.h"
#include "database/user_log_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger.h"

namespace {

QList<Asset> assetListPresenterValues(const AssetDao::List& list) {
    QList<Asset> out;
    out.reserve(list.size());
    for (const AssetDao::Ptr& asset : list) out.append(*asset);
    return out;
}

// The rows are new copies, so what savePreviewList fills in on them is seen through this list and
// the server's answer stays untouched.
AssetDao::List assetListPresenterPtrs(const QList<Asset>& list) {
    AssetDao::List out;
    out.reserve(list.size());
    for (const Asset& asset : list) out.append(std::make_shared<Asset>(asset));
    return out;
}

}  // namespace

AssetListState::AssetListState(AssetListView* view, Kind kind, QObject* parent)
    : QObject(parent), _view(view), _kind(kind) {}

// The status suffix keeps the hidden page's refresh time apart from the one doRefresh records
// under the bare key.
QString AssetListState::_getRefreshTimeKey() {
    return QLatin1String(kRefreshKey) + QStringLiteral("_%1").arg(Asset::kStatusHidden);
}

void AssetListState::_setRefreshing(bool on) {
    // The view hears only of real changes, so callers may repeat a state freely.
    if (_refreshing == on) return;
    _refreshing = on;
    if (_view) _view->setRefreshing(on);
}

QList<Asset> AssetListState::_loadFromDB() const {
    const QString userId = AccountManager::instance().getLoginUserId();
    return assetListPresenterValues(AssetDao().listAllAssets(userId, -1, -1, std::nullopt, _kind == Kind::List));
}

QList<Asset> AssetListState::_loadOthers(int status) const {
    const QString userId = AccountManager::instance().getLoginUserId();
    return assetListPresenterValues(AssetDao().listAllAssets(userId, status));
}

QList<Asset> AssetListState::_loadHideList() const { return _loadOthers(Asset::kStatusHidden); }

QList<Asset> AssetListState::_loadNotHideList() const { return _loadOthers(Asset::kStatusVisible); }

QCoro::Task<> AssetListState::refresh(bool force) {
    // This is a plain function that passes on the task of the chosen refresh, so there is no
    // coroutine frame of its own to outlive the object.
    if (_kind == Kind::List) return doRefresh(force);
    return doRefreshHidden(force);
}

void AssetListState::onResume(qint64 msAway) {
    // The task is dropped here. A QCoro task starts at once and runs on without being awaited, so
    // the refresh has to look after its own lifetime.
    if (msAway > kResumeRefreshMs) refresh(true);
}

// False tells the caller to stop: the list has been emptied and the refreshing state was never
// raised.
QCoro::Task<bool> AssetListState::_beginRefresh() {
    if (AccountManager::instance().isLogin()) {
        _setRefreshing(true);
        co_return true;
    }
    // Nobody is logged in: nothing to list.
    co_await _updateList({}, {});
    co_return false;
}

QCoro::Task<> AssetListState::doRefresh(bool force) {
    // Taken before the first await, while the object surely exists; it turns null when the object
    // is destroyed.
    QPointer<AssetListState> self(this);
    if (!co_await _beginRefresh() || !self) co_return;
    if (!force) {
        co_await refreshLocal();
        if (self) _setRefreshing(false);
        co_return;
    }
    // With nothing on show yet, the stored rows appear first and the server's follow.
    if (_assetStat.itemList.isEmpty()) {
        co_await refreshLocal();
        if (!self) co_return;
    }
    // Read once before the request, so the answer is stored under the user it was asked for.
    const QString userId = AccountManager::instance().getLoginUserId();
    const APIResult result = co_await AssetAPI().list(userId, Asset::kStatusVisible);
    if (!self) co_return;
    // Lowered before the answer is looked at, so a refusal ends the refreshing state too and
    // leaves the shown list as it was.
    _setRefreshing(false);
    const auto* list = result.dataAs<QList<Asset>>();
    if (!result.isSuccess() || !list) co_return;
    // The cards shown are the ones stored, with their last payment time.
    const AssetDao::List fetched = assetListPresenterPtrs(*list);
    try {
        AssetDao().savePreviewList(userId, fetched, Asset::kStatusVisible);
        // Reached only when the store succeeded, so a failed one does not count as a refresh.
        functions::recordExpire(QLatin1String(kRefreshKey));
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("storing the asset list failed: %1").arg(QString::fromUtf8(e.what())));
    }
    QList<Asset> all = assetListPresenterValues(fetched);
    // The request covered visible assets alone; the hidden ones are added from the table because
    // setAssetList replaces the whole list.
    all.append(_loadHideList());
    CurrencyPriceMap prices = co_await CurrencyConvertor::loadCurrencyMap(all);
    if (!self) co_return;
    co_await _updateList(std::move(all), std::move(prices));
}

QCoro::Task<> AssetListState::refreshLocal() {
    QPointer<AssetListState> self(this);
    QList<Asset> list = _loadFromDB();
    CurrencyPriceMap prices = co_await CurrencyConvertor::loadCurrencyMap(list);
    if (!self) co_return;
    co_await _updateList(std::move(list), std::move(prices));
}

QCoro::Task<> AssetListState::doRefreshHidden(bool force) {
    QPointer<AssetListState> self(this);
    if (!co_await _beginRefresh() || !self) co_return;
    if (!force) {
        co_await refreshLocal();
        if (!self) co_return;
    }
    // Without force, the stored rows are already on show here, and the server is asked only when
    // there are none or the last recorded refresh is too old.
    if (force || _assetStat.itemList.isEmpty() || functions::isExpired(_getRefreshTimeKey(), kRefreshLifetimeMs)) {
        const QString userId = AccountManager::instance().getLoginUserId();
        const APIResult result = co_await AssetAPI().list(userId, Asset::kStatusHidden);
        if (!self) co_return;
        const auto* list = result.dataAs<QList<Asset>>();
        if (result.isSuccess() && list) {
            // Stored first, so the cards shown carry their last payment time.
            const AssetDao::List fetched = assetListPresenterPtrs(*list);
            try {
                AssetDao().savePreviewList(userId, fetched, Asset::kStatusHidden);
                functions::recordExpire(_getRefreshTimeKey());
            } catch (const std::exception& e) {
                logger::loge(QStringLiteral("storing the hidden assets failed: %1").arg(QString::fromUtf8(e.what())));
            }
            QList<Asset> all = assetListPresenterValues(fetched);
            // The mirror of doRefresh: hidden assets came from the server, visible ones come from
            // the table.
            all.append(_loadNotHideList());
            CurrencyPriceMap prices = co_await CurrencyConvertor::loadCurrencyMap(all);
            if (!self) co_return;
            co_await _updateList(std::move(all), std::move(prices));
            if (!self) co_return;
        }
    }
    // Also reached after a refusal or when no request was needed, to lower what _beginRefresh
    // raised.
    _setRefreshing(false);
}

QCoro::Task<> AssetListState::_updateList(QList<Asset> list, CurrencyPriceMap priceMap) {
    QPointer<AssetListState> self(this);
    const bool isList = _kind == Kind::List;
    // The list goes up at once with the prices at hand; fresh prices may redraw it further down.
    _assetStat.setAssetList(list, status(), isList, true, priceMap, isList);
    if (_view) _view->showList();
    if (!isList || list.isEmpty()) co_return;
    // Fresh prices are worth asking for when something must be converted or more than one currency
    // is in the map.
    if (!_assetStat.needConvertCurrency() && priceMap.size() <= 1) co_return;
    // Marks the newest conversion. If run 1 is still waiting when run 2 starts, run 1 finds 2 in
    // _convertRun and leaves, so its older prices and the _converting flag do not disturb run 2.
    const quint64 run = ++_convertRun;
    _converting = _assetStat.needConvertCurrency();
    // Shown a second time so that the view can draw the converting state.
    if (_converting && _view) _view->showList();
    const std::optional<CurrencyPriceMap> fresh = co_await CurrencyConvertor::startConvert(priceMap);
    if (!self || run != _convertRun) co_return;
    _converting = false;
    // Without an answer, the prices already in use stay.
    if (fresh) _assetStat.setPriceMap(*fresh);
    if (_view) _view->showList();
}

void AssetListState::toggleGroup(int index) {
    _assetStat.toggleGroupVisibleAt(index, _kind == Kind::List);
    if (_view) _view->showList();
}

namespace {

// Only the status column of the stored row: a bill recorded on the asset
// while the server is asked keeps the balance it wrote.
void assetListStoreStatus(qint64 assetId, int status, const char* what) {
    // A failure is logged and goes no further, so the callers still send their refresh event.
    try {
        AssetDao().updateFieldsBy({QStringLiteral("id")}, {assetId}, {{QStringLiteral("status"), status}});
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("%1 asset %2 failed: %3")
                         .arg(QLatin1String(what))
                         .arg(assetId)
                         .arg(QString::fromUtf8(e.what())));
    }
}

}  // namespace

QCoro::Task<bool> AssetListState::toggleVisible(Asset asset) {
    // The old status is kept for the way back, should the server refuse.
    const int before = asset.status;
    asset.toggleVisible();
    // An asset whose status the toggle leaves alone needs neither a write nor a request.
    if (asset.status == before) co_return false;
    const qint64 assetId = asset.assetId;
    const int wanted = asset.status;
    const QString userId = AccountManager::instance().getLoginUserId();
    try {
        AssetDao().updateFieldsBy({QStringLiteral("id")}, {assetId}, {{QStringLiteral("status"), wanted}});
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("hiding asset %1 failed: %2").arg(assetId).arg(QString::fromUtf8(e.what())));
        // When the row cannot be written, the server is not asked, and both sides keep the old
        // state.
        co_return false;
    }
    // Pages show the change before the server answers.
    eventBus().sendEvent(EventNames::assetRefreshLocal);
    const APIResult result = co_await AssetAPI().visible(userId, assetId, wanted);
    if (result.isSuccess()) {
        // A page that reloaded from the server meanwhile may have stored the
        // old state again: the status is written once more and the pages told.
        assetListStoreStatus(assetId, wanted, "storing");
        eventBus().sendEvent(EventNames::assetRefreshLocal);
        co_return true;
    }
    // The server kept the old state: so does the local row.
    assetListStoreStatus(assetId, before, "restoring");
    eventBus().sendEvent(EventNames::assetRefreshLocal);
    co_return false;
}

// --- deletion -----------------------------------------------------------------

QCoro::Task<AssetDeleteFlow::Check> AssetDeleteFlow::doDeleteCheck(Asset asset, AssetDeleteCheck* counts) {
    // Debts and loans need no check, and `counts` is left untouched for them.
    if (asset.type == Asset::kTypeDebtLoan) co_return Check::Go;
    try {
        const APIResult result =
            co_await AssetAPI().deleteCheck(AccountManager::instance().getLoginUserId(), asset.assetId);
        const auto* answer = result.dataAs<AssetDeleteCheck>();
        // Without a usable answer it is unknown what hangs on the asset, so the deletion stops.
        if (!result.isSuccess() || !answer) co_return Check::Stop;
        // Filled for Go as well as Confirm. The write happens after the await, so the caller's
        // object must live until the task ends.
        if (counts) *counts = *answer;
        // One count above 0 is enough to ask: 2 installments and 0 repeats give Confirm, 0 and 0
        // give Go.
        co_return answer->installcount > 0 || answer->repeatcount > 0 ? Check::Confirm : Check::Go;
    } catch (const std::exception& e) {
        logger::logd(QStringLiteral("asset delete check failed: %1").arg(QString::fromUtf8(e.what())));
        co_return Check::Stop;
    }
}

QString AssetDeleteFlow::deleteCheckMessage(const AssetDeleteCheck& counts) {
    const S& s = S::current();
    // Parts with a count of 0 are left out: 2 installments and no repeats give the first text, " 2
    // ", the second text and the last one.
    QString text = s.asset_delete_check_msg_1();
    if (counts.installcount > 0) text += QStringLiteral(" %1 ").arg(counts.installcount) + s.asset_delete_check_msg_2();
    if (counts.repeatcount > 0) text += QStringLiteral(" %1 ").arg(counts.repeatcount) + s.asset_delete_check_msg_3();
    return text + s.asset_delete_check_msg_4();
}

QCoro::Task<bool> AssetDeleteFlow::doDelete(Asset asset) {
    const APIResult result = co_await AssetAPI().remove(AccountManager::instance().getLoginUserId(), asset.assetId);
    // On refusal the local rows have not been touched.
    if (!result.isSuccess()) co_return false;
    co_return _afterDelete(asset);
}

bool AssetDeleteFlow::_afterDelete(const Asset& asset) {
    const QString userId = AccountManager::instance().getLoginUserId();
    try {
        SqliteTransaction transaction(BaseDaoCore::database());
        UserLogDao().insertOrReplace(UserLog::newDeleteAssetLog(asset));
        // A false result becomes an exception, so the commit is skipped and the catch below
        // handles both kinds of failure.
        if (!AssetDataHelper().deleteAsset(userId, asset.assetId)) throw std::runtime_error("the asset's rows stayed");
        transaction.commit();
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("removing asset %1 locally failed: %2").arg(asset.assetId).arg(QString::fromUtf8(e.what())));
        return false;
    }
    // Sent after the commit, so pages that reload find the asset gone. The last event carries the
    // asset itself, as its row can no longer be read.
    eventBus().sendEvent(EventNames::billMainRefreshLocal);
    eventBus().sendEvent(EventNames::assetRefreshLocal);
    eventBus().sendEvent(EventNames::assetDelete, QVariant::fromValue(asset));
    return true;
}

// --- sort page ---------------------------------------------------------------

AssetSortPresenterImpl::AssetSortPresenterImpl(int assetType, int subType, int status)
    : _assetType(assetType), _subType(subType), _status(status) {}

// save() holds its own reference to this flag and can still read it after the presenter has been
// destroyed.
AssetSortPresenterImpl::~AssetSortPresenterImpl() { *_alive = false; }

void AssetSortPresenterImpl::loadList() {
    _assets.clear();
    QStringList wheres = {QStringLiteral("userid=?"), QStringLiteral("status=?"), QStringLiteral("type=?")};
    SqlArgs args = {AccountManager::instance().getLoginUserId(), _status, _assetType};
    // A negative subtype stands for no filter on it.
    if (_subType >= 0) {
        wheres << QStringLiteral("stype=?");
        args << _subType;
    }
    QueryOptions options;
    options.orderCols = AssetDao::debtLoanSortCols();
    options.whereEquals = false;
    try {
        for (const AssetDao::Ptr& asset : AssetDao().listAll(wheres, args, options))
            if (asset) _assets.append(*asset);
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("AssetSortPresenterImpl: the assets cannot be read: ") +
                     QString::fromUtf8(error.what()));
    }
    // Set after a failed read too; the list is then empty.
    _loaded = true;
    _changed = false;
}

bool AssetSortPresenterImpl::move(int from, int to) {
    // Moves are refused during a save because save() numbers _assets by position once the answer
    // is in, and that must be the order it sent.
    if (_saving || from < 0 || from >= _assets.size() || to < 0 || to >= _assets.size() || from == to) return false;
    // Takes the item out and puts it back at `to`: moving 0 to 2 turns A, B, C into B, C, A.
    _assets.move(from, to);
    _changed = true;
    return true;
}

QCoro::Task<bool> AssetSortPresenterImpl::save() {
    if (_saving || !_changed) co_return false;
    const std::shared_ptr<bool> alive = _alive;
    _saving = true;
    // Copies of all that is needed after the request, when the presenter may be gone.
    const QList<Asset> assets = _assets;
    const int assetType = _assetType;
    const int subType = _subType;
    QList<qint64> ids;
    ids.reserve(assets.size());
    for (const Asset& asset : assets) ids.append(asset.assetId);
    const APIResult result = co_await AssetAPI().reorder(AccountManager::instance().getLoginUserId(), ids);
    bool saved = false;
    if (result.isSuccess()) {
        AssetDao::List rows;
        rows.reserve(assets.size());
        for (const Asset& asset : assets) rows.append(std::make_shared<Asset>(asset));
        try {
            AssetDao().reOrder(rows);
            saved = true;
        } catch (const DbError& error) {
            logger::loge(QStringLiteral("AssetSortPresenterImpl: the order cannot be stored: ") +
                         QString::fromUtf8(error.what()));
        }
    }
    // Members are touched only while the presenter lives. A failed save leaves _changed set, so it
    // can be tried again.
    if (*alive) {
        _saving = false;
        if (saved) {
            _changed = false;
            // Brings the sort values in memory in line with the new positions, counted from 0.
            for (int i = 0; i < _assets.size(); ++i) _assets[i].sort = i;
        }
    }
    // Outside the check above and built on the local copies, so the other pages are told even when
    // the sort page has closed.
    if (saved) {
        if (assetType == Asset::kTypeDebtLoan)
            eventBus().sendEvent(EventNames::assetRefreshDebtLocal, subType);
        else
            eventBus().sendEvent(EventNames::assetRefreshLocal);
    }
    co_return saved;
}
