#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "bean/asset.h"

class StatSet;

// The texts of an asset detail page's header card, worked out without any
// widget so that the page only lays them out.
struct AssetDetailHeaderCell {
    QString title;
    QString value;
    bool isSet = false;        // false: the value is "Not set", drawn small
    bool opensShared = false;  // a tap opens the shared-limit card list
};

struct AssetDetailHeaderTexts {
    QString caption;           // "Balance", "Current Debt", "No Debt", "Surplus Repayment"
    bool captionAccent = false;  // "Surplus Repayment" is drawn in the secondary colour
    QString amount;            // with the currency sign; "-" for a negative amount
    std::optional<QString> installment;  // "( 500.00 installment)" when plans hold money
    QList<AssetDetailHeaderCell> cells;  // credit cards: limit, statement day, repayment date

    // `sign` is the asset's currency sign (empty for the base currency while
    // multi-currency is off). The repayment date is the next one on or after
    // the clock's today.
    static AssetDetailHeaderTexts of(const Asset& asset, const QString& sign);
    // The next repayment date of a card in the locale's short month-and-day
    // form; "Not set" when the card has none.
    static QString getPayDate(const Asset& asset);
    // Whether a card belongs to a group that shares one limit.
    static bool isSharedLimit(const Asset& asset);
};

// The breakdown of a bill group's movements into and out of its asset: the
// two totals and the rows of the summary menu, each only when its amount is
// above 0, inflow rows first.
struct InOutDetailRow {
    QString label;
    double amount = 0;
};

struct InOutDetails {
    double inflow = 0;
    double outflow = 0;
    QList<InOutDetailRow> inflowRows;
    QList<InOutDetailRow> outflowRows;

    static InOutDetails of(const StatSet& stat);
    // The face of the menu: "Inflow: 1.00" and "Outflow: 2.00".
    static QString inflowText(double amount, const QString& sign);
    static QString outflowText(double amount, const QString& sign);
};

// The cells of a debt's or loan's header card, in order: what is left, the
// principal, what was paid or received, the interest, the loan and
// repayment dates when set, the date it was added, whether it counts in the
// totals and, once finished, the finish date (with its hint). Amounts carry
// no currency sign.
struct DebtDetailHeaderCell {
    QString title;
    QString value;
    bool main = false;             // the first cell, drawn larger
    std::optional<QString> hint;   // an info icon whose tap shows this text
};

struct DebtAssetDetailHeaderTexts {
    // `totals` are the sums of the page's bill list (for the interest).
    static QList<DebtDetailHeaderCell> cells(const Asset& asset, const StatSet& totals);
};
