/*
 * Feeds the currency lists with rows. The first model keeps currencies and prices in two parallel
 * lists, with prices worked out when the rows are set or repriced, not on each read. Its view rows
 * are shifted by the leading rows, so lookups subtract that count and check the range. The second
 * model holds amounts by code beside an optional price map and leaves the conversion to its
 * readers.
 */
#include "ui/currency/currency_list_model.h"

#include <algorithm>

#include "currency/currency_convertor.h"

void CurrencyListModel::setLeadingRows(int count) {
    // A reset makes a view drop the widgets set on its rows, so the count has to be set before
    // such widgets are placed.
    beginResetModel();
    _leading = std::max(0, count);
    endResetModel();
}

void CurrencyListModel::setCurrencies(QList<Currency> currencies, const std::optional<CurrencyPriceMap>& priceMap) {
    // Prices are computed before the list is moved into the member, as nothing could be read from
    // it afterwards.
    QList<std::optional<double>> prices;
    prices.reserve(currencies.size());
    for (const Currency& currency : currencies)
        prices.append(priceMap ? std::optional<double>(CurrencyConvertor::getCurrencyPrice(&*priceMap, currency.symbol))
                               : std::nullopt);
    if (_leading == 0) {
        beginResetModel();
        _currencies = std::move(currencies);
        _prices = std::move(prices);
        endResetModel();
        return;
    }
    if (!_currencies.isEmpty()) {
        // Row ranges are inclusive: one leading row and three currencies give rows 1 to 3. An
        // empty list is skipped because its range would end before it starts, which Qt does not
        // allow.
        beginRemoveRows(QModelIndex(), _leading, _leading + int(_currencies.size()) - 1);
        _currencies.clear();
        _prices.clear();
        endRemoveRows();
    }
    if (!currencies.isEmpty()) {
        // Currencies and prices change together between the begin and end calls, so both lists
        // have the same length whenever the view reads them.
        beginInsertRows(QModelIndex(), _leading, _leading + int(currencies.size()) - 1);
        _currencies = std::move(currencies);
        _prices = std::move(prices);
        endInsertRows();
    }
}

void CurrencyListModel::reprice(const std::optional<CurrencyPriceMap>& priceMap) {
    for (int i = 0; i < _currencies.size(); ++i)
        _prices[i] = priceMap ? std::optional<double>(CurrencyConvertor::getCurrencyPrice(&*priceMap, _currencies[i].symbol))
                              : std::nullopt;
    if (!_currencies.isEmpty()) Q_EMIT dataChanged(index(_leading), index(_leading + int(_currencies.size()) - 1));
}

void CurrencyListModel::setSelected(int row, int iscommon) {
    const int at = row - _leading;
    // With one leading row, row 0 gives -1 and is ignored, and row 1 is the first currency.
    if (at < 0 || at >= _currencies.size()) return;
    _currencies[at].iscommon = iscommon;
    Q_EMIT dataChanged(index(row), index(row));
}

const Currency* CurrencyListModel::currencyAt(int row) const {
    const int at = row - _leading;
    // The pointer leads into the model's own list, so copy the record before calling anything that
    // changes the model.
    return at >= 0 && at < _currencies.size() ? &_currencies[at] : nullptr;
}

std::optional<double> CurrencyListModel::priceAt(int row) const {
    const int at = row - _leading;
    return at >= 0 && at < _prices.size() ? _prices[at] : std::nullopt;
}

int CurrencyListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : _leading + int(_currencies.size());
}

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
        // An invalid variant tells "no price" apart from a price of 0.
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
    // A code that is not among the amounts counts as 0.
    const double* amount = _amounts.find(codeAt(row));
    return amount ? *amount : 0;
}

int CurrencyConvertListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : _amounts.size(); }

QVariant CurrencyConvertListModel::data(const QModelIndex& index, int role) const {
    if (index.row() < 0 || index.row() >= _amounts.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return codeAt(index.row());
    return {};
}
