#pragma once

#include <QAbstractListModel>
#include <QList>
#include <optional>

#include "bean/currency.h"
#include "currency/currency_price_map.h"

// Currencies with the price each row shows (none: no price column), in the
// order given. Row shapes: the last row of a card group gets rounded bottom
// corners when `roundLast` is set.
class CurrencyListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SymbolRole = Qt::UserRole + 1, SelectedRole, PriceRole };

    using QAbstractListModel::QAbstractListModel;

    // The rows; with a price map each row shows its price from it.
    void setCurrencies(QList<Currency> currencies, const std::optional<CurrencyPriceMap>& priceMap);
    // Changes one row's selection in place (no re-sorting).
    void setSelected(int row, int iscommon);
    const Currency* currencyAt(int row) const;
    std::optional<double> priceAt(int row) const;
    const QList<Currency>& currencies() const { return _currencies; }
    // The rows' prices again from a new map (the base currency changed).
    void reprice(const std::optional<CurrencyPriceMap>& priceMap);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<Currency> _currencies;
    QList<std::optional<double>> _prices;
};

// Currency codes with an amount each, converted at a price map's rates.
class CurrencyConvertListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(const CurrencyMoneyMap& amounts, const std::optional<CurrencyPriceMap>& priceMap);
    QString codeAt(int row) const;
    double amountAt(int row) const;
    const CurrencyPriceMap* priceMap() const { return _priceMap ? &*_priceMap : nullptr; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    CurrencyMoneyMap _amounts;
    std::optional<CurrencyPriceMap> _priceMap;
};
