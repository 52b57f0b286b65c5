#include "asset/records/asset_line_presenter_impl.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <array>
#include <vector>

#include "utils/login_session.h"
#include "asset/records/asset_flow_reader.h"
#include "core/config/user_api_configs.h"
#include "currency/currency_convertor.h"
#include "database/asset_snapshot_dao.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"

namespace {

// Months counted from year 0, so that stepping is plain integer arithmetic
// on the local calendar.
int assetLineMonthIndex(int year, int month) { return year * 12 + (month - 1); }

QDate assetLineLocalDate(qint64 timeInSec) { return QDateTime::fromSecsSinceEpoch(timeInSec).date(); }

int assetLineMonthIndexOfTime(qint64 timeInSec) {
    const QDate date = assetLineLocalDate(timeInSec);
    return assetLineMonthIndex(date.year(), date.month());
}

// The last second of the month: one before the next month's first.
qint64 assetLineEndOfMonth(int year, int month) {
    return QDate(year, month, 1).addMonths(1).startOfDay().toSecsSinceEpoch() - 1;
}

// The net flow of each month that holds bills, oldest first.
struct AssetLineMonthFlow {
    int month = 0;  // assetLineMonthIndex
    double flow = 0;
};
struct AssetLineFlows {
    std::vector<AssetLineMonthFlow> months;
    // The time of the newest bill of the oldest month; none without bills.
    std::optional<qint64> earliestMonthTime;
};

// The bills grouped by local month as the month-grouped bill list groups
// them (runs of bills, newest first, in the month of the run's first bill):
// each sum added up bill by bill in that order, the month's flow its
// inflows less its outflows. One date conversion per month, none per bill.
AssetLineFlows assetLineFlowsOf(std::span<const AssetFlowEntry> newestFirst) {
    AssetLineFlows out;
    std::array<double, AssetFlowEntry::kFieldCount> sums{};
    date_utils::LocalRange range;
    qint64 runTime = 0;
    bool open = false;
    const auto close = [&] {
        if (!open) return;
        const double inflow = Decimal::addM({sums[0], sums[1], sums[2], sums[3], sums[4], sums[5], sums[6], sums[7]});
        const double outflow =
            Decimal::addM({sums[8], sums[9], sums[10], sums[11], sums[12], sums[13], sums[14], sums[15]});
        out.months.push_back({assetLineMonthIndexOfTime(runTime), Decimal::sub(inflow, outflow)});
        out.earliestMonthTime = runTime;
    };
    static_assert(AssetFlowEntry::kFieldCount == 16 && AssetFlowEntry::kInflowCount == 8);
    for (const AssetFlowEntry& e : newestFirst) {
        if (!open || !range.contains(e.time)) {
            close();
            open = true;
            runTime = e.time;
            range = date_utils::localMonthOf(e.time);
            sums.fill(0);
        }
        for (size_t k = 0; k < e.field.size(); ++k) {
            if (e.field[k] == AssetFlowEntry::kNone) continue;
            double& sum = sums[size_t(e.field[k])];
            sum = Decimal::add(sum, e.value[k]);
        }
    }
    close();
    std::reverse(out.months.begin(), out.months.end());
    return out;
}

}  // namespace

QString AssetLinePresenterImpl::_getMapKey(int year, int month) {
    return QString::number(year) + QLatin1Char('_') + QString::number(month);
}

QString AssetLinePresenterImpl::_getMapKeyOfTime(qint64 timeInSec) {
    const QDate date = assetLineLocalDate(timeInSec);
    return _getMapKey(date.year(), date.month());
}

QCoro::Task<AssetLinePresenterImpl::SnapList> AssetLinePresenterImpl::getSnapListOfAsset(CurrencyPriceMap prices,
                                                                                        Asset asset,
                                                                                        DateFilter firstMonth,
                                                                                        DateFilter lastMonth) {
    const QString userId = LoginSession::current().loginUserId();
    const std::vector<AssetFlowEntry> flows = AssetFlowReader::listByAsset(userId, asset);
    const SnapList stored = AssetSnapshotDao().loadByAsset(userId, asset, zelto::clock::nowSeconds());
    co_return _convertFlows(prices, asset, stored, flows, firstMonth, lastMonth);
}

