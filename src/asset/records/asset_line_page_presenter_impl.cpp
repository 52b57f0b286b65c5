/*
 * Holds one asset's month-end balances for a window of years, lets the user correct them, and
 * sends corrections or resets to the server. load() builds the months, oldest first. editMonth()
 * puts a new value beside the old one and carries it into the following computed months, until
 * save() makes it final or cancel() drops it. The server work runs in free coroutines with their
 * own copies of the data. After a wait, the methods check _alive before touching the presenter,
 * since the page may have closed.
 */
#include "asset/records/asset_line_page_presenter_impl.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

#include "asset/records/asset_line_presenter_impl.h"
#include "bean/asset_snapshot.h"
#include "bean/filter/date_filter.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_error.h"
#include "core/eventbus/event_bus.h"
#include "core/functions/confirmed_work.h"
#include "core/kv/kv.h"
#include "core/network/api/asset_line_api.h"
#include "currency/currency_convertor.h"
#include "currency/currency_price_map.h"
#include "database/asset_snapshot_dao.h"
#include "utils/clock.h"
#include "utils/decimal.h"
#include "utils/logger.h"
#include "utils/login_session.h"

namespace {

QDate assetLinePageToday() { return QDateTime::fromSecsSinceEpoch(zelto::clock::nowSeconds()).date(); }

int assetLinePageMonthIndexOfTime(qint64 timeInSec) {
    const QDate date = QDateTime::fromSecsSinceEpoch(timeInSec).date();
    // Numbers months without a gap at new year: December 2024 is 24299, January 2025 is 24300.
    return date.year() * 12 + date.month() - 1;
}

bool assetLinePageSame(double a, double b) { return Decimal::sub(a, b) == 0.0; }

// The data half of a save: the server, the stored months, the trend pages
// told. It runs to its end when the page is closed meanwhile, so the page
// reopens on what the server holds.
QCoro::Task<APIResult> assetLinePageSaveWork(QString userId, QList<AssetSnapshot> edited, qint64 assetId) {
    // The server comes first: if it refuses, the table is untouched and no page is told.
    const APIResult result = co_await AssetLineAPI().submit(userId, edited);
    if (!result.isSuccess()) co_return result;
    AssetSnapshotDao::List rows;
    // The rows stored are those the server returned, not those sent.
    if (const auto* saved = result.dataAs<QList<AssetSnapshot>>()) {
        rows.reserve(saved->size());
        for (const AssetSnapshot& snap : *saved) rows.append(std::make_shared<AssetSnapshot>(snap));
    }
    try {
        AssetSnapshotDao().saveAll(rows);
    } catch (const DbError& error) {
        // The server already holds the values, so a failed table write is only logged and the save
        // still counts as successful.
        logger::loge(QStringLiteral("AssetLinePagePresenterImpl: the saved months cannot be stored: ") +
                     QString::fromUtf8(error.what()));
    }
    eventBus().sendEventWithData(QVariant::fromValue(assetId));
    co_return result;
}

// The data half of a reset: the server, the stored corrections removed, the
// trend pages told.
QCoro::Task<APIResult> assetLinePageResetWork(QString userId, QStringList ids, qint64 assetId) {
    const APIResult result = co_await AssetLineAPI().reset(userId, ids);
    if (!result.isSuccess()) co_return result;
    try {
        AssetSnapshotDao dao;
        // Reached only after the server agreed; as with a save, a table error does not change the
        // result.
        for (const QString& id : ids) dao.deleteById(SqlValue(id));
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("AssetLinePagePresenterImpl: the reset months cannot be removed: ") +
                     QString::fromUtf8(error.what()));
    }
    eventBus().sendEventWithData(QVariant::fromValue(assetId));
    co_return result;
}

}  // namespace

AssetLinePagePresenterImpl::AssetLinePagePresenterImpl(Asset asset, IAssetLineView* view)
    : _asset(std::move(asset)), _view(view) {
    const int year = assetLinePageToday().year();
    // Five years including this one: in 2025 the window is 2021 to 2025.
    _yearWindow = {year - 4, year};
    _tapHint = KV::getUserBool(QString::fromLatin1(kTapHintKey), true);
}

// Waiting coroutines hold their own pointer to this flag and can read it after the presenter is
// gone.
AssetLinePagePresenterImpl::~AssetLinePagePresenterImpl() { *_alive = false; }

void AssetLinePagePresenterImpl::_changedView() {
    if (_view) _view->onAssetLineChanged();
}

AssetLinePagePresenterImpl::SnapList AssetLinePagePresenterImpl::rows() const {
    if (!_newestFirst) return _months;
    // Only the pointers are reversed: the rows are the same objects as in _months, which editMonth
    // relies on to find them.
    SnapList out;
    out.reserve(_months.size());
    for (auto it = _months.crbegin(); it != _months.crend(); ++it) out.append(*it);
    return out;
}

