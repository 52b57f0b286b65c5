/*
 * Turns rows of the asset table into shared records and back, adding what the row itself lacks: a
 * credit card's installment plans, its shared-limit total and its last payment time. Reads build a
 * query, let the base class run it, and then fill the returned records in place through their
 * pointers. The shared-limit and grace-period calls take the user from the login session, while
 * the other list calls are given one. Replacing a list works inside one transaction and depends on
 * its order, because stored values have to be read before their rows are deleted.
 */
#include "database/asset_dao.h"

#include <QSet>

#include "core/database/sqlite_transaction.h"
#include "database/dao_row_reader.h"
#include "database/grace_period_disable_dao.h"
#include "database/installment_dao.h"
#include "utils/decimal.h"
#include "utils/logger.h"
#include "utils/login_session.h"

namespace {

QString assetLoginUser() { return LoginSession::current().loginUserId(); }

}  // namespace

AssetDao::Ptr AssetDao::parseFromDB(const DbRow& row) const { return sharedRecordOf(Asset::fromJson(row)); }

QList<OrderByCol> AssetDao::assetSortCols() {
    return {{QStringLiteral("type")}, {QStringLiteral("sort")}, {QStringLiteral("stype")}, {QStringLiteral("createtime")}};
}

QList<OrderByCol> AssetDao::debtLoanSortCols() {
    return {{QStringLiteral("sort"), true}, {QStringLiteral("createtime"), false}};
}

// Runs one plan query per credit card and leaves other assets untouched. A card without plans ends
// up with a set but empty list, so readers have to test for both unset and empty.
void AssetDao::_loadInstallments(const List& assets, const QString& userId) const {
    const InstallmentDao installments;
    for (const Ptr& asset : assets) {
        if (asset->type != Asset::kTypeCredit) continue;
        QList<Installment> plans;
        for (const InstallmentDao::Ptr& plan : installments.listByAsset(userId, asset->assetId)) plans.append(*plan);
        asset->installmentList = std::move(plans);
    }
}

AssetDao::Ptr AssetDao::findById(std::optional<qint64> id) const {
    if (!id || *id < 1) return nullptr;
    Ptr asset = BaseDao<Asset>::findById(SqlValue(*id));
    // The id lookup has no user condition, so the plans are read for the user named in the row.
    if (asset) _loadInstallments({asset}, asset->userid);
    return asset;
}

AssetDao::List AssetDao::listAllAssets(const QString& userId, int status, int incountFlag, std::optional<int> type,
                                       bool withDebtLoan) const {
    // Conditions and arguments grow in step: each appended placeholder needs its value appended at
    // the same position. Asking for the debt and loan type while withDebtLoan is false yields two
    // contradicting conditions and so no rows.
    QStringList wheres = {QStringLiteral("userid=?")};
    SqlArgs args = {userId};
    if (!withDebtLoan) {
        wheres.append(QStringLiteral("type!=?"));
        args.append(Asset::kTypeDebtLoan);
    }
    if (status >= 0) {
        wheres.append(QStringLiteral("status=?"));
        args.append(status);
    }
    if (withDebtLoan && incountFlag >= 0) {
        wheres.append(QStringLiteral("incount=?"));
        args.append(incountFlag);
    }
    if (type) {
        wheres.append(QStringLiteral("type=?"));
        args.append(*type);
    }
    QueryOptions options;
    options.orderCols = assetSortCols();
    // The conditions carry their own operators, such as "type!=?", so they are not bare column
    // names to be compared for equality.
    options.whereEquals = false;
    List assets = listAll(wheres, args, options);
    _loadInstallments(assets, userId);
    return assets;
}

AssetDao::List AssetDao::listDebtLoan(const QString& userId, bool debts, bool settled) const {
    QueryOptions options;
    options.orderCols = debtLoanSortCols();
    return listAll({QStringLiteral("userid"), QStringLiteral("type"), QStringLiteral("stype"), QStringLiteral("status")},
                   {userId, Asset::kTypeDebtLoan, debts ? Asset::kSTypeDebt : Asset::kSTypeLoan,
                    settled ? Asset::kStatusFinished : Asset::kStatusVisible},
                   options);
}

AssetDao::List AssetDao::listBySType(const QString& userId, int stype) const {
    return listAll({QStringLiteral("userid"), QStringLiteral("stype")}, {userId, stype});
}

QList<GracePeriod> AssetDao::loadGracePeriodList() const {
    QSet<qint64> switchedOff;
    // The ids of these rows are asset ids, as the lookup by assetId below shows. A switched-off
    // card stays in the list and only its flag turns false.
    for (const GracePeriodDisableDao::Ptr& row : GracePeriodDisableDao().listAll()) switchedOff.insert(row->id);
    QList<GracePeriod> list;
    for (const Ptr& card : listAllAssets(assetLoginUser(), Asset::kStatusVisible, -1, Asset::kTypeCredit)) {
        if (!card->creditInfo || !card->creditInfo->payDate) continue;
        const CreditInfo& credit = *card->creditInfo;
        // A statement day outside the month's days, or a payment day that is
        // no number, gives no period worth showing.
        if (credit.statedate < 1 || credit.statedate > 31 || CreditInfo::getPayDateInt(*credit.payDate) < 1) continue;
        list.append(GracePeriod(*card, GracePeriod::calculateCurrentGracePeriod(credit),
                                GracePeriod::calculateMaxGracePeriod(credit), !switchedOff.contains(card->assetId)));
    }
    GracePeriod::sort(list);
    return list;
}

