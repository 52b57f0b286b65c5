/*
 * Loads the trend page's sheets in up to two passes. _loadFromDB() reads the local database and
 * publishes _sheets; when asked to, and once the stored expiry has run out, it hands over to
 * refreshFromAPI(), which saves the server's snapshots and calls _loadFromDB(false) to publish
 * again. That false ends the mutual recursion. Coroutines here hold their own copy of the _alive
 * pointer and stop after a co_await once it reads false.
 */
#include "asset/records/asset_trend_presenter_impl.h"

#include <QDate>
#include <QDateTime>

#include "account/account_manager.h"
#include "bean/asset_snapshot.h"
#include "core/database/db_error.h"
#include "core/eventbus/event_names.h"
#include "core/kv/expire_records.h"
#include "core/network/api/asset_line_api.h"
#include "database/asset_snapshot_dao.h"
#include "utils/app_helper.h"
#include "utils/clock.h"
#include "utils/logger.h"

namespace {

QDate assetTrendPresenterToday() { return QDateTime::fromSecsSinceEpoch(zelto::clock::nowSeconds()).date(); }

// The month is the local one, since fromSecsSinceEpoch() gives local time.
DateFilter assetTrendPresenterMonthOf(qint64 timeInSec) {
    const QDate date = QDateTime::fromSecsSinceEpoch(timeInSec).date();
    return DateFilter::create(date.year(), date.month());
}

DateFilter assetTrendPresenterMonthOf(const QDateTime& date) {
    return DateFilter::create(date.date().year(), date.date().month());
}

bool assetTrendPresenterOpenDebtLoan(const BalanceSheet& sheet) {
    for (const BalanceSheetItemWrapper& item : sheet.items) {
        // Header rows carry no snapshot, so they are passed over.
        if (!item.snap || !item.snap->asset) continue;
        const Asset& asset = *item.snap->asset;
        // A missing extra, a missing ftime and an ftime of 0 or less count alike as no finish
        // date.
        if (asset.type == Asset::kTypeDebtLoan && asset.status == Asset::kStatusFinished &&
            (!asset.extra || !asset.extra->ftime || *asset.extra->ftime <= 0))
            return true;
    }
    return false;
}

}  // namespace

AssetTrendPresenterImpl::AssetTrendPresenterImpl(IAssetTrendView* view, BalanceSheetPtr currentSheet)
    : _view(view),
      _dateFilter(DateFilter::newYearFilter(assetTrendPresenterToday().year())),
      _currentSheet(std::move(currentSheet)) {}

// Suspended coroutines share this flag, so they can read it after the object is gone without
// touching `this`.
AssetTrendPresenterImpl::~AssetTrendPresenterImpl() { *_alive = false; }

std::optional<BaseState::EventMap> AssetTrendPresenterImpl::initEventBus() {
    const std::shared_ptr<bool> alive = _alive;
    return EventMap{{QString(EventNames::assetTrendRefresh), handler([this, alive](const QVariant&) {
                         if (*alive) refreshFromDB(false);
                     })}};
}

qint64 AssetTrendPresenterImpl::refreshLifetimeMs() {
    return app_helper::isNetworkPeakPeriod() ? kRefreshLifetimePeakMs : kRefreshLifetimeMs;
}

std::pair<DateFilter, DateFilter> AssetTrendPresenterImpl::ensureDateRange() const {
    // A range from 2024-03-15 to 2024-05-02 gives the months 2024-03 and 2024-05.
    if (_dateFilter.isTimeRange())
        return {assetTrendPresenterMonthOf(*_dateFilter.start), assetTrendPresenterMonthOf(*_dateFilter.end)};
    const DateFilter first = assetTrendPresenterMonthOf(_dateFilter.getStartDayInSec());
    if (_dateFilter.isAll()) {
        const QDate today = assetTrendPresenterToday();
        return {first, DateFilter::create(today.year(), today.month())};
    }
    return {first, assetTrendPresenterMonthOf(_dateFilter.getEndDayInSec())};
}

void AssetTrendPresenterImpl::_setLoading(bool loading) {
    _loading = loading;
    if (_view) _view->onLoadingChanged(loading);
}

void AssetTrendPresenterImpl::_showRefreshing(bool refreshing) {
    if (_view) _view->showRefreshing(refreshing);
}

