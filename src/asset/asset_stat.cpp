/*
 * Builds the rows, group headers and money sums of the asset screens from a list of assets.
 * setAssetList sorts the list, works out shared credit limits, then walks it once, adding rows and
 * recording amounts per currency. Conversion to the base currency comes last: debt and loan
 * figures are stored by _convertDebtLoan, while the other totals are converted with priceMap each
 * time they are asked for. New rates therefore go through setPriceMap, which needs no reload. Fold
 * states live in the headers and, on request, in KV under one key per type.
 */
#include "asset/asset_stat.h"

#include <algorithm>

#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "currency/currency_convertor.h"
#include "utils/decimal.h"

namespace {

// Amounts without a currency, or with an empty one, are booked under the base currency.
QString assetStatCurrencyOf(const Asset& asset, const QString& base) {
    return asset.currency && !asset.currency->isEmpty() ? *asset.currency : base;
}

bool assetStatHasPlans(const Asset& asset) { return asset.installmentList && !asset.installmentList->isEmpty(); }

}  // namespace

QString AssetStat::_visibleTypeKey(int type) { return QStringLiteral("asset_visible_type_%1").arg(type); }

// Puts empty sets into the optional totals, which the recording in setAssetList dereferences
// unchecked. The rates in priceMap are left alone.
void AssetStat::_reset() {
    assetList.clear();
    itemList.clear();
    totalMoneySet = AssetCurrencySet();
    totalCreditSet = AssetCurrencySet();
    installMoney = debtLeft = loanLeft = debtTotal = loanTotal = 0;
    debtLeftSet = loanLeftSet = debtTotalSet = loanTotalSet = AssetCurrencySet();
}

// Changes the caller's list: it is sorted in place and its cards receive shared balances. A header
// is opened wherever the type differs from the previous asset's, so the order must keep equal
// types together or a type gets several headers.
void AssetStat::setAssetList(QList<Asset>& list, int status, bool showDebtLoan, bool withGroup,
                             std::optional<CurrencyPriceMap> newPriceMap, bool restoreToggle, bool sortByType,
                             const SortCallback& sortCallback) {
    // Fold states have to be collected before _reset clears the headers.
    QHash<int, bool> remembered;
    for (const AssetItem& item : itemList)
        if (item.isHeader()) remembered.insert(item.type, item.visible);
    const bool hasRemembered = !itemList.isEmpty();
    _reset();
    // An empty list ends with cleared rows and sums; the earlier rates stay and newPriceMap is not
    // taken.
    if (list.isEmpty()) return;

    // A callback wins over the type order, and with neither the given order stays. The stable sort
    // keeps equal assets in their incoming order.
    if (sortCallback)
        std::stable_sort(list.begin(), list.end(), [&](const Asset& a, const Asset& b) { return sortCallback(a, b) < 0; });
    else if (sortByType)
        std::stable_sort(list.begin(), list.end(),
                         [](const Asset& a, const Asset& b) { return Asset::sortAssetByType(a, b) < 0; });
    priceMap = std::move(newPriceMap);

    // Cards of every status share their limits, before any filter; their
    // rows below are copies that already carry the shared balance.
    QHash<qint64, int> cards;
    // Maps asset ids to positions in the list, so it must be built after sorting.
    for (int i = 0; i < list.size(); ++i)
        if (list[i].type == Asset::kTypeCredit) cards.insert(list[i].assetId, i);
    processSharedLimit(list, cards, priceMap);

    const QString base = UserApiConfigs::getBaseCurrency();
    AssetCurrencySet groupSet;
    int header = -1;
    int previousType = -1;
    bool visible = true;
    // Where the previous asset's row went (-1: it got none).
    int previousItem = -1;
    int previousRow = -1;
    // Rows are stored twice, as separate copies in itemList and assetList, so both need the flag.
    auto markLast = [&] {
        if (previousItem >= 0) itemList[previousItem].asset->isLastInGroup = true;
        if (previousRow >= 0) assetList[previousRow].isLastInGroup = true;
    };
    // Remembers positions instead of references, because a later append may move the elements.
    auto appendRow = [&](const Asset& asset, bool rowVisible) {
        AssetItem row;
        row.asset = asset;
        row.visible = rowVisible;
        itemList.append(row);
        assetList.append(asset);
        previousItem = int(itemList.size()) - 1;
        previousRow = int(assetList.size()) - 1;
    };

    for (Asset& asset : list) {
        // A status of -1 lets every asset through.
        if (status != -1 && asset.status != status) continue;
        if (asset.type != previousType) {
            // The state on screen beats the stored one, and a type seen for the first time starts
            // unfolded. With neither source, visible keeps its initial true.
            if (hasRemembered)
                visible = remembered.value(asset.type, true);
            else if (restoreToggle)
                visible = KV::getUserBool(_visibleTypeKey(asset.type), true);
            if (withGroup) {
                // The sums of a group are complete only when the next type begins, so the previous
                // header gets them here. With header at -1, as for debts and loans that are not
                // shown, they are discarded.
                if (header >= 0) itemList[header].currencySet = groupSet;
                groupSet = AssetCurrencySet();
                header = -1;
                if (asset.type != Asset::kTypeDebtLoan || showDebtLoan) {
                    AssetItem head;
                    head.type = asset.type;
                    // Debts and loans start unfolded on each load, whatever was remembered; their
                    // rows are added as visible too.
                    head.visible = asset.type == Asset::kTypeDebtLoan ? true : visible;
                    itemList.append(head);
                    header = int(itemList.size()) - 1;
                }
            }
            // Must run before the positions are cleared below, as they still point to the last row
            // of the group that just ended.
            markLast();
        }
        previousItem = previousRow = -1;
        // Assets left out of the count still get their row but add to no sum.
        const bool counted = asset.incount == 1;
        const QString code = assetStatCurrencyOf(asset, base);
        switch (asset.type) {
        case Asset::kTypeCredit: {
            if (counted) {
                double balance = asset.money;
                if (assetStatHasPlans(asset)) {
                    const double plans = asset.getInstallMoney();
                    installMoney = Decimal::add(installMoney, plans);
                    // Outstanding plans are owed on top of the balance: money of -500 with plans
                    // of 300 gives -800.
                    balance = Decimal::sub(balance, plans);
                }
                // An overpaid card counts as money owned, so totalCreditSet never takes a positive
                // amount.
                if (balance >= 0)
                    totalMoneySet->record(code, balance);
                else
                    totalCreditSet->record(code, balance);
                groupSet.record(code, balance);
            }
            appendRow(asset, visible);
            break;
        }
        case Asset::kTypeDebtLoan: {
            if (showDebtLoan) appendRow(asset, true);
            // The row is already added at this point, so finished or uncounted entries are listed
            // without entering the sums.
            if (asset.status == Asset::kStatusFinished || !counted) break;
            const double principal = asset.loanInfo ? asset.loanInfo->money.value_or(0) : 0;
            if (asset.stype == Asset::kSTypeDebt) {
                // Only what is still owed is recorded, while the principal below counts in any
                // case. Debts stay out of totalCreditSet because getTotalLiability adds debtLeft
                // itself.
                if (asset.money < 0) debtLeftSet.record(code, asset.money);
                debtTotalSet.record(code, principal);
            } else if (asset.stype == Asset::kSTypeLoan) {
                loanLeftSet.record(code, asset.money);
                loanTotalSet.record(code, principal);
                // A loan is money owed to the user, in its own currency.
                totalMoneySet->record(code, asset.money);
            }
            // The group sum nets both sides: a debt of -200 and a loan of 500 give 300.
            groupSet.record(code, asset.money);
            break;
        }
        // Adds neither a row nor an amount.
        case 6:
            break;
        default:
            appendRow(asset, visible);
            if (counted) {
                totalMoneySet->record(code, asset.money);
                groupSet.record(code, asset.money);
            }
            break;
        }
        previousType = asset.type;
    }
    // No type change follows the last group, so its header gets the sums here.
    if (withGroup && header >= 0) itemList[header].currencySet = groupSet;
    markLast();
    _convertDebtLoan();
}

