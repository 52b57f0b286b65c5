#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <array>
#include <memory>
#include <span>
#include <vector>

class Asset;
class Bill;

// What one bill adds to an asset's monthly flows: its place in the bill
// order (time, pack id, id) and at most two amounts, each for one of the
// inflow or outflow sums of the asset's month-grouped bill list. A bill of
// the asset that adds nothing still has an entry: it still makes its
// month one of the asset's months.
struct AssetFlowEntry {
    // The sums, in the order their totals are added up: the inflows first.
    enum Field : qint8 {
        kNone = -1,
        kIncomeIn, kBaoxiaoIn, kRefundIn, kTransferIn, kCreditRepayIn, kDebtIn, kDebtReceiveIn, kInterestIn,
        kSpendOut, kBaoxiaoOut, kTransferOut, kTransferFeeOut, kCreditRepayOut, kLoanOut, kDebtRepayOut,
        kInterestOut,
        kFieldCount
    };
    static constexpr int kInflowCount = kSpendOut;

    qint64 time = 0;
    qint64 packId = -1;
    qint64 id = -1;
    std::array<double, 2> value{0, 0};
    std::array<Field, 2> field{kNone, kNone};

    // Newest first: time, then pack id, then id, each descending.
    static bool newerFirst(const AssetFlowEntry& a, const AssetFlowEntry& b);
};

// Reads the bills of assets for their month-end values: only the columns
// the flows need, straight from the bill table, each row turned at once
// into the entry of each asset it touches. An asset's entries come newest
// first, as the bill lists order them.
//
// The amounts are those the asset's month-grouped bill list adds up for the
// same bills. A row whose columns are not of the kinds the bill table
// writes (or whose extra data cannot be decoded here) is read in full as
// the bill lists read it, and left out where they leave it out.
class AssetFlowReader {
public:
    // The columns read, as a SELECT list.
    static const char* columns();

    // The user's bills on, from or to the asset that are not deleted.
    static std::vector<AssetFlowEntry> listByAsset(const QString& userId, const Asset& asset);
    // The same for several assets in one pass over the user's bills: the
    // entries of assets[i] at [i]; a bill touching two of them is in both.
    static std::vector<std::vector<AssetFlowEntry>> listByAssets(const QString& userId, const QList<Asset>& assets);
    // The entries of bills already loaded, newest first; null items are
    // left out.
    static std::vector<AssetFlowEntry> fromBills(const QList<std::shared_ptr<Bill>>& bills, const Asset& asset);
};
