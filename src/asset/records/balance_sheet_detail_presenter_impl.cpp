/*
 * Keeps one month's sheet up to date: a refresh event starts a load of the month's whole year,
 * from which the matching sheet replaces _sheet. The change callback runs twice per completed
 * load, once when _loadingAssetId is set and once after it is cleared.
 */
#include "asset/records/balance_sheet_detail_presenter_impl.h"

#include <QDateTime>
#include <QVariant>

#include "core/database/db_error.h"
#include "core/eventbus/event_names.h"
#include "utils/logger.h"

BalanceSheetDetailPresenterImpl::BalanceSheetDetailPresenterImpl(DateFilter month, BalanceSheetPtr sheet,
                                                                 std::function<void()> onChanged)
    : _dateFilter(std::move(month)), _sheet(std::move(sheet)), _onChanged(std::move(onChanged)) {}

// A load still suspended holds its own pointer to this flag and stops when it reads false.
BalanceSheetDetailPresenterImpl::~BalanceSheetDetailPresenterImpl() { *_alive = false; }

std::optional<BaseState::EventMap> BalanceSheetDetailPresenterImpl::initEventBus() {
    const std::shared_ptr<bool> alive = _alive;
    return EventMap{{QString(EventNames::assetTrendRefresh), handler([this, alive](const QVariant& argument) {
                         // An argument that cannot be converted to a number gives asset id 0.
                         if (*alive) _loadBalanceSheetFromDB(argument.toLongLong());
                     })}};
}

void BalanceSheetDetailPresenterImpl::_changed() {
    if (_onChanged) _onChanged();
}

QCoro::Task<> BalanceSheetDetailPresenterImpl::_loadBalanceSheetFromDB(qint64 assetId) {
    const std::shared_ptr<bool> alive = _alive;
    _loadingAssetId = assetId;
    _changed();
    const qint64 year = _dateFilter.year;
    QList<BalanceSheetPtr> sheets;
    try {
        sheets = co_await AssetTrendDataLoader::load(DateFilter::create(year, 1), DateFilter::create(year, 12));
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("BalanceSheetDetailPresenterImpl: the year cannot be read: ") +
                     QString::fromUtf8(error.what()));
    }
    // Reached after a read error too; the list is then empty, the old sheet stays, and the loading
    // id is still cleared below.
    if (!*alive) co_return;
    for (const BalanceSheetPtr& sheet : sheets) {
        const QDate day = QDateTime::fromSecsSinceEpoch(sheet->timeInSec).date();
        if (day.year() == _dateFilter.year && day.month() == _dateFilter.month) {
            _sheet = sheet;
            break;
        }
    }
    _loadingAssetId.reset();
    _changed();
}
