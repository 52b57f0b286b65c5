#pragma once

#include <optional>

#include "asset/asset_currency_set.h"
#include "currency/currency_price_map.h"
#include "ui/widget/model_list_sheet.h"

class CurrencyConvertListModel;

// A total broken down by currency, each amount converted to the base
// currency at the page's rates; its "Rate" action opens currency
// management. Picking a row does nothing.
class CurrencySetDetailSheet : public ModelListSheet {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> title;
        std::optional<QString> subTitle;
        bool shrinkWrap = false;
    };

    CurrencySetDetailSheet(Options options, std::optional<AssetCurrencySet> moneySet,
                           std::optional<CurrencyPriceMap> priceMap, QWidget* parent = nullptr);

    // Opens it as the asset list does: "Conversion details", the update
    // tips, shrink-wrapped.
    static void show(QWidget* context, std::optional<AssetCurrencySet> moneySet, std::optional<CurrencyPriceMap> priceMap);

    CurrencyConvertListModel* model() const { return _model; }
    // The set's amount of the code; 0 when the set or the code is missing.
    double getValue(const QString& code) const;

private:
    CurrencyConvertListModel* _model = nullptr;
    std::optional<AssetCurrencySet> _moneySet;
    int _baseListener = 0;

public:
    ~CurrencySetDetailSheet() override;
};