std::optional<AssetDao::List> AssetDao::loadSharedLimitAsset(const Asset& card) const {
    const QString userId = assetLoginUser();
    QueryOptions options;
    options.orderCols = assetSortCols();
    const List cards = listAll({QStringLiteral("userid"), QStringLiteral("type")}, {userId, Asset::kTypeCredit}, options);
    if (!card.creditInfo) return std::nullopt;

    const std::optional<qint64> shared = card.creditInfo->shareid;
    Ptr main;
    List group;
    if (!shared) {
        // A card without a shareid is taken as the main card. With card 7 given, cards 8 and 9
        // whose shareid is 7 form the group 7, 8, 9; starting from card 8 leads to the same group
        // through the other branch. The copy keeps the changes below off the caller's card.
        main = std::make_shared<Asset>(card);
        for (const Ptr& stored : cards) {
            if (stored->creditInfo && stored->creditInfo->shareid == card.assetId) group.append(stored);
        }
    } else {
        for (const Ptr& stored : cards) {
            if (stored->assetId == *shared) {
                main = stored;
            } else if (stored->creditInfo && stored->creditInfo->shareid == *shared) {
                group.append(stored);
            }
        }
    }
    // Tested before the main card is added, so a main card that nobody shares with gives an empty
    // list. When the main card is not stored, the group holds only the sharing cards and the total
    // covers just them.
    if (group.isEmpty()) return List();
    if (main) group.prepend(main);

    _loadInstallments(group, userId);
    double total = 0;
    for (const Ptr& member : group) {
        const bool hasPlans = member->installmentList && !member->installmentList->isEmpty();
        // Installment money is left out of the shared total: a card with money 500 and installment
        // money 200 adds 300.
        total = Decimal::add(total, hasPlans ? Decimal::sub(member->money, member->getInstallMoney()) : member->money);
    }
    // The sharing cards point to a separate copy, taken once the plans are loaded so that it
    // carries them. Later changes to the main record do not reach it.
    const std::shared_ptr<const Asset> mainCopy = main ? std::make_shared<const Asset>(*main) : nullptr;
    for (const Ptr& member : group) {
        // Only a main card found by its id can lack credit data here, since the others were
        // matched through theirs.
        if (!member->creditInfo) member->creditInfo = CreditInfo();
        if (member != main) member->creditInfo->shareAsset = mainCopy;
        member->creditInfo->shareMoney = total;
    }
    return group;
}

void AssetDao::keepStoredPayTimes(const List& assets) const {
    for (const Ptr& asset : assets) {
        // The base lookup is enough here, as the class's own findById would also query the plans.
        // A stored card without a payment time gives -1; a card not stored yet keeps the value it
        // came with.
        if (!asset || asset->type != Asset::kTypeCredit) continue;
        // The server's list does not carry the last payment time: the
        // repayments this device recorded set it on the stored card.
        if (const Ptr stored = BaseDao<Asset>::findById(SqlValue(asset->assetId)))
            asset->lastPayTime = stored->lastPayTime.value_or(-1);
    }
}

void AssetDao::savePreviewList(const QString& userId, const List& assets, int status) const {
    SqliteTransaction transaction(database());
    // Has to run before the delete below, which removes the rows the payment times are read from.
    keepStoredPayTimes(assets);
    List kept;
    kept.reserve(assets.size());
    for (const Ptr& asset : assets)
        if (asset) kept.append(asset);
    const int deleted = deleteAll({QStringLiteral("userid"), QStringLiteral("status")}, {userId, status});
    logger::logd(QString::fromUtf8("=========删除Asset ") + QString::number(deleted));
    BaseDao<Asset>::saveAll(kept);

    const InstallmentDao installments;
    InstallmentDao::List plans;
    for (const Ptr& asset : kept) {
        if (!asset->installmentList || asset->installmentList->isEmpty()) {
            installments.deleteAll({QStringLiteral("userid"), QStringLiteral("assetid")}, {userId, asset->assetId});
            continue;
        }
        for (const Installment& plan : *asset->installmentList) plans.append(std::make_shared<Installment>(plan));
    }
    if (!plans.isEmpty()) installments.saveAll(plans);
    transaction.commit();
}

void AssetDao::reOrder(const List& assets) const {
    int position = 0;
    SqlArgs keys;
    for (const Ptr& asset : assets) {
        if (!asset) continue;
        // Null entries take no position: A, null, B become 0 and 1, and the keys follow the same
        // order. The records change before the write, so they hold the new positions even if it
        // throws.
        asset->sort = position++;
        keys.append(asset->assetId);
    }
    writeSortOrder(keys);
}
