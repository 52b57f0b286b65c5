#include "ui/currency/currency_list_model.h"

#include "currency/currency_convertor.h"

void CurrencyListModel::setCurrencies(QList<Currency> currencies, const std::optional<CurrencyPriceMap>& priceMap) {
    beginResetModel();
    _currencies = std::move(currencies);
    _prices.clear();
    _prices.reserve(_currencies.size());
    for (const Currency& currency : _currencies)
        _prices.append(priceMap ? std::optional<double>(CurrencyConvertor::getCurrencyPrice(&*priceMap, currency.symbol))
                                : std::nullopt);
    endResetModel();
}

void CurrencyListModel::reprice(const std::optional<CurrencyPriceMap>& priceMap) {
    for (int i = 0; i < _currencies.size(); ++i)
        _prices[i] = priceMap ? std::optional<double>(CurrencyConvertor::getCurrencyPrice(&*priceMap, _currencies[i].symbol))
                              : std::nullopt;
    if (!_currencies.isEmpty()) Q_EMIT dataChanged(index(0), index(int(_currencies.size()) - 1));
}

void CurrencyListModel::setSelected(int row, int iscommon) {
    if (row < 0 || row >= _currencies.size()) return;
    _currencies[row].iscommon = iscommon;
    Q_EMIT dataChanged(index(row), index(row));
}

const Currency* CurrencyListModel::currencyAt(int row) const {
    return row >= 0 && row < _currencies.size() ? &_currencies[row] : nullptr;
}

std::optional<double> CurrencyListModel::priceAt(int row) const {
    return row >= 0 && row < _prices.size() ? _prices[row] : std::nullopt;
}

int CurrencyListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_currencies.size()); }

QVariant CurrencyListModel::data(const QModelIndex& index, int role) const {
    const Currency* currency = currencyAt(index.row());
    if (!currency) return {};
    switch (role) {
    case Qt::DisplayRole: return currency->name;
    case Qt::AccessibleTextRole: return currency->name + QLatin1Char(' ') + currency->symbol;
    case SymbolRole: return currency->symbol;
    case SelectedRole: return currency->iscommon == 1;
    case PriceRole: {
        const std::optional<double> price = priceAt(index.row());
        return price ? QVariant(*price) : QVariant();
    }
    default: return {};
    }
}

void CurrencyConvertListModel::setRows(const CurrencyMoneyMap& amounts, const std::optional<CurrencyPriceMap>& priceMap) {
    beginResetModel();
    _amounts = amounts;
    _priceMap = priceMap;
    endResetModel();
}

QString CurrencyConvertListModel::codeAt(int row) const {
    return row >= 0 && row < _amounts.size() ? _amounts.codes().at(row) : QString();
}

double CurrencyConvertListModel::amountAt(int row) const {
    const double* amount = _amounts.find(codeAt(row));
    return amount ? *amount : 0;
}

int CurrencyConvertListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : _amounts.size(); }

QVariant CurrencyConvertListModel::data(const QModelIndex& index, int role) const {
    if (index.row() < 0 || index.row() >= _amounts.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return codeAt(index.row());
    return {};
}
