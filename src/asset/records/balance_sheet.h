#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <utility>
#include <vector>

#include "bean/asset.h"
#include "bean/asset_snapshot.h"
#include "bean/filter/date_filter.h"

class AssetStat;

using AssetSnapshotPtr = std::shared_ptr<AssetSnapshot>;

// One display row of a balance sheet: a group header (type 1 or 2, subType
// 10), a sub-group header (type 1 or 2, subType 11 to 22) or an asset row
// (type 0, subType 10, with its snapshot).
class BalanceSheetItemWrapper {
public:
    int type = 0;
    int subType = 10;
    AssetSnapshotPtr snap;
    // The asset row that closes its run.
    bool isLast = false;

    BalanceSheetItemWrapper() = default;
    BalanceSheetItemWrapper(int type, int subType, AssetSnapshotPtr snap = nullptr, bool isLast = false)
        : type(type), subType(subType), snap(std::move(snap)), isLast(isLast) {}

    bool isGroupHeader() const { return type > 0 && subType <= 10; }
    bool isSubGroupHeader() const { return type > 0 && subType > 10; }
    bool isAssetRow() const { return type <= 0; }

    // Group headers by their type, sub-group headers by their sub-type; an
    // asset row equals only itself (the same row object).
    bool operator==(const BalanceSheetItemWrapper& other) const;
    // The type of a group header, the sub-type of a sub-group header, the
    // snapshot's asset id of an asset row.
    size_t hash() const;
    QString toString() const;

    // The catalog name of a sub-type; empty for any other number (10 too).
    static QString getSubTypeName(int subType);
    // The catalog title of a group: "Assets", "Liabilities", else "Others".
    static QString getGroupName(int type);
};

inline size_t qHash(const BalanceSheetItemWrapper& item, size_t seed = 0) { return item.hash() ^ seed; }

// One level of the debt ratio.
class DebtRatio {
public:
    QString label;
    quint32 color = 0;  // ARGB
    QString title;
    QString hint;

    static DebtRatio levelLow();
    static DebtRatio levelNormal();
    static DebtRatio levelAlert();
    static DebtRatio levelSerious();
    static DebtRatio levelDanger();
    // Below 0.3 low, below 0.5 normal, below 0.7 alert, below 1.0 serious,
    // else (and for not-a-number) danger.
    static DebtRatio getLevel(double ratio);
    // The five levels, low first.
    static QList<DebtRatio> getLevels();

    bool operator==(const DebtRatio& other) const = default;
};

// The counted assets at one month's end: snapshots filed under
// balance-sheet sub-types, the totals of both sides, the display rows, and
// the link to the month before.
//
//   11 cash and equivalents (group 1)   21 current liabilities (group 2)
//   12 accounts receivable  (group 1)   22 long-term liabilities (group 2)
//   13 reimbursements, 14 fixed assets (group 1; nothing is filed there)
//   10 anything else: kept, never shown or summed
class BalanceSheet {
public:
    static constexpr int kSubTypeOther = 10;
    static constexpr int kSubTypeCash = 11;
    static constexpr int kSubTypeReceivable = 12;
    static constexpr int kSubTypeBaoxiao = 13;
    static constexpr int kSubTypeFixed = 14;
    static constexpr int kSubTypeLiabilityShort = 21;
    static constexpr int kSubTypeLiabilityLong = 22;

    qint64 timeInSec = 0;
    double totalAsset = 0;
    // Summed from display values: a debt or an owing card makes it negative.
    double totalLiability = 0;
    // Sub-type to its snapshots, both in filing order.
    std::vector<std::pair<int, QList<AssetSnapshotPtr>>> snapMap;
    QList<BalanceSheetItemWrapper> items;
    int assetCount = 0;
    int liabilityCount = 0;
    std::shared_ptr<BalanceSheet> previous;

    explicit BalanceSheet(qint64 timeInSec) : timeInSec(timeInSec) {}

    // Whether the asset is counted in totals.
    static bool shouldAddInSheet(const Asset& asset);
    static bool isAssetCash(const AssetSnapshot& snap);
    static bool isAssetReceivable(const AssetSnapshot& snap);
    static bool isLiabilityCredit(const AssetSnapshot& snap);
    static bool isLiabilityDebt(const AssetSnapshot& snap);
    // The sub-type the snapshot is filed under, from its stored value.
    static int getSnapSubType(const AssetSnapshot& snap);

    // Files the snapshot (or, when this very object is filed already, takes
    // its value); false, and nothing filed, for a value of 0.
    bool addOrUpdate(const AssetSnapshotPtr& snap);
    // The filed snapshots of a sub-type; null when none was filed there.
    const QList<AssetSnapshotPtr>* snapsOf(int subType) const;
    // Builds the rows, totals and counts from the filed snapshots.
    void reGroup();

    // Net assets: totalAsset - |totalLiability|.
    double getTotalBalance() const;
    // |totalLiability| / totalAsset; without assets 1.0 when there are
    // liabilities, else 0.0.
    double getDebtRatio() const;
    // The share of assets in assets plus liabilities (0 without assets).
    double getPercent() const;
    // The change of the net assets since the previous sheet and that change
    // as a fraction of |previous net assets| (0 when those are 0).
    std::pair<double, double> getDiffValue() const;
    bool isSet() const { return !items.isEmpty(); }
    QString toString() const;

    // The sheet of the overview's counted assets as they are now, dated at
    // the end of the filter's month; no previous sheet.
    static std::shared_ptr<BalanceSheet> newSheetFromAssetStat(const AssetStat& stat, const DateFilter& monthFilter);

private:
    QList<AssetSnapshotPtr>& _listOf(int subType);
};
