#pragma once

// Small bills for the statistics and grouped-list tests and benchmarks.
#include <QDateTime>
#include <QList>
#include <QString>
#include <utility>

#include "bean/bill.h"
#include "bean/category.h"

namespace fixtures {

// Seconds of a local wall-clock time in the zone TZ names.
inline qint64 localTime(int y, int mo, int d, int h = 12, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi)).toSecsSinceEpoch();
}

inline Bill bill(qint64 id, int type, double money, qint64 time = 1700000000, qint64 assetId = -1) {
    Bill b;
    b.id = id;
    b.type = type;
    b.money = money;
    b.time = time;
    b.assetid = assetId;
    b.userid = QStringLiteral("u1");
    return b;
}

inline Category category(qint64 id, int type = 0) {
    Category c(QStringLiteral("cate%1").arg(id), type);
    c.id = id;
    return c;
}

inline Bill withCategory(Bill b, qint64 cateId) {
    b.cateid = cateId;
    b.category = category(cateId, b.isAllIncome() ? 1 : 0);
    return b;
}

inline Bill withFlag(Bill b, int flag) {
    b.setFlag(flag);
    return b;
}

// Sub-bills of one type and the given amounts, with ids from firstId on.
inline std::pair<BillAmountMap, QList<Bill>> subBills(const Bill& parent, int type, qint64 firstId,
                                                      const QList<double>& amounts) {
    BillAmountMap map;
    QList<Bill> subs;
    qint64 id = firstId;
    for (double a : amounts) {
        map.append({id, a});
        subs.append(bill(id++, type, a, parent.time));
    }
    return {map, subs};
}

// Refund bills (type 20) of the given amounts, listed in the extra data.
inline Bill withRefunds(Bill b, const QList<double>& amounts) {
    auto [map, subs] = subBills(b, Bill::kTypeRefund, b.id * 100 + 1, amounts);
    if (!b.extra) b.extra.emplace();
    b.extra->rfds = map;
    b.refundBills = subs;
    return b;
}

// Reimbursements received (type 21) of the given amounts.
inline Bill withReimbursements(Bill b, const QList<double>& amounts) {
    auto [map, subs] = subBills(b, Bill::kTypeBaoxiaoed, b.id * 100 + 51, amounts);
    if (!b.extra) b.extra.emplace();
    b.extra->bxs = map;
    b.baoxiaoBills = subs;
    return b;
}

inline Bill transfer(qint64 id, double money, qint64 from, qint64 to, double fee = 0, int type = Bill::kTypeTransfer) {
    Bill b = bill(id, type, money);
    b.fromid = from;
    b.targetid = to;
    if (fee != 0) b.setFeeOrCoupon(fee);
    return b;
}

// A reimbursement receipt (type 21) of one pack.
inline Bill receipt(qint64 id, double money, qint64 time, qint64 packId, qint64 assetId) {
    Bill b = bill(id, Bill::kTypeBaoxiaoed, money, time, assetId);
    b.packId = packId;
    return b;
}

}  // namespace fixtures
