#pragma once

#include <QString>
#include <optional>

class Asset;
class Bill;

// Display signs of currency codes for money texts. Signs show only while the
// user's multi-currency switch is on; otherwise every sign is the empty text.
class CurrencyHelper {
public:
    // The sign of the code (the base currency for none or empty); "¤" for a
    // code not in the table; empty while multi-currency is off.
    static QString getCurrencySign(const std::optional<QString>& code);
    // The base currency's sign while multi-currency is on, else the default
    // (empty when none).
    static QString getBaseCurrencySign(const std::optional<QString>& defValue = std::nullopt);
    // The sign common to money texts, kept until resetBaseCurrency.
    static QString getCommonCurrencySign();
    // Forgets the common sign; the next read computes it again. Called
    // whenever the base currency or the multi-currency switch changes.
    static void resetBaseCurrency();

    // The sign of the asset's currency (the base currency when it has none);
    // empty for no asset and while multi-currency is off.
    static QString getAssetSign(const Asset* asset);
    // The currency code of the bill's amount: the source currency of its
    // currency data, else the base currency.
    static QString getBillCurrencySymbol(const Bill& bill);
    // The asset's balance as a money text with the asset's sign.
    static QString getAssetMoneyFormat(const Asset& asset);

    // The sign of the code in the table; none for a code not in it.
    static std::optional<QString> tableSign(const QString& code);
    // The number of codes in the table.
    static int tableSize();
};
