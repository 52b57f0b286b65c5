/*
 * Files asset snapshots under sub-types and turns them into display rows, totals and ratios.
 * addOrUpdate() chooses the list through getSnapSubType(), and reGroup() then rebuilds rows,
 * totals and counts from those lists. The balance, ratio and change methods read just the totals,
 * so reGroup() has to run after the last snapshot is filed; newSheetFromAssetStat() keeps that
 * order. The change also needs `previous`, which the caller links.
 */
#include "asset/records/balance_sheet.h"

#include <QStringList>
#include <cmath>

#include "asset/asset_stat.h"
#include "core/config/user_api_configs.h"
#include "currency/currency_convertor.h"
#include "generated/l10n/s.h"
#include "utils/decimal.h"

// Header equality is what lets reGroup() find an existing header with contains(). A copied asset
// row does not equal its original, because addresses are compared.
bool BalanceSheetItemWrapper::operator==(const BalanceSheetItemWrapper& other) const {
    if (isGroupHeader()) return other.isGroupHeader() && type == other.type;
    if (isSubGroupHeader()) return other.isSubGroupHeader() && subType == other.subType;
    return this == &other;
}

// Equal rows hash alike, as a hash container needs. Different rows may collide, such as a group
// header of type 1 and asset id 1, and equality then tells them apart.
size_t BalanceSheetItemWrapper::hash() const {
    if (isGroupHeader()) return size_t(type);
    if (isSubGroupHeader()) return size_t(subType);
    return snap ? size_t(snap->assetId) : 0;
}

QString BalanceSheetItemWrapper::toString() const {
    // The snapshot text is put in last, so a percent sign with a number inside it is not taken for
    // a place marker.
    return QStringLiteral("type=%1;subType=%2;snap=%3")
        .arg(type)
        .arg(subType)
        .arg(snap ? snap->toString() : QStringLiteral("null"));
}

QString BalanceSheetItemWrapper::getSubTypeName(int subType) {
    const S& s = S::current();
    switch (subType) {
    case BalanceSheet::kSubTypeCash:
        return s.balance_sheet_asset_cash();
    case BalanceSheet::kSubTypeReceivable:
        return s.balance_sheet_asset_receivable();
    case BalanceSheet::kSubTypeBaoxiao:
        return s.balance_sheet_asset_baoxiao();
    case BalanceSheet::kSubTypeFixed:
        return s.balance_sheet_asset_fixed();
    case BalanceSheet::kSubTypeLiabilityShort:
        return s.balance_sheet_liability_short();
    case BalanceSheet::kSubTypeLiabilityLong:
        return s.balance_sheet_liability_long();
    default:
        return QString();
    }
}

QString BalanceSheetItemWrapper::getGroupName(int type) {
    const S& s = S::current();
    if (type == 1) return s.balance_sheet_asset();
    if (type == 2) return s.balance_sheet_liability();
    return s.group_title_other();
}

DebtRatio DebtRatio::levelLow() {
    const S& s = S::current();
    return {QStringLiteral("< 30%"), 0xFF12CC94, s.debt_ratio_low(), s.debt_ratio_low_hint()};
}

DebtRatio DebtRatio::levelNormal() {
    const S& s = S::current();
    return {QStringLiteral("30% ~ 50%"), 0xFF58EABE, s.debt_ratio_normal(), s.debt_ratio_normal_hint()};
}

DebtRatio DebtRatio::levelAlert() {
    const S& s = S::current();
    return {QStringLiteral("50% ~ 70%"), 0xFFFDAF75, s.debt_ratio_alert(), s.debt_ratio_alert_hint()};
}

DebtRatio DebtRatio::levelSerious() {
    const S& s = S::current();
    return {QStringLiteral("70% ~ 100%"), 0xFFFF8787, s.debt_ratio_serious(), s.debt_ratio_serious_hint()};
}

DebtRatio DebtRatio::levelDanger() {
    const S& s = S::current();
    return {QStringLiteral(">= 100%"), 0xFFFF6464, s.debt_ratio_danger(), s.debt_ratio_danger_hint()};
}

DebtRatio DebtRatio::getLevel(double ratio) {
    // Every comparison with not-a-number is false, so it falls through.
    if (ratio < 0.3) return levelLow();
    if (ratio < 0.5) return levelNormal();
    if (ratio < 0.7) return levelAlert();
    if (ratio < 1.0) return levelSerious();
    return levelDanger();
}

QList<DebtRatio> DebtRatio::getLevels() { return {levelLow(), levelNormal(), levelAlert(), levelSerious(), levelDanger()}; }

bool BalanceSheet::shouldAddInSheet(const Asset& asset) { return asset.incount == 1; }

