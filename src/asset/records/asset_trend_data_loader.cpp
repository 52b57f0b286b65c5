/*
 * Builds one balance sheet per finished month of a range, oldest first, from the month-end lines
 * of the user's assets. The lines are computed first and indexed by month key, so each sheet needs
 * only one lookup per asset. They begin one month before the range, which gives the first sheet a
 * predecessor, and each later sheet links to the one built before it.
 */
#include "asset/records/asset_trend_data_loader.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

#include "utils/login_session.h"
#include "asset/records/asset_line_presenter_impl.h"
#include "currency/currency_convertor.h"
#include "database/asset_dao.h"
#include "utils/clock.h"

namespace {

// Date arithmetic handles the turn of the year: the month before January 2024 is December 2023.
DateFilter assetTrendMonthBefore(const DateFilter& month) {
    const QDate before = QDate(int(month.year), int(month.month), 1).addMonths(-1);
    return DateFilter::create(before.year(), before.month());
}

// The assets' snapshots of one month, in asset order.
QList<AssetSnapshotPtr> assetTrendSnapsOf(const QList<QHash<QString, AssetSnapshotPtr>>& byAsset, const QString& key) {
    // An asset without a snapshot for the key adds nothing, so the list can be shorter than the
    // asset list or empty.
    QList<AssetSnapshotPtr> snaps;
    for (const auto& months : byAsset)
        if (const AssetSnapshotPtr snap = months.value(key)) snaps.append(snap);
    return snaps;
}

// Snapshots without an asset, or whose asset does not count in the sheet, are left out; regrouping
// waits until the last one has been added.
BalanceSheetPtr assetTrendSheetOf(qint64 time, const QList<AssetSnapshotPtr>& snaps) {
    auto sheet = std::make_shared<BalanceSheet>(time);
    for (const AssetSnapshotPtr& snap : snaps)
        if (snap->asset && BalanceSheet::shouldAddInSheet(*snap->asset)) sheet->addOrUpdate(snap);
    sheet->reGroup();
    return sheet;
}

}  // namespace

QCoro::Task<QList<BalanceSheetPtr>> AssetTrendDataLoader::load(DateFilter firstMonth, DateFilter lastMonth) {
    // 1. Finished months only: the current month is the real-time sheet.
    const qint64 now = zelto::clock::nowSeconds();
    const qint64 lastSecond =
        QDate(int(lastMonth.year), int(lastMonth.month), 1).addMonths(1).startOfDay().toSecsSinceEpoch() - 1;
    // A last month that has not ended is pulled back to the month before today's. In mid-May 2024,
    // both May and December 2024 become April 2024.
    if (now < lastSecond) {
        const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
        lastMonth = assetTrendMonthBefore(DateFilter::create(today.year(), today.month()));
    }

    // 2. and 3. The counted assets of any status, debts and loans included,
    // and their prices.
    const QString userId = LoginSession::current().loginUserId();
    QList<Asset> assets;
    for (const auto& asset : AssetDao().listAllAssets(userId, -1, 1, std::nullopt, true))
        if (asset) assets.append(*asset);
    const CurrencyPriceMap prices = co_await CurrencyConvertor::loadCurrencyMap(assets);

    // 4. and 5. Each asset's line from the month before the range, by month
    // key, the bills of all of them read in one pass.
    const DateFilter linkMonth = assetTrendMonthBefore(firstMonth);
    // One entry per asset, in the order of the asset list, which the snapshots of every sheet then
    // follow.
    QList<QHash<QString, AssetSnapshotPtr>> byAsset;
    byAsset.reserve(assets.size());
    const QList<QList<AssetSnapshotPtr>> lines =
        AssetLinePresenterImpl().getSnapListsOfAssets(prices, assets, linkMonth, lastMonth);
    for (const QList<AssetSnapshotPtr>& line : lines) {
        QHash<QString, AssetSnapshotPtr> months;
        months.reserve(line.size());
        // Keyed by the local month of the snapshot's own time, in the same year_month form the
        // lookups below build from the calendar month.
        for (const AssetSnapshotPtr& snap : line) months.insert(AssetLinePresenterImpl::_getMapKeyOfTime(snap->time), snap);
        byAsset.append(std::move(months));
    }

    // 6. The sheets by lookups, month by month.
    QList<BalanceSheetPtr> sheets;
    BalanceSheetPtr built;
    QDate month(int(firstMonth.year), int(firstMonth.month), 1);
    const QDate end(int(lastMonth.year), int(lastMonth.month), 1);
    // If the last month was pulled back to before the first one, the loop never runs and the
    // result is empty.
    for (bool isFirst = true; month <= end; month = month.addMonths(1), isFirst = false) {
        // The sheet of the linking month serves only as the predecessor of the first listed sheet;
        // it is not returned, and it is built even when no asset has a snapshot there.
        if (isFirst) {
            built = assetTrendSheetOf(
                AssetSnapshot::getDataTimeInSec(linkMonth),
                assetTrendSnapsOf(byAsset, AssetLinePresenterImpl::_getMapKey(int(linkMonth.year), int(linkMonth.month))));
        }
        const QList<AssetSnapshotPtr> snaps =
            assetTrendSnapsOf(byAsset, AssetLinePresenterImpl::_getMapKey(month.year(), month.month()));
        // A month without snapshots gets no sheet and leaves the link in place, so the next
        // sheet's previous can be more than one month back.
        if (snaps.isEmpty()) continue;
        BalanceSheetPtr sheet = assetTrendSheetOf(AssetSnapshot::getDataTimeInSec(month.year(), month.month()), snaps);
        sheet->previous = built;
        sheets.append(sheet);
        built = sheet;
    }
    // Oldest first, whereas AssetTrendChartData::points takes its sheets newest first, so the list
    // must be reversed before it goes there.
    co_return sheets;
}
