#pragma once

#include <QList>
#include <QStringList>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "bean/currency_extra.h"

// Bill id to amount, in the order the entries were read or added.
using BillAmountMap = QList<std::pair<qint64, double>>;

// The extra data of a bill: reimbursement and refund links (a legacy
// single-value scheme and the current id-to-amount maps), the fee or coupon,
// the currency data, two flag bits and the ids of the bill's tags. The bill
// row keeps it as JSON text, the server form nests it as a map.
//
// A default-made value is what a bill gets when it first needs extra data;
// reading a map gives, for each missing key, the value noted on the field.
class BillExtra {
public:
    // Flag bits.
    static constexpr int kFlagNotCount = 1;   // left out of income and spending totals
    static constexpr int kFlagNotBudget = 2;  // left out of budgets

    int baoxiaoed = 0;                // legacy: 1 = reimbursed (absent: 0)
    qint64 baoxiaotime = 0;           // legacy reimbursement time (absent: 0)
    double baoxiaov = -1;             // legacy amount; below 0 = the whole bill (absent: -1)
    double transfee = 0;              // fee (> 0) or coupon (< 0) (absent: 0)
    std::optional<CurrencyExtra> curr;
    qint64 refundid = -1;             // legacy single refund: the refund bill (absent: -1)
    std::optional<double> refundv = 0.0;  // its amount (absent: 0, or none when refundid is present)
    std::optional<BillAmountMap> rfds;    // refund bills and their amounts
    qint64 refundsid = -1;            // on a refund bill: the bill it refunds (absent: -1)
    int flag = 0;                     // kFlag* bits (absent: 0)
    std::optional<BillAmountMap> bxs;     // reimbursement-received bills and their amounts
    qint64 bxsid = -1;                // on a reimbursement received: its source bill (absent: 0)
    std::optional<QStringList> tagIDs;

    // Reads the extra map; throws json_utils::JsonReadError on a value that
    // is not a map, and on refund or reimbursement amounts that are not numbers.
    static BillExtra fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const;

    bool hasBaoXiaoEdV2() const;
    QList<qint64> getBaoxiaoEDBillIds() const;
    int getBaoxiaoEDCount() const;

    bool hasRefunded() const;
    QList<qint64> getRefundBillIds() const;
    int getRefundCount() const;
    double getTotalRefundMoney() const;

    // True when every bit of the mask is set (a mask of 0 always is).
    bool isHasFlag(int mask) const;

    // --- lenient readers shared by the records ---------------------------
    // A number (truncated toward zero) or the text of a decimal integer;
    // null gives the default, and so does anything unreadable (logged).
    static qint64 parseAsInt(const nlohmann::ordered_json& value, qint64 defaultValue = 0);
    // A number or the text of a finite real number; null gives the default,
    // and so does anything unreadable (logged).
    static double parseAsDouble(const nlohmann::ordered_json& value, double defValue = 0);
    // "images" of a record map: none without the key; the texts of a list or
    // of the JSON text of a list, null items skipped; any other value an empty
    // list. Throws on an item that is neither null nor a text.
    static std::optional<QStringList> parseJsonImages(const nlohmann::ordered_json& map);
    // "tags" of an extra map: the text items of a list, else none.
    static std::optional<QStringList> parseJsonTags(const nlohmann::ordered_json& map);

private:
    bool _legacyRefundCounts() const;
};