bool BalanceSheet::isAssetCash(const AssetSnapshot& snap) {
    if (!snap.asset) return false;
    // A credit card counts as cash only while its value is above 0; at 0 or below it is left for
    // isLiabilityCredit().
    if (snap.asset->type == Asset::kTypeCredit) return snap.value > 0;
    return snap.asset->isCommon();
}

bool BalanceSheet::isAssetReceivable(const AssetSnapshot& snap) {
    return snap.asset && snap.asset->stype == Asset::kSTypeLoan;
}

bool BalanceSheet::isLiabilityCredit(const AssetSnapshot& snap) {
    return snap.asset && snap.asset->type == Asset::kTypeCredit;
}

bool BalanceSheet::isLiabilityDebt(const AssetSnapshot& snap) {
    return snap.asset && snap.asset->stype == Asset::kSTypeDebt;
}

// The order matters, because isLiabilityCredit() looks at the type alone. A card at 120 is caught
// by the cash test and gets 11, while one at -300 passes it and gets 21. A snapshot without an
// asset fails all four tests and gets 10.
int BalanceSheet::getSnapSubType(const AssetSnapshot& snap) {
    if (isAssetCash(snap)) return kSubTypeCash;
    if (isAssetReceivable(snap)) return kSubTypeReceivable;
    if (isLiabilityCredit(snap)) return kSubTypeLiabilityShort;
    if (isLiabilityDebt(snap)) return kSubTypeLiabilityShort;
    return kSubTypeOther;
}

QList<AssetSnapshotPtr>& BalanceSheet::_listOf(int subType) {
    for (auto& [key, list] : snapMap)
        if (key == subType) return list;
    // Adding an entry may move the vector's storage, so a reference returned earlier must not be
    // used after a new sub-type is added.
    snapMap.emplace_back(subType, QList<AssetSnapshotPtr>());
    return snapMap.back().second;
}

// Unlike _listOf(), a lookup here does not create the entry.
const QList<AssetSnapshotPtr>* BalanceSheet::snapsOf(int subType) const {
    for (const auto& [key, list] : snapMap)
        if (key == subType) return &list;
    return nullptr;
}

bool BalanceSheet::addOrUpdate(const AssetSnapshotPtr& snap) {
    // Zero values stop here, so a sheet given nothing but zeros ends up without rows and isSet()
    // stays false.
    if (!snap || snap->value == 0) return false;
    QList<AssetSnapshotPtr>& list = _listOf(getSnapSubType(*snap));
    for (const AssetSnapshotPtr& filed : list) {
        // This compares pointers, not asset ids: another snapshot object of the same asset is
        // appended as its own entry.
        if (filed == snap) {
            filed->value = snap->value;
            return true;
        }
    }
    list.append(snap);
    return true;
}

namespace {

struct BalanceSheetSide {
    int count = 0;
    double sum = 0.0;
};

}  // namespace

// Everything derived is cleared first, so repeated calls do not add up. With cash and receivables
// filed, the rows become group header 1, sub-header 11, the cash rows, sub-header 12, the
// receivable rows.
void BalanceSheet::reGroup() {
    totalAsset = 0;
    totalLiability = 0;
    assetCount = 0;
    liabilityCount = 0;
    items.clear();
    // This table sets the display order, whatever order the snapshots were filed in.
    static const std::pair<int, int> kOrder[] = {{1, kSubTypeCash},           {1, kSubTypeReceivable},
                                                 {1, kSubTypeBaoxiao},        {1, kSubTypeFixed},
                                                 {2, kSubTypeLiabilityShort}, {2, kSubTypeLiabilityLong}};
    for (const auto& [group, subType] : kOrder) {
        const QList<AssetSnapshotPtr>* list = snapsOf(subType);
        if (!list || list->isEmpty()) continue;
        BalanceSheetSide assetSide;
        BalanceSheetSide liabilitySide;
        const BalanceSheetItemWrapper groupHeader(group, kSubTypeOther);
        // The group header goes in with the group's first non-empty sub-type; later sub-types find
        // it already there.
        if (!items.contains(groupHeader)) items.append(groupHeader);
        // Liabilities get no sub-headers: their rows follow the group header directly.
        if (group == 1) {
            const BalanceSheetItemWrapper subHeader(group, subType);
            if (!items.contains(subHeader)) {
                if (!items.isEmpty()) items.last().isLast = false;
                items.append(subHeader);
            }
        }
        qsizetype lastRow = -1;
        for (const AssetSnapshotPtr& snap : *list) {
            // Snapshots are shared and their value can change after filing. A card filed as cash
            // at 50 and now at -20 no longer matches 11 and is skipped in that list.
            if (getSnapSubType(*snap) != subType) continue;
            // A row is added as the last one and loses the mark when another follows, so the mark
            // stays on the final row of the list.
            if (lastRow >= 0) items[lastRow].isLast = false;
            items.append(BalanceSheetItemWrapper(0, kSubTypeOther, snap, true));
            lastRow = items.size() - 1;
            const int stype = snap->asset ? snap->asset->stype : -1;
            // The base-currency value wins when there is one, so foreign amounts can be summed
            // with the others.
            const double amount = snap->valueInBase ? *snap->valueInBase : snap->getDisplayValue();
            bool liability = false;
            // Debts are liabilities and loans are assets whatever the sign. For a card the amount
            // decides, and what is left counts as an asset.
            if (stype == Asset::kSTypeDebt) liability = true;
            else if (stype == Asset::kSTypeLoan) liability = false;
            else if (snap->asset && snap->asset->type == Asset::kTypeCredit) liability = amount <= 0;
            BalanceSheetSide& side = liability ? liabilitySide : assetSide;
            side.count += 1;
            side.sum = Decimal::add(side.sum, amount);
        }
        // A side that sums to 0 adds no count either: amounts of 100 and -100 keep their two rows
        // but leave assetCount as it was.
        if (assetSide.sum != 0) {
            assetCount += assetSide.count;
            totalAsset = Decimal::add(totalAsset, assetSide.sum);
        }
        if (liabilitySide.sum != 0) {
            liabilityCount += liabilitySide.count;
            totalLiability = Decimal::add(totalLiability, liabilitySide.sum);
        }
    }
}

