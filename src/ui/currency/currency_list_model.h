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

    // Rows ahead of the currencies that hold a page's own widgets (a
    // header that scrolls with the list); they carry no data. Rows are
    // counted with them: the first currency is row `leadingRows()`.
    void setLeadingRows(int count);
    int leadingRows() const { return _leading; }
    // The rows; with a price map each row shows its price from it. With
    // leading rows only the currency rows are replaced, so the widgets of
    // the leading rows stay where they are.
    void setCurrencies(QList<Currency> currencies, const std::optional<CurrencyPriceMap>& priceMap);
    // Changes one row's selection in place (no re-sorting).
    void setSelected(int row, int iscommon);
    // None for a leading row or a row past the end.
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
    int _leading = 0;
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