void AssetLinePagePresenterImpl::setNewestFirst(bool newestFirst) {
    if (_newestFirst == newestFirst) return;
    _newestFirst = newestFirst;
    _changedView();
}

void AssetLinePagePresenterImpl::onDiffTapped() {
    if (!_tapHint) return;
    _tapHint = false;
    KV::saveUserBool(QString::fromLatin1(kTapHintKey), false);
    _changedView();
}

QCoro::Task<> AssetLinePagePresenterImpl::setYearWindow(int firstYear, int lastYear) {
    // A load replaces the months and would lose the edits, so the window stays fixed while
    // adjusting.
    if (_adjusting || firstYear > lastYear) co_return;
    _yearWindow = {firstYear, lastYear};
    co_await load();
}

QCoro::Task<> AssetLinePagePresenterImpl::load() {
    const std::shared_ptr<bool> alive = _alive;
    // The latest load wins: if a second one starts while the first waits, the first finds 1
    // against 2 and leaves without touching the months.
    const int generation = ++_generation;
    const QDate today = assetLinePageToday();
    // Copied before the first wait, because setYearWindow may change the window meanwhile.
    const int firstYear = _yearWindow.first;
    const int lastYear = _yearWindow.second;
    // The window ending this year ends with last month and the real-time row.
    const bool realtimeDue = lastYear == today.year();
    // On 15 March 2025 this is 1 February 2025; in January it falls in December of the year
    // before. A window ending in 2023 ends with December 2023.
    const QDate lastDay = realtimeDue ? QDate(today.year(), today.month(), 1).addMonths(-1) : QDate(lastYear, 12, 1);
    const DateFilter last = DateFilter::create(lastDay.year(), lastDay.month());
    CurrencyPriceMap prices;
    const QString base = UserApiConfigs::getBaseCurrency();
    // An asset in the base currency needs no prices, and the map stays empty.
    if (_asset.currency && !_asset.currency->isEmpty() && *_asset.currency != base) {
        const QList<Asset> only{_asset};
        prices = co_await CurrencyConvertor::loadCurrencyMap(only);
    }
    if (!*alive) co_return;
    SnapList months;
    try {
        AssetLinePresenterImpl line;
        const DateFilter first = DateFilter::create(firstYear, 1);
        months = co_await line.getSnapListOfAsset(prices, _asset, first, last);
    } catch (const DbError& error) {
        // The load goes on with no months, so the page still leaves its loading state.
        logger::loge(QStringLiteral("AssetLinePagePresenterImpl: the months cannot be read: ") +
                     QString::fromUtf8(error.what()));
    }
    if (!*alive || generation != _generation) co_return;
    // A debt or loan finished before the last month has no current balance.
    const bool finishedEarly = _asset.isDebtLoan() && _asset.isFinished() && _asset.extra && _asset.extra->ftime &&
                               *_asset.extra->ftime > 0 &&
                               assetLinePageMonthIndexOfTime(*_asset.extra->ftime) <
                                   lastDay.year() * 12 + lastDay.month() - 1;
    // For a last month of February 2025, a debt finished in January (24300 against 24301) gets no
    // real-time row, one finished in February does.
    if (realtimeDue && !finishedEarly)
        months.append(std::make_shared<AssetSnapshot>(AssetSnapshot::newRealtimeSnap(_asset)));
    _months = std::move(months);
    // The keys are addresses of the old months; a new month could reuse one and take over the
    // wrong flag.
    _ownAuto.clear();
    _changed = false;
    _loaded = true;
    _changedView();
}

void AssetLinePagePresenterImpl::startAdjust() {
    if (_adjusting) return;
    _adjusting = true;
    _changedView();
}

void AssetLinePagePresenterImpl::_remember(const AssetSnapshotPtr& month) {
    // Only the first edit is noted. By the second, isAutoValue is already false and the original
    // flag would be lost.
    if (!_ownAuto.contains(month.get())) _ownAuto.insert(month.get(), month->isAutoValue);
}

bool AssetLinePagePresenterImpl::editMonth(const AssetSnapshotPtr& month, double value) {
    if (!_adjusting || !month || month->isRealtimeValue) return false;
    // Found by pointer, so the month has to come from rows() and not be a copy.
    const qsizetype index = _months.indexOf(month);
    if (index < 0) return false;
    const double current = month->adjustValue ? *month->adjustValue : month->value;
    // Entering the number already shown is no edit; otherwise a computed month would become a
    // correction to submit.
    if (assetLinePageSame(current, value)) return false;
    _remember(month);
    month->adjustValue = value;
    // This marks the month for pendingSubmit and stops later walks at it, so the old flag has to
    // be remembered first.
    month->isAutoValue = false;
    _changed = true;
    _forwardWalk(index + 1);
    _changedView();
    return true;
}