// Owed amounts are summed as negatives, hence the absolute value: assets of 1000 and liabilities
// of -300 give 700, a debt ratio of 0.3 and a percent of about 0.77.
double BalanceSheet::getTotalBalance() const { return totalAsset - std::abs(totalLiability); }

double BalanceSheet::getDebtRatio() const {
    // An asset total of 0 or below skips the division, which would fail or turn the ratio
    // negative.
    if (totalAsset > 0) return std::abs(totalLiability) / totalAsset;
    return totalLiability != 0 ? 1.0 : 0.0;
}

double BalanceSheet::getPercent() const {
    if (totalAsset <= 0) return 0;
    return totalAsset / (totalAsset + std::abs(totalLiability));
}

std::pair<double, double> BalanceSheet::getDiffValue() const {
    if (!previous) return {0.0, 0.0};
    const double before = previous->getTotalBalance();
    const double change = getTotalBalance() - before;
    // Dividing by the absolute value keeps the sign of the change: from -200 to -100 the change is
    // 100 and the fraction 0.5, not -0.5.
    const double fraction = before == 0 ? 0.0 : change / std::abs(before);
    return {change, fraction};
}

QString BalanceSheet::toString() const {
    QStringList rows;
    for (const BalanceSheetItemWrapper& item : items) rows.append(item.toString());
    return QStringLiteral("timeInSec=%1;items=[%2]").arg(timeInSec).arg(rows.join(QStringLiteral(", ")));
}

std::shared_ptr<BalanceSheet> BalanceSheet::newSheetFromAssetStat(const AssetStat& stat, const DateFilter& monthFilter) {
    const qint64 time = AssetSnapshot::getDataTimeInSec(monthFilter);
    auto sheet = std::make_shared<BalanceSheet>(time);
    const QString base = UserApiConfigs::getBaseCurrency();
    // Points into `stat`, so it is valid only while `stat` lives; null means there are no prices.
    const CurrencyPriceMap* prices = stat.priceMap ? &*stat.priceMap : nullptr;
    for (const Asset& asset : stat.assetList) {
        if (!shouldAddInSheet(asset)) continue;
        double value = 0;
        if (asset.isDebtLoan()) {
            // A debt keeps its money only at 0 or below and a loan only above 0. A debt of -500
            // stays -500, while one of 20 becomes 0 and is then dropped by addOrUpdate().
            if (asset.stype == Asset::kSTypeDebt) value = asset.money <= 0 ? asset.money : 0;
            else if (asset.stype == Asset::kSTypeLoan) value = asset.money > 0 ? asset.money : 0;
        } else {
            value = asset.getMoneyWithInstalment();
        }
        // Debts and loans carry no base-currency value; another asset in a
        // foreign currency is converted with the overview's prices.
        std::optional<double> valueInBase;
        // A missing or empty currency code is taken as the base currency, so no conversion
        // follows.
        const QString code = asset.currency && !asset.currency->isEmpty() ? *asset.currency : base;
        if (!asset.isDebtLoan() && code != base) {
            CurrencyMoneyMap money;
            money.insert(code, value);
            valueInBase = CurrencyConvertor::convertMoneyToBase(prices, money);
        }
        auto snap = std::make_shared<AssetSnapshot>(asset.assetId, AssetSnapshot::newDataId(asset, time), true, time,
                                                    asset.userid, value, asset, 0.0, false, valueInBase);
        sheet->addOrUpdate(snap);
    }
    sheet->reGroup();
    return sheet;
}
