#pragma once

#include <QList>
#include <QString>
#include <span>

#include <qcoro/qcorotask.h>

#include "asset/records/balance_sheet.h"
#include "bean/asset.h"
#include "bean/filter/date_filter.h"
#include "currency/currency_price_map.h"
#include "database/bill_dao.h"

struct AssetFlowEntry;

// The month-end values of one asset, month by month: each month's net flow
// of the asset's bills, the initial balance in the creation month, and the
// stored balances the user set, each of which replaces its month's value
// and becomes the base of the months after it. Holds no state.
class AssetLinePresenterImpl {
public:
    using SnapList = QList<AssetSnapshotPtr>;

    // The snapshots of the months from `firstMonth` through `lastMonth`
    // (month filters), oldest first, from the logged-in user's bills of the
    // asset and the asset's stored snapshots up to now.
    QCoro::Task<SnapList> getSnapListOfAsset(CurrencyPriceMap prices, Asset asset, DateFilter firstMonth,
                                             DateFilter lastMonth);
    // The same for several assets, the bills read in one pass: the line of
    // assets[i] at [i].
    QList<SnapList> getSnapListsOfAssets(const CurrencyPriceMap& prices, const QList<Asset>& assets,
                                         const DateFilter& firstMonth, const DateFilter& lastMonth) const;

    // The computation itself, on bills already loaded (null items are left
    // out); a stored snapshot that is listed is that object itself, with its
    // diff and valueInBase set.
    SnapList _convertSnapshots(const CurrencyPriceMap& prices, const Asset& asset, const SnapList& stored,
                               BillDao::List bills, const DateFilter& firstMonth, const DateFilter& lastMonth) const;
    // The computation on the bills' flow entries, newest first.
    SnapList _convertFlows(const CurrencyPriceMap& prices, const Asset& asset, const SnapList& stored,
                           std::span<const AssetFlowEntry> flows, const DateFilter& firstMonth,
                           const DateFilter& lastMonth) const;

    // "2024_3" for March 2024.
    static QString _getMapKey(int year, int month);
    // The key of the local month that holds the time.
    static QString _getMapKeyOfTime(qint64 timeInSec);
};
