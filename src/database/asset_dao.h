#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "bean/asset.h"
#include "bean/grace_period.h"
#include "database/base_dao.h"

// The asset table "user_asset": accounts, credit cards, debts and loans.
// Credit cards come with their installment plans; the shared credit limit
// and the interest-free periods of cards are computed here.
//
// Calls are synchronous; a failing statement throws DbError, so an empty
// result always means "no rows".
class AssetDao : public BaseDao<Asset> {
public:
    QString getTableName() const override { return QStringLiteral("user_asset"); }
    Ptr parseFromDB(const DbRow& row) const override;

    // The asset of the id; a credit card with its installment plans. Null
    // for no id or one below 1 (no query) and when there is none.
    Ptr findById(std::optional<qint64> id) const;
    // The user's assets in asset order, credit cards with their plans.
    // Without withDebtLoan debts and loans are left out and incountFlag is
    // not applied; a status, incountFlag or type below 0 / none applies no
    // condition.
    List listAllAssets(const QString& userId, int status, int incountFlag = -1, std::optional<int> type = std::nullopt,
                       bool withDebtLoan = false) const;
    // type, sort, stype, createtime, all ascending.
    static QList<OrderByCol> assetSortCols();
    // sort ascending, then newest first.
    static QList<OrderByCol> debtLoanSortCols();
    // The user's debts (or loans), open or settled.
    List listDebtLoan(const QString& userId, bool debts, bool settled) const;
    List listBySType(const QString& userId, int stype) const;
    // The logged-in user's credit cards that have a statement and a payment
    // day, with their interest-free days, most days first; cards switched
    // off are marked as not shown.
    QList<GracePeriod> loadGracePeriodList() const;
    // The group of the logged-in user's cards that share one credit limit
    // with the card: the main card first (when stored), then the cards
    // sharing its limit, each knowing the main card and the group's shared
    // total. None for a card without credit data; empty when nobody shares.
    std::optional<List> loadSharedLimitAsset(const Asset& card) const;
    // Gives each credit card of a list from the server the last payment
    // time of its stored row (the server's list does not carry it), on the
    // records themselves, so what is shown is what is stored.
    void keepStoredPayTimes(const List& assets) const;
    // Replaces the user's stored assets of the status with the server's
    // list, in one transaction: stored cards keep their last payment time
    // (set on the given records, as keepStoredPayTimes does), and the plans
    // the list carries replace the stored plans of their asset (an asset
    // listed without plans loses its stored plans).
    void savePreviewList(const QString& userId, const List& assets, int status) const;
    // Each asset's sort becomes its position in the list; saved in one
    // transaction.
    void reOrder(const List& assets) const;

private:
    void _loadInstallments(const List& assets, const QString& userId) const;
};
