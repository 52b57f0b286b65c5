#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// An asset account of the user. Only the fields that bills, currency values
// and the user log read are here so far; the rest of the record (types,
// credit and loan data, JSON forms) is still to come.
class Asset {
public:
    qint64 assetId = -1;
    QString userid;
    QString name;
    double money = 0;  // balance in the asset's currency
    // Currency code; none means the user's base currency.
    std::optional<QString> currency;
};
