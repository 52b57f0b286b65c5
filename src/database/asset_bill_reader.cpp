#include "database/asset_bill_reader.h"

#include <array>
#include <tuple>

#include "core/database/sql_value.h"
#include "core/database/sqlite_statement.h"

namespace {

// The bill order, newest first: time, then pack id, then id.
bool assetBillNewer(const Bill& a, const Bill& b) {
    return std::tie(a.time, a.packId, a.id) > std::tie(b.time, b.packId, b.id);
}

}  // namespace

QString AssetBillReader::sql(int run, bool withStart, bool withEnd) {
    // IS NOT rather than !=: a bill whose asset column is empty still
    // counts once through its source or target. "fromid>0" and "targetid>0"
    // let SQLite use the indexes that hold only the bills with that column set.
    QString sql;
    switch (run) {
    case 0: sql = QStringLiteral("SELECT * FROM user_bill WHERE assetid=?"); break;
    case 1: sql = QStringLiteral("SELECT * FROM user_bill WHERE fromid=? AND fromid>0 AND assetid IS NOT ?"); break;
    default:
        sql = QStringLiteral("SELECT * FROM user_bill WHERE targetid=? AND targetid>0 AND assetid IS NOT ? AND fromid IS NOT ?");
        break;
    }
    sql += QStringLiteral(" AND userid=? AND status!=?");
    if (withStart) sql += QStringLiteral(" AND time>=?");
    if (withEnd) sql += QStringLiteral(" AND time<=?");
    return sql + QStringLiteral(" ORDER BY") + BillDao::buildOrderCols();
}

BillDao::List AssetBillReader::list(const QString& userId, qint64 assetId, qint64 endTimeInSec, qint64 startTimeInSec) {
    const bool withStart = startTimeInSec >= 0;
    const bool withEnd = endTimeInSec > 0;
    SqlArgs common = {userId, Bill::kStatusDeleted};
    if (withStart) common.append(startTimeInSec);
    if (withEnd) common.append(endTimeInSec);
    const BillDao dao;
    std::array<BillDao::List, kRunCount> runs;
    qsizetype total = 0;
    for (int run = 0; run < kRunCount; ++run) {
        SqlArgs args;
        for (int column = 0; column <= run; ++column) args.append(assetId);
        args.append(common);
        SqliteStatement statement(BaseDaoCore::database(), sql(run, withStart, withEnd));
        statement.bindAll(args);
        runs[size_t(run)] = dao._listFromStatement(statement, true);
        total += runs[size_t(run)].size();
    }
    // Each run is newest first already: the newest head of the three goes
    // next, until every run is taken.
    BillDao::List bills;
    bills.reserve(total);
    std::array<qsizetype, kRunCount> at{};
    while (bills.size() < total) {
        int next = -1;
        for (int run = 0; run < kRunCount; ++run) {
            if (at[size_t(run)] >= runs[size_t(run)].size()) continue;
            if (next < 0 || assetBillNewer(*runs[size_t(run)][at[size_t(run)]], *runs[size_t(next)][at[size_t(next)]])) {
                next = run;
            }
        }
        bills.append(std::move(runs[size_t(next)][at[size_t(next)]++]));
    }
    return bills;
}