// Only the debt and loan figures are stored in converted form and need redoing; the getters read
// the new map on their next call.
void AssetStat::setPriceMap(std::optional<CurrencyPriceMap> map) {
    priceMap = std::move(map);
    _convertDebtLoan();
}

void AssetStat::_convertDebtLoan() {
    const CurrencyPriceMap* map = priceMap ? &*priceMap : nullptr;
    debtLeft = CurrencyConvertor::convertMoneyToBase(map, debtLeftSet.currencyMap);
    loanLeft = CurrencyConvertor::convertMoneyToBase(map, loanLeftSet.currencyMap);
    debtTotal = CurrencyConvertor::convertMoneyToBase(map, debtTotalSet.currencyMap);
    loanTotal = CurrencyConvertor::convertMoneyToBase(map, loanTotalSet.currencyMap);
}

// Gives cards that share a limit one common balance, in three passes: add up per main card, hand
// the sum to the sharing cards, then to the main cards. Sums start from money and plans, not from
// an earlier shareMoney, so running it again does not add up twice.
void AssetStat::processSharedLimit(QList<Asset>& list, const QHash<qint64, int>& cards,
                                   const std::optional<CurrencyPriceMap>& priceMap) {
    QHash<qint64, double> sums;
    QList<qint64> received;
    QList<int> sharing;
    const QString base = UserApiConfigs::getBaseCurrency();
    QList<int> order = cards.values();
    // The hash yields its values in no fixed order; sorting makes the rounded sums come out the
    // same each time.
    std::sort(order.begin(), order.end());
    for (int index : order) {
        const Asset& card = list[index];
        double a = card.money;
        if (assetStatHasPlans(card)) a = Decimal::sub(a, card.getInstallMoney());
        const bool shares = card.creditInfo && card.creditInfo->shareid;
        // A main card that already carries shareMoney takes the longer path, so it lands in
        // received and its old value is replaced even when no card shares with it any more.
        if (!shares && !(card.creditInfo && card.creditInfo->shareMoney)) {
            sums[card.assetId] = Decimal::round(Decimal::add(sums.value(card.assetId, 0), a), 2);
            continue;
        }
        qint64 targetId = card.assetId;
        if (shares) {
            targetId = *card.creditInfo->shareid;
            sharing.append(index);
        }
        const auto target = cards.constFind(targetId);
        if (target != cards.cend() && priceMap && !priceMap->isEmpty()) {
            const QString from = assetStatCurrencyOf(card, base);
            const QString to = assetStatCurrencyOf(list[*target], base);
            const auto* fromPrice = priceMap->find(from);
            const auto* toPrice = priceMap->find(to);
            // Converts into the main card's currency through both base prices: -10 at a baseprice
            // of 7, for a main card at 1, adds -70. The check on the divisor prevents a division
            // by zero.
            if (from != to && fromPrice && toPrice && *fromPrice && *toPrice && (*toPrice)->baseprice > 0)
                a = Decimal::round(a * ((*fromPrice)->baseprice / (*toPrice)->baseprice), 2);
        }
        sums[targetId] = Decimal::round(Decimal::add(sums.value(targetId, 0), a), 2);
        if (!received.contains(targetId)) received.append(targetId);
    }
    for (int index : sharing) {
        Asset& card = list[index];
        const qint64 mainId = *card.creditInfo->shareid;
        const auto main = cards.constFind(mainId);
        // Holds a copy of the main card, so it does not depend on the list's lifetime. When the
        // main card is absent this is null, yet the cards sharing that id still get their common
        // sum.
        card.creditInfo->shareAsset = main == cards.cend() ? nullptr : std::make_shared<const Asset>(list[*main]);
        card.creditInfo->shareMoney = sums.value(mainId, 0);
    }
    for (qint64 id : received) {
        const auto found = cards.constFind(id);
        if (found == cards.cend()) continue;
        Asset& card = list[*found];
        // A main card may come without credit info, which is created here to hold the sum.
        if (!card.creditInfo) {
            card.creditInfo = CreditInfo();
            card.creditInfo->statein = 0;
        }
        card.creditInfo->shareMoney = sums.value(id, 0);
    }
}