QList<AssetLinePresenterImpl::SnapList> AssetLinePresenterImpl::getSnapListsOfAssets(const CurrencyPriceMap& prices,
                                                                                     const QList<Asset>& assets,
                                                                                     const DateFilter& firstMonth,
                                                                                     const DateFilter& lastMonth) const {
    const QString userId = LoginSession::current().loginUserId();
    const qint64 now = zelto::clock::nowSeconds();
    std::vector<std::vector<AssetFlowEntry>> flows = AssetFlowReader::listByAssets(userId, assets);
    QList<SnapList> lines;
    lines.reserve(assets.size());
    for (qsizetype i = 0; i < assets.size(); ++i) {
        const SnapList stored = AssetSnapshotDao().loadByAsset(userId, assets[i], now);
        lines.append(_convertFlows(prices, assets[i], stored, flows[size_t(i)], firstMonth, lastMonth));
        // Each asset's entries go as soon as its line is made.
        std::vector<AssetFlowEntry>().swap(flows[size_t(i)]);
    }
    return lines;
}

AssetLinePresenterImpl::SnapList AssetLinePresenterImpl::_convertSnapshots(const CurrencyPriceMap& prices,
                                                                           const Asset& asset, const SnapList& stored,
                                                                           BillDao::List bills,
                                                                           const DateFilter& firstMonth,
                                                                           const DateFilter& lastMonth) const {
    const std::vector<AssetFlowEntry> flows = AssetFlowReader::fromBills(bills, asset);
    return _convertFlows(prices, asset, stored, flows, firstMonth, lastMonth);
}

AssetLinePresenterImpl::SnapList AssetLinePresenterImpl::_convertFlows(const CurrencyPriceMap& prices,
                                                                       const Asset& asset, const SnapList& stored,
                                                                       std::span<const AssetFlowEntry> flows,
                                                                       const DateFilter& firstMonth,
                                                                       const DateFilter& lastMonth) const {
    // 1. The stored balances by month; the later one of a month wins.
    QHash<int, AssetSnapshotPtr> storedMap;
    for (const AssetSnapshotPtr& snap : stored)
        if (snap) storedMap.insert(assetLineMonthIndexOfTime(snap->time), snap);

    // 2. The initial balance.
    const double initMoney = asset.extra && asset.extra->initmoney ? *asset.extra->initmoney : 0.0;

    // 3. The net flow of each month.
    const AssetLineFlows monthly = assetLineFlowsOf(flows);

    // 4. From the month of the creation or of the earliest bill.
    const qint64 startTime =
        monthly.earliestMonthTime ? std::min(asset.createtime, *monthly.earliestMonthTime) : asset.createtime;
    const int start = assetLineMonthIndexOfTime(startTime);
    const int createMonth = assetLineMonthIndexOfTime(asset.createtime);

    // 5. Through the last month, or the finish month of a finished debt or loan.
    int last = assetLineMonthIndex(int(lastMonth.year), int(lastMonth.month));
    if (asset.isDebtLoan() && asset.isFinished() && asset.extra && asset.extra->ftime && *asset.extra->ftime > 0 &&
        *asset.extra->ftime < assetLineEndOfMonth(int(lastMonth.year), int(lastMonth.month)))
        last = assetLineMonthIndexOfTime(*asset.extra->ftime);
    const int first = assetLineMonthIndex(int(firstMonth.year), int(firstMonth.month));

    const QString base = UserApiConfigs::getBaseCurrency();
    const QString code = asset.currency && !asset.currency->isEmpty() ? *asset.currency : base;
    const bool foreign = code != base;

    // 6. Month by month, walking the months with bills alongside.
    SnapList out;
    if (last >= first && last >= start) out.reserve(last - std::max(first, start) + 1);
    auto next = monthly.months.begin();
    double running = 0;
    for (int index = start; index <= last; ++index) {
        double flow = 0.0;
        while (next != monthly.months.end() && next->month <= index) {
            if (next->month == index) flow = next->flow;  // the newest run of a month wins
            ++next;
        }
        if (index == createMonth) flow = Decimal::add(flow, initMoney);
        const AssetSnapshotPtr storedSnap = storedMap.value(index);
        running = storedSnap ? storedSnap->value : Decimal::add(running, flow);
        if (index < first) continue;
        std::optional<double> valueInBase;
        if (foreign) {
            CurrencyMoneyMap money;
            money.insert(code, running);
            valueInBase = CurrencyConvertor::convertMoneyToBase(&prices, money);
        }
        if (storedSnap) {
            storedSnap->diff = flow;
            storedSnap->valueInBase = valueInBase;
            out.append(storedSnap);
            continue;
        }
        const int year = index / 12;
        const int month = index % 12 + 1;
        const qint64 time = AssetSnapshot::getDataTimeInSec(year, month);
        out.append(std::make_shared<AssetSnapshot>(asset.assetId, AssetSnapshot::newDataId(asset, time), true, time,
                                                   asset.userid, running, asset, flow, false, valueInBase));
    }
    return out;
}
