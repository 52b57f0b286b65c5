/*
 * Moves asset balances when bills are added, edited or deleted, and cleans up the bills of a
 * deleted asset. deleteSingleBill opens the transaction and _applyDeleteSingleBill picks the undo
 * steps by bill type; these write the assets and collect them in one list, which is sent out as
 * events after the commit. Refund cascades and handleAddBill gather their changes in an AssetCache
 * first, so an asset hit several times is written once. The debt functions split the work: the
 * debt asset changes in memory, the money account is stored at once.
 */
#include "asset/asset_data_helper.h"

#include <QVariant>
#include <cmath>

#include "bean/bill.h"
#include "bean/currency_extra.h"
#include "core/config/user_api_configs.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/database/sqlite_transaction.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "utils/decimal.h"
#include "utils/logger.h"
#include "utils/login_session.h"

double AssetDataHelper::getTransferFromAssetMoney(double money, double feeOrCoupon) {
    // An amount of 100 with a fee of 2 takes 102 from the source; with a coupon of -5 it takes
    // 100.
    return feeOrCoupon > 0 ? Decimal::add(money, feeOrCoupon) : money;
}

double AssetDataHelper::get_transfer_target_asset_money(const std::optional<CurrencyExtra>& curr,
                                                        double money, double feeOrCoupon) {
    // Saving and deleting share one rule, so a deleted transfer gives back
    // exactly what its save moved.
    return getTransferTargetAssetMoney(curr, money, feeOrCoupon);
}

double AssetDataHelper::getTransferTargetAssetMoney(const std::optional<CurrencyExtra>& curr,
                                                    double money, double feeOrCoupon) {
    // A converted value is used as it stands, without the fee or coupon. Otherwise 100 with a fee
    // of 2 gives the target 100, and with a coupon of -5 it gives 105.
    if (curr && curr->targetSymbol && curr->targetValue > 0) return curr->targetValue;
    return feeOrCoupon >= 0 ? money : Decimal::add(money, std::fabs(feeOrCoupon));
}

double AssetDataHelper::getAssetMoneyFromSubBill(const QString& assetCurrency, double money,
                                                 const std::optional<CurrencyExtra>& curr) {
    // For a bill of 70 with source symbol CNY and a target value of 10 in USD, an asset in CNY
    // moves by 70 and one in USD by 10.
    if (curr && curr->targetSymbol && curr->targetValue > 0
        && (!curr->srcSymbol || *curr->srcSymbol != assetCurrency))
        return curr->targetValue;
    return money;
}

qint64 AssetDataHelper::getSourceBillIdFromSubBill(const Bill& bill) {
    if (!bill.extra) return -1;
    if (bill.type == Bill::kTypeBaoxiaoed) return bill.extra->bxsid;
    if (bill.type == Bill::kTypeRefund) return bill.extra->refundsid;
    return -1;
}

// --- the asset cache ---------------------------------------------------------

Asset* AssetCache::find(qint64 assetId) {
    for (Asset& a : _assets)
        if (a.assetId == assetId) return &a;
    return nullptr;
}

Asset& AssetCache::put(const Asset& asset) {
    // An asset already held is overwritten in its place, which keeps ids unique and the order of
    // first touch intact.
    if (Asset* found = find(asset.assetId)) {
        *found = asset;
        return *found;
    }
    // Appending can move the list's storage, so a pointer or reference obtained earlier from find
    // or put must not be used after a new asset has been put.
    _assets.append(asset);
    return _assets.last();
}

// --- deleting a bill -----------------------------------------------------------

