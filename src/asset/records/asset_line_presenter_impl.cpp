#include "asset/records/asset_line_presenter_impl.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <algorithm>

#include "utils/login_session.h"
#include "bean/billlist/range_bill_lists.h"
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
    BillDao::List bills = BillDao().listByAsset(userId, asset.assetId);
    const SnapList stored = AssetSnapshotDao().loadByAsset(userId, asset, zelto::clock::nowSeconds());
    co_return _convertSnapshots(prices, asset, stored, std::move(bills), firstMonth, lastMonth);
}

AssetLinePresenterImpl::SnapList AssetLinePresenterImpl::_convertSnapshots(const CurrencyPriceMap& prices,
                                                                           const Asset& asset, const SnapList& stored,
                                                                           BillDao::List bills,
                                                                           const DateFilter& firstMonth,
                                                                           const DateFilter& lastMonth) const {
    // 1. The stored balances by month; the later one of a month wins.
    QHash<int, AssetSnapshotPtr> storedMap;
    for (const AssetSnapshotPtr& snap : stored)
        if (snap) storedMap.insert(assetLineMonthIndexOfTime(snap->time), snap);

    // 2. The initial balance.
    const double initMoney = asset.extra && asset.extra->initmoney ? *asset.extra->initmoney : 0.0;

    // 3. The net flow of each month, from the grouped list of the asset.
    QHash<int, double> flowMap;
    std::optional<qint64> earliestBill;
    {
        RangeBillListMonth grouped(asset);
        grouped.refreshShared(std::move(bills), true);
        for (qsizetype row = grouped.items.size() - 1; row >= 0; --row) {
            const BillGroupMonth* group = grouped.groupAt(row);
            if (!group) continue;
            if (!earliestBill) earliestBill = group->time;
            flowMap.insert(assetLineMonthIndexOfTime(group->time),
                           Decimal::sub(group->statSet.getInflow(), group->statSet.getOutflow()));
        }
    }

    // 4. From the month of the creation or of the earliest bill.
    const qint64 startTime = earliestBill ? std::min(asset.createtime, *earliestBill) : asset.createtime;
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

    // 6. Month by month.
    SnapList out;
    if (last >= first && last >= start) out.reserve(last - std::max(first, start) + 1);
    double running = 0;
    for (int index = start; index <= last; ++index) {
        double flow = flowMap.value(index, 0.0);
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
