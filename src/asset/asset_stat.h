#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "asset/asset_currency_set.h"
#include "bean/asset.h"
#include "currency/currency_price_map.h"

// One entry of an asset list: a group header (type 1 or more, no asset) or
// an asset row (type -1).
class AssetItem {
public:
    int type = -1;
    std::optional<Asset> asset;
    // Header: the group is expanded. Row: the row is shown.
    bool visible = true;
    // Header: the per-currency sum of the group.
    std::optional<AssetCurrencySet> currencySet;

    bool isHeader() const { return type > 0 && !asset; }
};

// What the asset screens show of a list of assets: the rows in display
// order grouped by type, the per-currency totals of assets and card debt,
// the installments still owed on cards, the debt and loan totals, and the
// combined balance of cards that share one credit limit.
class AssetStat {
public:
    using SortCallback = std::function<int(const Asset&, const Asset&)>;

    std::optional<AssetCurrencySet> totalMoneySet;
    std::optional<AssetCurrencySet> totalCreditSet;
    double installMoney = 0;
    double debtLeft = 0;
    double loanLeft = 0;
    double debtTotal = 0;
    double loanTotal = 0;
    QList<Asset> assetList;
    QList<AssetItem> itemList;
    std::optional<CurrencyPriceMap> priceMap;
    // The debt and loan sums per currency; the four doubles above are
    // these in the base currency at priceMap.
    AssetCurrencySet debtLeftSet;
    AssetCurrencySet loanLeftSet;
    AssetCurrencySet debtTotalSet;
    AssetCurrencySet loanTotalSet;

    // Fills the stat from the list (sorted in place). `status` -1 lets every
    // status through; the others only take part in the shared limits.
    void setAssetList(QList<Asset>& list, int status, bool showDebtLoan, bool withGroup,
                      std::optional<CurrencyPriceMap> priceMap = std::nullopt, bool restoreToggle = true,
                      bool sortByType = true, const SortCallback& sortCallback = {});
    // Folds or unfolds the header's group (headers only); the state is kept
    // in the user's preferences when `saveSetting`.
    void toggleGroupVisible(AssetItem& item, bool saveSetting = true);
    // The same for the header at the index of itemList.
    void toggleGroupVisibleAt(int index, bool saveSetting = true);
    bool needConvertCurrency() const;
    // New rates (fresh from the server): the debt and loan sums follow.
    void setPriceMap(std::optional<CurrencyPriceMap> map);

    // The totals in the base currency; 0 without rates.
    double getTotalMoney() const;
    double getTotalCredit() const;
    double getTotalLiability() const;
    double getLeft() const;
    bool hasMultipleCurrency() const;
    // The group sum of a header in the base currency; 0 without rates.
    double groupMoney(const AssetItem& header) const;

    // The preference of a group's expanded state.
    static QString _visibleTypeKey(int type);

    // Gives the cards on one credit limit their combined balance, in the
    // main card's currency; the cards are those of `list` at the indexes.
    static void processSharedLimit(QList<Asset>& list, const QHash<qint64, int>& cards,
                                   const std::optional<CurrencyPriceMap>& priceMap);

private:
    void _reset();
    void _convertDebtLoan();
    double _inBase(const std::optional<AssetCurrencySet>& set) const;
};