namespace {

QString assetDeleteCurrencyOf(const Asset& asset) {
    // An asset with a missing or empty currency counts as held in the base currency, so the
    // comparison with a bill's source symbol has a code to work with.
    return asset.currency && !asset.currency->isEmpty() ? *asset.currency : UserApiConfigs::getBaseCurrency();
}

bool assetDeleteLegacyRefundCounts(const BillExtra& extra) {
    return extra.refundid > 0 && extra.refundv && *extra.refundv > 0;
}

// Removes the entry of the id; an emptied map becomes absent.
void assetDeleteDropEntry(std::optional<BillAmountMap>& map, qint64 id) {
    // A map that is already empty is left as it is; one that loses its last entry here is reset to
    // absent.
    if (!map || map->isEmpty()) return;
    map->removeIf([id](const std::pair<qint64, double>& e) { return e.first == id; });
    if (map->isEmpty()) map.reset();
}

// The newest repayment of the card that is left once `deletedBillId` is
// gone; -1 when none is left.
qint64 assetDeleteLastRepayTime(const QString& userId, qint64 cardId, qint64 deletedBillId) {
    // The deleted bill is excluded by id as well as by status, so the result is right whether or
    // not its row has been marked deleted yet.
    SqliteStatement statement = BaseDaoCore::database().prepare(
        QStringLiteral("SELECT MAX(time) FROM user_bill WHERE userid=? AND type=? AND targetid=? AND targetid>0 AND status!=? "
                       "AND id!=?"));
    statement.bindAll({userId, Bill::kTypeCreditRepay, cardId, Bill::kStatusDeleted, deletedBillId});
    // MAX over no matching rows still yields one row, holding NULL, so the null test is what
    // detects that no repayment is left.
    if (!statement.step() || statement.columnIsNull(0)) return -1;
    return statement.columnInt64(0);
}

}  // namespace

bool AssetDataHelper::deleteSingleBill(const Bill& bill, const std::function<void()>& writeBillFirst) {
    std::optional<QList<Asset>> announce;
    try {
        SqliteTransaction transaction(BaseDaoCore::database());
        // Runs before the undo steps, so they read the bill table with this change already in it.
        // An exception from it ends in the catch below like a failed undo.
        if (writeBillFirst) writeBillFirst();
        announce = _applyDeleteSingleBill(bill);
        transaction.commit();
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("deleting bill %1 failed, nothing changed: %2").arg(bill.id).arg(QString::fromUtf8(e.what())));
        return false;
    }
    // No list means nobody is logged in, and no event is sent. An empty list is different: no
    // single asset is announced, but the general refresh is still posted.
    if (!announce) return true;
    for (const Asset& asset : *announce)
        eventBus().sendEvent(EventNames::assetDetailChangeSingle, QVariant::fromValue(asset));
    eventBus().sendEvent(EventNames::assetRefreshLocal);
    return true;
}

std::optional<QList<Asset>> AssetDataHelper::_applyDeleteSingleBill(const Bill& bill) {
    if (!LoginSession::current().isLoggedIn()) return std::nullopt;
    logger::logd(QStringLiteral("deleteSingleBill ") + bill.toString());
    QList<Asset> announce;
    switch (bill.type) {
    case Bill::kTypeSpend:
    case Bill::kTypeInterestPaid:
    case Bill::kTypeIncome:
    case Bill::kTypeInterestReceived:
    case Bill::kTypeBaoxiao:
    case Bill::kTypeRefund:
    case Bill::kTypeBaoxiaoed:
        // The bill's own asset must be written before the cascade reads it again. Take a balance
        // of 930 after spending 100 and a refund of 30 on the same asset: this step stores 1030,
        // and the cascade then loads 1030 and takes off 30, giving 1000.
        _handleDeleteBillAsset(bill, announce);
        if (bill.type == Bill::kTypeRefund || bill.type == Bill::kTypeBaoxiaoed)
            _handleDeleteSourceByDeleteSubBill(bill);
        else if (bill.canRefund())
            _handleDeleteSubBillsByDeleteSource(bill, announce);
        break;
    case Bill::kTypeTransfer:
    case Bill::kTypeCreditRepay:
        _handleDeleteBillTransfer(bill, announce);
        break;
    case Bill::kTypeDebtReceive:
    case Bill::kTypeDebtRepay:
        _handleDeleteBillZhaiwuShouHuanKuan(bill, announce);
        break;
    case Bill::kTypeDebtBorrow:
    case Bill::kTypeDebtLend:
        _handleDeleteBillDebtLoan(bill, announce);
        break;
    default:
        break;
    }
    return announce;
}

