#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

#include "bean/asset.h"

class Bill;
class CurrencyExtra;

// The assets touched by one cascade of sub-bill deletions, each held once
// and in the order first touched, so that several sub-bills on one asset add
// up before a single write.
class AssetCache {
public:
    Asset* find(qint64 assetId);
    Asset& put(const Asset& asset);
    bool isEmpty() const { return _assets.isEmpty(); }
    const QList<Asset>& assets() const { return _assets; }

private:
    QList<Asset> _assets;
};

// The rules that keep asset balances in step with the bills that move them.
// The amount rules below are pure; the bill entry page uses the save side,
// the bill deletion the delete side.
class AssetDataHelper {
public:
    // What a transfer takes from its source: the amount plus the fee when the
    // fee is above 0 (rounded to cents), else the amount. A coupon (a
    // negative fee) never changes what leaves the source.
    static double getTransferFromAssetMoney(double money, double feeOrCoupon);

    // Save side: what a transfer gives its target. The same rule as the
    // delete side, so that deleting a transfer gives back what saving moved.
    static double get_transfer_target_asset_money(const std::optional<CurrencyExtra>& curr,
                                                  double money, double feeOrCoupon);

    // Delete side: the currency data's target value when its target symbol
    // is set and the value is above 0; else the amount when the fee is 0 or
    // more; else the amount plus the coupon (rounded to cents).
    static double getTransferTargetAssetMoney(const std::optional<CurrencyExtra>& curr,
                                              double money, double feeOrCoupon);

    // How far a refund or reimbursement moves its asset: the target value when
    // the asset's currency differs from the bill's source symbol (an absent
    // symbol counts as different), the target symbol is set and the target
    // value is above 0; else the bill's own amount.
    static double getAssetMoneyFromSubBill(const QString& assetCurrency, double money,
                                           const std::optional<CurrencyExtra>& curr);

    // The source bill of a reimbursement received ("bxsid") or of a refund
    // ("refundsid"); -1 for other types and for bills without extra data.
    static qint64 getSourceBillIdFromSubBill(const Bill& bill);

    // A bill made elsewhere (by a repeat task on the server) moves its
    // assets as the same bill entered by hand: spending leaves its asset,
    // income reaches it, a transfer or repayment leaves its source with the
    // fee and reaches its target; the exact inverse of deleting it. The
    // assets are read into the cache (once each) and changed there; the
    // caller writes them. Other types move nothing.
    static void handleAddBill(AssetCache& cache, const Bill& bill);

    // Undoes a deleted bill's effect on the asset balances and runs the
    // cascades over its linked bills: the refunds and reimbursements of a
    // spending or reimbursable bill are deleted with it, a deleted refund or
    // reimbursement is unlinked from its source. Each side of a transfer is
    // undone on its own; a deleted card repayment leaves the card's last
    // repayment time at the newest repayment left. `writeBillFirst`, when
    // given, runs first inside the same transaction (the caller marks the
    // bill deleted there), so the bill's row and every change here stick
    // together or not at all. With nobody logged in only `writeBillFirst`
    // runs. Only after the commit is each written asset announced
    // ("asset.detail_change_single") and, when logged in,
    // "asset.refresh_local" posted. False when a write failed: the
    // transaction is rolled back and nothing is announced.
    static bool deleteSingleBill(const Bill& bill, const std::function<void()>& writeBillFirst = {});

    // Deletes one refund or reimbursement of a deleted source: its asset (in
    // the cache, not yet written) goes down by what the sub-bill moved, and
    // row is marked deleted for the push. False when no bill has the id. The
    // recorded amount is the source's record of it; the asset follows the
    // sub-bill's own amount. Throws DbError on a failed statement.
    static bool handleDeleteSingleSubBillByDeleteSource(AssetCache& cache, qint64 subBillId, double recordedAmount);

    // Debt and loan bills (types 4, 6, 7, 9, 10, 11). The caller runs these
    // inside its own transaction together with the bill it stores.
    //
    // The debt or loan asset itself, in memory only: a repayment (9) or a
    // collection (4) moves its balance and total paid, a borrowing (6) or a
    // lending (7) its principal by the change from previousMoney. A
    // collection counts by its absolute value.
    static void handleDebtCurrentAssetData(int type, double money, Asset* debtAsset, double previousMoney);
    // The money account the debt bill goes through, stored: a collection
    // adds money and interest, a repayment takes them; a borrowing adds and
    // a lending takes the change, moving it off the previous account when
    // the account changed. Throws DbError on a failed write.
    static void handleDebtAboutAssetData(int type, double money, double interest, Asset* account,
                                         Asset* previousAccount, double previousMoney);
    // The bill's description: which way the money went.
    static void handleDebtBillDesc(Bill& bill, const Asset* debtAsset, const Asset* account);

    // Removes a deleted asset locally, in one transaction: its row, the
    // debt, interest, transfer and repayment bills it carries, and the
    // asset's id from every other bill of the user that names it. False
    // when a statement failed; then nothing changed.
    bool deleteAsset(const QString& userId, qint64 assetId);

private:
    // The bill side of deleteAsset; throws DbError.
    void _deleteBillsWhenDeleteAsset(const QString& userId, qint64 assetId);

    // Each step writes what it changed and appends the assets to announce.
    // They throw DbError on a failed statement.
    static void _handleDeleteBillTransfer(const Bill& bill, QList<Asset>& announce);
    static void _handleDeleteBillZhaiwuShouHuanKuan(const Bill& bill, QList<Asset>& announce);
    static void _handleDeleteBillDebtLoan(const Bill& bill, QList<Asset>& announce);
    static void _handleDeleteBillAsset(const Bill& bill, QList<Asset>& announce);
    static void _handleDeleteSourceByDeleteSubBill(const Bill& bill);
    static void _handleDeleteSubBillsByDeleteSource(const Bill& bill, QList<Asset>& announce);
    // The whole asset side, without events; none when nobody is logged in.
    static std::optional<QList<Asset>> _applyDeleteSingleBill(const Bill& bill);
};
