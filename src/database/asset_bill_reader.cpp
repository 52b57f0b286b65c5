#include "database/asset_bill_reader.h"

#include <QStringList>

#include "core/database/sql_value.h"
#include "core/database/sqlite_statement.h"

QString AssetBillReader::sql(bool withStart, bool withEnd) {
    QString common = QStringLiteral(" AND userid=? AND status!=?");
    if (withStart) common += QStringLiteral(" AND time>=?");
    if (withEnd) common += QStringLiteral(" AND time<=?");
    // IS NOT rather than !=: a bill whose asset column is empty still
    // counts once through its source or target.
    const QStringList runs = {
        QStringLiteral("SELECT * FROM user_bill WHERE assetid=?") + common,
        QStringLiteral("SELECT * FROM user_bill WHERE fromid=? AND assetid IS NOT ?") + common,
        QStringLiteral("SELECT * FROM user_bill WHERE targetid=? AND assetid IS NOT ? AND fromid IS NOT ?") + common,
    };
    return runs.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY") + BillDao::buildOrderCols();
}

BillDao::List AssetBillReader::list(const QString& userId, qint64 assetId, qint64 endTimeInSec, qint64 startTimeInSec) {
    const bool withStart = startTimeInSec >= 0;
    const bool withEnd = endTimeInSec > 0;
    SqlArgs common = {userId, Bill::kStatusDeleted};
    if (withStart) common.append(startTimeInSec);
    if (withEnd) common.append(endTimeInSec);
    SqlArgs args;
    for (int run = 0; run < 3; ++run) {
        // The run's own asset columns: the one it reads, then the earlier ones.
        for (int column = 0; column <= run; ++column) args.append(assetId);
        args.append(common);
    }
    const BillDao dao;
    SqliteStatement statement(BaseDaoCore::database(), sql(withStart, withEnd));
    statement.bindAll(args);
    return dao._listFromStatement(statement, true);
}