void AssetDataHelper::_handleDeleteBillAsset(const Bill& bill, QList<Asset>& announce) {
    // Ids of 0 or below stand for no asset, so a bill without one changes no balance here.
    if (bill.assetid <= 0) return;
    const AssetDao dao;
    const AssetDao::Ptr found = dao.findById(bill.assetid);
    if (!found) return;
    Asset asset = *found;
    switch (bill.type) {
    case Bill::kTypeSpend:
    case Bill::kTypeInterestPaid:
        asset.addMoney(bill.money);
        break;
    case Bill::kTypeIncome:
    case Bill::kTypeInterestReceived:
        asset.addMoney(-bill.money);
        break;
    case Bill::kTypeBaoxiao:
        if (bill.hasBaoxiaoedOld()) {
            const qint64 received = bill.getBaoxiaoAssetIdOld();
            // When the reimbursement went to the asset that paid, the two amounts cancel and the
            // balance stays. Otherwise the paying asset gets the amount back and the receiving one
            // gives it up, provided it is still found.
            if (received != bill.assetid) {
                asset.addMoney(bill.money);
                if (const AssetDao::Ptr other = dao.findById(received)) {
                    Asset r = *other;
                    r.addMoney(-bill.money);
                    dao.insertOrReplace(r);
                    announce.append(r);
                }
            }
        } else {
            asset.addMoney(bill.money);
        }
        break;
    case Bill::kTypeRefund:
    case Bill::kTypeBaoxiaoed:
        // Uses the amount in the asset's own currency, by the same rule the cascade applies to
        // sub-bills, so a refund is undone alike whether it is deleted itself or along with its
        // source.
        asset.addMoney(-getAssetMoneyFromSubBill(assetDeleteCurrencyOf(asset), bill.money, bill.getCurrencyExtra()));
        break;
    default:
        break;
    }
    dao.insertOrReplace(asset);
    announce.append(asset);
}

void AssetDataHelper::handleAddBill(AssetCache& cache, const Bill& bill) {
    // Prefers the cached copy, which may hold changes from earlier bills that are not stored yet;
    // reading the database again would lose them. Returns null for an id without an asset, and
    // that side is then skipped.
    const auto asset = [&cache](qint64 id) -> Asset* {
        if (id <= 0) return nullptr;
        if (Asset* held = cache.find(id)) return held;
        const AssetDao::Ptr stored = AssetDao().findById(id);
        return stored ? &cache.put(*stored) : nullptr;
    };
    const double fee = bill.extra ? bill.extra->transfee : 0;
    switch (bill.type) {
    case Bill::kTypeSpend:
        if (Asset* a = asset(bill.assetid)) a->money = Decimal::sub(a->money, bill.money);
        break;
    case Bill::kTypeIncome:
        if (Asset* a = asset(bill.assetid)) a->money = Decimal::add(a->money, bill.money);
        break;
    case Bill::kTypeTransfer:
    case Bill::kTypeCreditRepay:
        // The source pointer is finished with before the target is looked up, because that lookup
        // may put a new asset into the cache and invalidate it.
        if (Asset* from = asset(bill.fromid)) from->money = Decimal::sub(from->money, getTransferFromAssetMoney(bill.money, fee));
        if (Asset* to = asset(bill.targetid))
            to->money = Decimal::add(to->money, get_transfer_target_asset_money(bill.getCurrencyExtra(), bill.money, fee));
        break;
    default:
        break;
    }
}

void AssetDataHelper::_handleDeleteBillTransfer(const Bill& bill, QList<Asset>& announce) {
    const double fee = bill.extra ? bill.extra->transfee : 0;
    const AssetDao dao;
    // Each side is undone on its own: a source that is gone does not keep
    // the target's balance wrong.
    if (bill.fromid > 0) {
        if (const AssetDao::Ptr from = dao.findById(bill.fromid)) {
            Asset source = *from;
            source.addMoney(getTransferFromAssetMoney(bill.money, fee));
            // Stored before the target is read, so if both ids name the same asset, the second
            // step starts from the balance this one left.
            dao.insertOrReplace(source);
            announce.append(source);
        }
    }
    if (bill.targetid > 0) {
        if (const AssetDao::Ptr to = dao.findById(bill.targetid)) {
            Asset target = *to;
            target.addMoney(-getTransferTargetAssetMoney(bill.getCurrencyExtra(), bill.money, fee));
            // The time is searched for anew because the deleted repayment may have been the
            // newest; it becomes -1 when the card has no other.
            if (bill.type == Bill::kTypeCreditRepay)
                target.lastPayTime = assetDeleteLastRepayTime(bill.userid, target.assetId, bill.id);
            if (dao.insertOrReplace(target)) announce.append(target);
        }
    }
}