QCoro::Task<> AssetTrendPresenterImpl::refreshFromDB(bool withServer) {
    const std::shared_ptr<bool> alive = _alive;
    _setLoading(true);
    _showRefreshing(true);
    co_await _loadFromDB(withServer);
    if (!*alive) co_return;
    _setLoading(false);
    _showRefreshing(false);
}

QCoro::Task<> AssetTrendPresenterImpl::_loadFromDB(bool withServer) {
    const std::shared_ptr<bool> alive = _alive;
    // The range is fixed before the first suspension, so a filter set during the load counts only
    // from the next load on.
    const std::pair<DateFilter, DateFilter> range = ensureDateRange();
    const DateFilter& first = range.first;
    const DateFilter& last = range.second;
    QList<BalanceSheetPtr> sheets;
    try {
        sheets = co_await AssetTrendDataLoader::load(first, last);
    } catch (const DbError& error) {
        // After a read error `sheets` is still empty and the steps below go on with it, so at most
        // the current sheet is published.
        logger::loge(QStringLiteral("AssetTrendPresenterImpl: the sheets cannot be read: ") +
                     QString::fromUtf8(error.what()));
    }
    if (!*alive) co_return;
    const qint64 now = zelto::clock::nowSeconds();
    // For 2024-01 through 2024-03 the bounds are 2024-01-01 00:00:00 and 2024-03-31 23:59:59 local
    // time. Stepping back one second from the next month's start avoids working out month lengths.
    const qint64 rangeStart = QDate(int(first.year), int(first.month), 1).startOfDay().toSecsSinceEpoch();
    const qint64 rangeEnd =
        QDate(int(last.year), int(last.month), 1).addMonths(1).startOfDay().toSecsSinceEpoch() - 1;
    if (_currentSheet && now >= rangeStart && now <= rangeEnd) {
        // The link has to be set before the append: afterwards last() would be the current sheet
        // itself, and the shared pointer would form a cycle.
        if (!sheets.isEmpty()) _currentSheet->previous = sheets.last();
        sheets.append(_currentSheet);
    }
    if (!_debtLoanWithoutFinishDate) {
        for (const BalanceSheetPtr& sheet : sheets) {
            if (assetTrendPresenterOpenDebtLoan(*sheet)) {
                _debtLoanWithoutFinishDate = true;
                break;
            }
        }
    }
    _sheets.clear();
    _sheets.reserve(sheets.size());
    // The loader's order is oldest first with the current sheet at the end, so walking backwards
    // puts the newest month first.
    for (auto it = sheets.crbegin(); it != sheets.crend(); ++it) _sheets.append(*it);
    _showRefreshing(false);
    if (_view) _view->onSheetsChanged();
    // The local sheets are already on view here, so a slow server call does not hold them back.
    if (withServer && functions::isExpired(_refreshKey(), refreshLifetimeMs())) co_await refreshFromAPI();
}

QCoro::Task<> AssetTrendPresenterImpl::refreshFromAPI() {
    const std::shared_ptr<bool> alive = _alive;
    const AccountManager& account = AccountManager::instance();
    if (!account.isLogin()) co_return;
    _showRefreshing(true);
    // The id is kept across the call, so the rows are stored for the user they were requested for.
    const QString userId = account.getLoginUserId();
    const APIResult result = co_await AssetLineAPI().list(userId);
    if (!*alive) co_return;
    const auto* list = result.isSuccess() ? result.dataAs<QList<AssetSnapshot>>() : nullptr;
    if (!list) {
        _showRefreshing(false);
        co_return;
    }
    AssetSnapshotDao::List rows;
    rows.reserve(list->size());
    for (const AssetSnapshot& snap : *list) rows.append(std::make_shared<AssetSnapshot>(snap));
    try {
        // Only this user's rows are replaced, in one transaction.
        AssetSnapshotDao().saveUserList(userId, rows);
        // Reached only when the save did not throw; a failed save leaves the previous expiry
        // record in place.
        functions::recordExpire(_refreshKey());
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("AssetTrendPresenterImpl: the stored snapshots cannot be replaced: ") +
                     QString::fromUtf8(error.what()));
    }
    // This also runs after a failed save and then publishes what the database holds.
    co_await _loadFromDB(false);
    if (!*alive) co_return;
    _showRefreshing(false);
}