// Finds the header by its address, so item must be the element inside itemList for its rows to
// follow. A copy only flips itself and, if asked, the stored setting.
void AssetStat::toggleGroupVisible(AssetItem& item, bool saveSetting) {
    for (int i = 0; i < itemList.size(); ++i)
        if (&itemList[i] == &item) return toggleGroupVisibleAt(i, saveSetting);
    if (!item.isHeader()) return;
    item.visible = !item.visible;
    if (saveSetting) KV::saveUserBool(_visibleTypeKey(item.type), item.visible);
}

void AssetStat::toggleGroupVisibleAt(int index, bool saveSetting) {
    if (index < 0 || index >= itemList.size() || !itemList[index].isHeader()) return;
    const bool visible = !itemList[index].visible;
    itemList[index].visible = visible;
    // The group's rows are those up to the next header; they take the header's new state instead
    // of each being flipped.
    for (int i = index + 1; i < itemList.size() && !itemList[i].isHeader(); ++i) itemList[i].visible = visible;
    // Written under the key that setAssetList reads with restoreToggle.
    if (saveSetting) KV::saveUserBool(_visibleTypeKey(itemList[index].type), visible);
}

bool AssetStat::needConvertCurrency() const {
    return CurrencyConvertor::needConvert(priceMap ? &*priceMap : nullptr);
}

// Without rates every total read through here is 0, so callers check needConvertCurrency before
// showing one as final.
double AssetStat::_inBase(const std::optional<AssetCurrencySet>& set) const {
    if (!set || !priceMap || priceMap->isEmpty()) return 0;
    return set->getMoneyInBase(&*priceMap);
}

double AssetStat::getTotalMoney() const { return _inBase(totalMoneySet); }
double AssetStat::getTotalCredit() const { return _inBase(totalCreditSet); }
double AssetStat::getTotalLiability() const { return Decimal::add(getTotalCredit(), debtLeft); }
// A plain addition gives the net figure because liabilities are negative: 1000 owned, cards at
// -300 and debts at -200 leave 500.
double AssetStat::getLeft() const { return Decimal::add(getTotalMoney(), getTotalLiability()); }
double AssetStat::groupMoney(const AssetItem& header) const { return _inBase(header.currencySet); }

// Looks at the currencies in the rate map, not at the assets, so it is false until rates are set.
bool AssetStat::hasMultipleCurrency() const {
    if (!priceMap) return false;
    const QString base = UserApiConfigs::getBaseCurrency();
    for (const QString& code : priceMap->codes())
        if (code != base) return true;
    return false;
}