void AssetDataHelper::_handleDeleteBillZhaiwuShouHuanKuan(const Bill& bill, QList<Asset>& announce) {
    const AssetDao dao;
    if (const AssetDao::Ptr found = dao.findById(bill.assetid)) {
        Asset current = *found;
        // The direction follows the kind of asset, not the bill type. For a debt with principal
        // -100 and 50 paid, the balance is -50; deleting a repayment of 20 makes it -70, and the
        // total paid falls to 30. Assets of other kinds keep their balance.
        if (current.stype == Asset::kSTypeDebt) current.addMoney(-bill.money);
        else if (current.stype == Asset::kSTypeLoan) current.addMoney(bill.money);
        if (current.loanInfo && current.loanInfo->totalpay.value_or(0) > 0)
            current.loanInfo->totalpay = *current.loanInfo->totalpay - bill.money;
        if (dao.update(current)) announce.append(current);
    }
    const qint64 aboutId = bill.getDebtAboutAssetId();
    if (aboutId > 0) {
        if (const AssetDao::Ptr found = dao.findById(aboutId)) {
            Asset about = *found;
            // The opposite of what the save did to the account: a collection had added money, so
            // it is taken out; a repayment had taken money, so it is put back.
            about.addMoney(bill.type == Bill::kTypeDebtReceive ? -bill.money : bill.money);
            if (dao.update(about)) announce.append(about);
        }
    }
}

void AssetDataHelper::_handleDeleteBillDebtLoan(const Bill& bill, QList<Asset>& announce) {
    // The sign is that of the debt or loan side; the account gets the opposite one. Deleting a
    // borrowing of 50 lifts a debt from -120 to -70 and lowers the account from 220 to 170.
    const double signedMoney = bill.type == Bill::kTypeDebtBorrow ? bill.money : -bill.money;
    const AssetDao dao;
    if (const AssetDao::Ptr found = dao.findById(bill.assetid)) {
        Asset current = *found;
        current.addMoney(signedMoney);
        // The principal moves by the same amount as the balance, so the difference between them,
        // the total paid, is unchanged.
        if (current.loanInfo) current.loanInfo->money = current.loanInfo->money.value_or(0) + signedMoney;
        if (dao.update(current)) announce.append(current);
    }
    const qint64 aboutId = bill.getDebtAboutAssetId();
    if (aboutId > 0) {
        if (const AssetDao::Ptr found = dao.findById(aboutId)) {
            Asset about = *found;
            about.addMoney(-signedMoney);
            if (dao.update(about)) announce.append(about);
        }
    }
}

void AssetDataHelper::_handleDeleteSubBillsByDeleteSource(const Bill& bill, QList<Asset>& announce) {
    if (!bill.extra) return;
    const BillExtra& extra = *bill.extra;
    AssetCache cache;
    // The single legacy link counts when the refund map is missing or empty. Reading both would
    // risk undoing one refund twice.
    if (!extra.rfds || extra.rfds->isEmpty()) {
        if (assetDeleteLegacyRefundCounts(extra))
            handleDeleteSingleSubBillByDeleteSource(cache, extra.refundid, *extra.refundv);
    } else {
        for (const auto& [id, amount] : *extra.rfds) handleDeleteSingleSubBillByDeleteSource(cache, id, amount);
    }
    if (extra.bxs)
        for (const auto& [id, amount] : *extra.bxs) handleDeleteSingleSubBillByDeleteSource(cache, id, amount);
    const AssetDao dao;
    // Written after all sub-bills are through: refunds of 10 and 15 on one asset lower it by 25 in
    // a single update and announce it once.
    for (const Asset& asset : cache.assets())
        if (dao.update(asset)) announce.append(asset);
}

bool AssetDataHelper::handleDeleteSingleSubBillByDeleteSource(AssetCache& cache, qint64 subBillId,
                                                              double recordedAmount) {
    Q_UNUSED(recordedAmount);
    const BillDao bills;
    const BillDao::Ptr sub = bills.findById(subBillId);
    if (!sub) return false;
    // A sub-bill without an asset, or with one that is not found, moves no balance but is still
    // marked deleted below.
    if (sub->assetid > 0) {
        Asset* asset = cache.find(sub->assetid);
        if (!asset) {
            if (const AssetDao::Ptr found = AssetDao().findById(sub->assetid)) asset = &cache.put(*found);
        }
        if (asset)
            asset->addMoney(-getAssetMoneyFromSubBill(assetDeleteCurrencyOf(*asset), sub->money, sub->getCurrencyExtra()));
    }
    // Marked deleted for the push rather than removed, so that the next pull
    // does not bring the refund back.
    Bill deleted = *sub;
    deleted.status = Bill::kStatusDeleted;
    bills.update(deleted);
    return true;
}

