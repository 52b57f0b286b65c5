#pragma once

#include <QString>
#include <optional>

#include "asset/asset_stat.h"

// The figures of the asset list's totals card, as shown: "Converting..."
// in all three while a currency of the list has no rate, else the amounts
// with the base currency's sign.
struct AssetTopHeaderTexts {
    QString net;
    QString total;
    QString debt;
    // A tap on the total breaks it down per currency.
    bool totalOpensDetail = false;
    // A tap on the debt shows its two parts.
    bool debtOpensDetail = false;

    // `converting`: new rates are on their way.
    static AssetTopHeaderTexts of(const AssetStat& stat, bool converting);
    // The two lines of the total-debt dialog: the debts, then the cards.
    static QString debtDetailMessage(const AssetStat& stat);
};

// The small texts of the asset list's rows.
class AssetListTexts {
public:
    // A group header's sum with the common sign; empty while converting.
    static QString groupSum(const AssetStat& stat, const AssetItem& header, bool converting);
    // The installment row's amount (the total as a debt, no sign); none
    // when nothing is owed on plans, so the row is left out.
    static std::optional<QString> installmentText(double installMoney);
};

// The summary of a debt or loan list: what is still to pay (or receive),
// the principals, how many are listed and the share already repaid.
struct DebtLoanSummary {
    int stype = 51;
    double left = 0;
    double total = 0;
    int count = 0;
    // Repaid share of the principals, held between 0 and 1.
    double share = 0;

    static DebtLoanSummary of(const AssetStat& stat, int stype);
    bool isDebt() const { return stype == 51; }
    // "Remaining to Pay" or "Remaining to Receive".
    QString caption() const;
    QString leftText() const;
    // "Total 3 Items, Total Debt 1,000.00".
    QString line() const;
    // The share times 100 with two decimals and "%": "75.00%".
    QString shareText() const;
};

// What a credit card's row shows of its limit: whether it has one (its own
// or, when it shares one, the main card's), the available amount (0 when
// more is owed than the limit), the bar's fill and whether it is drawn in
// the spending colour.
struct AssetCreditFigures {
    bool hasLimit = false;
    double limit = -1;
    double available = 0;
    double fraction = 0;
    bool overdrawn = false;
    // "Available:" with the sign of the card whose limit is used; empty
    // without a limit.
    QString availableText;

    static AssetCreditFigures of(const Asset& card);
};

// A credit card's payment reminder: "Not set", "Repaid", nothing while
// nothing is owed, or the days left; alerting (the spending colour) one to
// three days before the payment day.
struct AssetPayReminder {
    QString text;
    bool alert = false;

    static AssetPayReminder of(const Asset& card);
};