void AssetLinePagePresenterImpl::_forwardWalk(qsizetype from) {
    // Starts at 1 at the earliest, as each month needs the one before it.
    for (qsizetype i = std::max<qsizetype>(from, 1); i < _months.size(); ++i) {
        const AssetSnapshotPtr& month = _months[i];
        if (month->isRealtimeValue) continue;
        // A stored or edited month is the base of the months after it.
        if (!month->isAutoValue) break;
        const AssetSnapshotPtr& previous = _months[i - 1];
        if (!previous->adjustValue) break;
        // With March set to 500, and changes of -20 in April and 50 in May, they become 480 and
        // 530. Both stay marked as computed, so only March is submitted.
        month->adjustValue = Decimal::add(*previous->adjustValue, month->diff);
    }
}

void AssetLinePagePresenterImpl::cancel() {
    if (!_adjusting) return;
    for (const AssetSnapshotPtr& month : _months) {
        if (!month->adjustValue) continue;
        month->adjustValue.reset();
        // Months reached only by the walk were never remembered and keep the flag they have.
        month->isAutoValue = _ownAuto.value(month.get(), month->isAutoValue);
    }
    _ownAuto.clear();
    _adjusting = false;
    _changed = false;
    _changedView();
}

QList<AssetSnapshot> AssetLinePagePresenterImpl::pendingSubmit() const {
    QList<AssetSnapshot> out;
    for (const AssetSnapshotPtr& month : _months) {
        // Months that only follow from an edit are left out, since they can be computed again from
        // it.
        if (!month->adjustValue || month->isAutoValue || month->isRealtimeValue) continue;
        out.append(AssetSnapshot(month->assetId, month->dataId, false, month->time, month->userId, *month->adjustValue));
    }
    return out;
}

QStringList AssetLinePagePresenterImpl::pendingResetIds() const {
    QStringList out;
    for (const AssetSnapshotPtr& month : _months)
        if (!month->isAutoValue && !month->isRealtimeValue) out.append(month->dataId);
    return out;
}

QCoro::Task<bool> AssetLinePagePresenterImpl::save() {
    if (_saving || _resetting) co_return false;
    // Collected before the flag is set, so a save with nothing to send changes nothing on screen.
    const QList<AssetSnapshot> edited = pendingSubmit();
    if (edited.isEmpty()) co_return false;
    const std::shared_ptr<bool> alive = _alive;
    _saving = true;
    _changedView();
    const QString userId = LoginSession::current().loginUserId();
    const APIResult result = co_await ConfirmedWork::start(assetLinePageSaveWork(userId, edited, _asset.assetId));
    // The presenter is gone, so only the local result may be used.
    if (!*alive) co_return result.isSuccess();
    _saving = false;
    if (!result.isSuccess()) {
        // The page leaves adjusting mode all the same; the edited values
        // stay on screen (and pending) until the month list is recomputed.
        _adjusting = false;
        _changed = false;
        _lastError = result.em.value_or(QString());
        _changedView();
        co_return false;
    }
    // The values shown are now the months' own: the edited ones stored, the
    // ones after them computed from those.
    for (const AssetSnapshotPtr& month : _months) {
        if (!month->adjustValue) continue;
        // The flag is left alone: a corrected month stays a correction that reset() can remove,
        // and a computed one stays computed.
        month->value = *month->adjustValue;
        month->adjustValue.reset();
    }
    // The edits are final now, so a later cancel must not bring back the flags from before them.
    _ownAuto.clear();
    _changed = false;
    _adjusting = false;
    _lastError.clear();
    _changedView();
    co_return true;
}

QCoro::Task<bool> AssetLinePagePresenterImpl::reset() {
    if (_saving || _resetting) co_return false;
    const QStringList ids = pendingResetIds();
    if (ids.isEmpty()) co_return false;
    const std::shared_ptr<bool> alive = _alive;
    _resetting = true;
    _changedView();
    const QString userId = LoginSession::current().loginUserId();
    const APIResult result = co_await ConfirmedWork::start(assetLinePageResetWork(userId, ids, _asset.assetId));
    if (!*alive) co_return result.isSuccess();
    _resetting = false;
    if (!result.isSuccess()) {
        // The page leaves adjusting mode; the table and the months stay.
        _adjusting = false;
        _changed = false;
        _lastError = result.em.value_or(QString());
        _changedView();
        co_return false;
    }
    _adjusting = false;
    _changed = false;
    _lastError.clear();
    // Without the corrections the months have to be computed anew, while save() already has its
    // values. Nothing of the presenter is used after this wait, as the page may close during it.
    co_await load();
    co_return true;
}