void AssetDataHelper::_handleDeleteSourceByDeleteSubBill(const Bill& bill) {
    const qint64 sourceId = getSourceBillIdFromSubBill(bill);
    // Without a valid source id there is nothing to unlink, and the sub-bill's own asset has
    // already been handled by the caller.
    if (sourceId <= 0) return;
    const BillDao bills;
    const BillDao::Ptr found = bills.findById(sourceId);
    if (!found) return;
    Bill source = *found;
    if (!source.extra) return;
    BillExtra& extra = *source.extra;
    if (extra.rfds && !extra.rfds->isEmpty()) {
        // Drops just this refund's entry, so the source's other refunds stay linked.
        assetDeleteDropEntry(extra.rfds, bill.id);
    } else if (bill.type == Bill::kTypeRefund && extra.refundid == bill.id && assetDeleteLegacyRefundCounts(extra)) {
        // Only the refund the legacy link names clears it.
        extra.refundid = -1;
        extra.refundv = 0.0;
    }
    // Runs for both sub-bill types and does nothing when the map has no such id. The source is
    // then stored with its links changed; its own asset is not touched, as the spending itself
    // still stands.
    assetDeleteDropEntry(extra.bxs, bill.id);
    bills.update(source);
}

// --- debts and loans --------------------------------------------------------

void AssetDataHelper::handleDebtCurrentAssetData(int type, double money, Asset* debtAsset, double previousMoney) {
    if (!debtAsset) return;
    // Taken by reference, so the assignments below reach the asset that the caller stores
    // afterwards.
    std::optional<LoanInfo>& loan = debtAsset->loanInfo;
    const double principal = loan ? loan->money.value_or(0) : 0;
    const double totalpay = loan ? loan->totalpay.value_or(0) : 0;
    switch (type) {
    case Bill::kTypeDebtRepay:
        // A repayment moves the balance and the total paid up together while the principal stays.
        // previousMoney has no part in this or in a collection, so the full amount is applied on
        // each call.
        debtAsset->money = Decimal::add(debtAsset->money, money);
        if (loan) loan->totalpay = Decimal::add(totalpay, money);
        break;
    case Bill::kTypeDebtReceive:
        debtAsset->money = Decimal::sub(debtAsset->money, std::abs(money));
        if (loan) loan->totalpay = Decimal::add(totalpay, std::abs(money));
        break;
    case Bill::kTypeDebtBorrow: {
        // Borrowing makes the principal more negative, and the balance is rebuilt from principal
        // and total paid. With principal -100 and 20 paid, an edit from 30 to 50 gives a principal
        // of -120 and a balance of -100.
        const double next = Decimal::sub(principal, Decimal::sub(money, previousMoney));
        debtAsset->money = Decimal::add(next, totalpay);
        if (loan) loan->money = next;
        break;
    }
    case Bill::kTypeDebtLend: {
        // The mirror of borrowing: with principal 100 and 20 already collected, an edit from 30 to
        // 50 gives a principal of 120 and a balance of 100.
        const double next = Decimal::add(principal, Decimal::sub(money, previousMoney));
        debtAsset->money = Decimal::sub(next, totalpay);
        if (loan) loan->money = next;
        break;
    }
    default:
        break;
    }
}

