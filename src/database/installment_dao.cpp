/*
 * Reads installment plans by asset or starting year and replaces them per user, so each query and
 * save is bound to one user id.
 */
#include "database/installment_dao.h"

#include <QDate>
#include <QDateTime>

#include "database/dao_row_reader.h"

InstallmentDao::Ptr InstallmentDao::parseFromDB(const DbRow& row) const {
    return sharedRecordOf(Installment::fromJson(row));
}

InstallmentDao::List InstallmentDao::listByAsset(const QString& userId, qint64 assetId) const {
    return listAll({QStringLiteral("userid"), QStringLiteral("assetid")}, {userId, assetId});
}

InstallmentDao::List InstallmentDao::listByYear(const QString& userId, int year) const {
    const qint64 start = QDate(year, 1, 1).startOfDay().toSecsSinceEpoch();
    // The end is the first second of the next year and is compared with "<". For 2024, a plan
    // starting at local midnight on 1 January 2025 counts for 2025 alone.
    const qint64 end = QDate(year + 1, 1, 1).startOfDay().toSecsSinceEpoch();
    QueryOptions options;
    options.whereEquals = false;
    return listAll({QStringLiteral("userid=?"), QStringLiteral("starttime>=?"), QStringLiteral("starttime<?")},
                   {userId, start, end}, options);
}

void InstallmentDao::saveUserList(const QString& userId, const List& plans) const {
    replaceAll({QStringLiteral("userid")}, {userId}, plans);
}
