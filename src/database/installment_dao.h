#pragma once

#include <QString>
#include <QtGlobal>

#include "bean/installment.h"
#include "database/base_dao.h"

// The table "user_installment": installment plans of credit cards.
class InstallmentDao : public BaseDao<Installment> {
public:
    QString getTableName() const override { return QStringLiteral("user_installment"); }
    Ptr parseFromDB(const DbRow& row) const override;

    // The user's plans of the asset, in stored order.
    List listByAsset(const QString& userId, qint64 assetId) const;
    // The user's plans starting in the calendar year (local time): from
    // 1 January of the year, included, to 1 January of the next, excluded.
    List listByYear(const QString& userId, int year) const;
    // Replaces the user's stored plans with a list from the server, in one
    // transaction; other users' plans stay.
    void saveUserList(const QString& userId, const List& plans) const;
};