void AssetDataHelper::handleDebtAboutAssetData(int type, double money, double interest, Asset* account,
                                               Asset* previousAccount, double previousMoney) {
    const AssetDao dao;
    switch (type) {
    case Bill::kTypeDebtReceive:
    case Bill::kTypeDebtRepay: {
        if (!account) return;
        // Interest travels with the principal payment: 100 with interest 5 adds 105 to the account
        // on a collection and takes 105 on a repayment.
        const double moved = Decimal::add(type == Bill::kTypeDebtReceive ? std::abs(money) : money, interest);
        account->money = type == Bill::kTypeDebtReceive ? Decimal::add(account->money, moved)
                                                        : Decimal::sub(account->money, moved);
        dao.update(*account);
        return;
    }
    case Bill::kTypeDebtBorrow:
    case Bill::kTypeDebtLend: {
        const double sign = type == Bill::kTypeDebtBorrow ? 1 : -1;
        const double a = sign * money;
        const double p = sign * previousMoney;
        // The two pointers may lead to separate copies of one asset, so both changes must go into
        // one write. With a balance of 200 and a borrowing edited from 30 to 50, this stores 220;
        // the separate branches below would store 250 and then overwrite it with 170.
        if (account && previousAccount && account->assetId == previousAccount->assetId) {
            account->money = Decimal::sub(Decimal::add(account->money, a), p);
            previousAccount->money = account->money;
            dao.update(*account);
            return;
        }
        if (account) {
            account->money = Decimal::add(account->money, a);
            dao.update(*account);
        }
        // Takes back the old amount when the bill changed accounts or no longer has one. For a
        // lending p is negative, so an earlier 30 is returned to the previous account.
        if (previousAccount) {
            previousAccount->money = Decimal::sub(previousAccount->money, p);
            dao.update(*previousAccount);
        }
        return;
    }
    default:
        return;
    }
}

void AssetDataHelper::handleDebtBillDesc(Bill& bill, const Asset* debtAsset, const Asset* account) {
    // Both names are needed for a direction; if either asset is missing, the bill keeps the
    // description it has.
    if (!debtAsset || !account) return;
    const QString arrow = QStringLiteral("->");
    switch (bill.type) {
    case Bill::kTypeDebtReceive:
    case Bill::kTypeDebtBorrow:
        bill.descinfo = debtAsset->name + arrow + account->name;
        break;
    case Bill::kTypeDebtLend:
    case Bill::kTypeDebtRepay:
        bill.descinfo = account->name + arrow + debtAsset->name;
        break;
    case Bill::kTypeInterestPaid:
    case Bill::kTypeInterestReceived:
        bill.descinfo = account->name;
        break;
    default:
        break;
    }
}

// --- deleting an asset -------------------------------------------------------

bool AssetDataHelper::deleteAsset(const QString& userId, qint64 assetId) {
    try {
        // The asset's row and its bills go in one transaction, so a failure between the two steps
        // cannot leave bills naming an asset that is gone.
        SqliteTransaction transaction(BaseDaoCore::database());
        AssetDao().deleteById(assetId);
        _deleteBillsWhenDeleteAsset(userId, assetId);
        transaction.commit();
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("deleting asset %1 failed, nothing changed: %2").arg(assetId).arg(QString::fromUtf8(e.what())));
        return false;
    }
    return true;
}

void AssetDataHelper::_deleteBillsWhenDeleteAsset(const QString& userId, qint64 assetId) {
    // One statement per rule over the indexed asset columns, in the order
    // the rules are tested: a bill the first statement removes is not seen
    // by the others. The removal is one OR over the three columns, each
    // branch with the term of its index (those of a source and a target hold
    // only the bills with that column set): the source branch takes the
    // interest bills (10, 11) and the transfers and repayments (2, 3) alike.
    SqliteConnection& db = BaseDaoCore::database();
    // Rows already marked deleted are left alone, here and in the updates below. A bill goes only
    // when its type fits the column that names the asset: one of type 4 with the id in fromid is
    // kept and merely detached. No balance is adjusted, so the other asset of a removed transfer
    // keeps its money.
    db.execute(QStringLiteral("DELETE FROM user_bill WHERE userid=? AND status!=? AND ((assetid=? AND type IN (4,6,7,9))"
                              " OR (fromid=? AND fromid>0 AND type IN (2,3,10,11))"
                              " OR (targetid=? AND targetid>0 AND type IN (2,3)))"),
               {userId, Bill::kStatusDeleted, assetId, assetId, assetId});
    static const char* const kDetach[][2] = {
        {"assetid", "assetid=?"}, {"fromid", "fromid=? AND fromid>0"}, {"targetid", "targetid=? AND targetid>0"}};
    // Each column has its own update because a remaining bill may name another asset in a
    // different column, and that link has to survive.
    for (const auto& [column, match] : kDetach) {
        // Column names cannot be bound as parameters, so they are spliced in from the fixed table
        // above, while the user, status and asset id are bound.
        db.execute(QStringLiteral("UPDATE user_bill SET %1=-1 WHERE userid=? AND status!=? AND %2")
                       .arg(QLatin1String(column), QLatin1String(match)),
                   {userId, Bill::kStatusDeleted, assetId});
    }
}
