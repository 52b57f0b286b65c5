#pragma once

#include <QList>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

#include "bean/asset.h"
#include "bean/book.h"
#include "bean/currency_values.h"
#include "bean/tag.h"

// The transfer bill a deposit may make: the book, the account the money
// leaves (debit) and the one it arrives in (credit), tags, images and the
// currency conversion.
class SavingPlanDepositBillInfo {
public:
    Book book{Book::kDefaultBookId, QString()};
    std::optional<Asset> outAsset;  // debit
    std::optional<Asset> inAsset;   // credit
    std::optional<QList<Tag>> tags;
    std::optional<QStringList> images;
    std::optional<CurrencyValues> currencyValues;

    // The "billInfo" map, keys in this order: "images" (null without any),
    // "currency" (only with conversion values), "tags" (the tag ids, only
    // when some are chosen), "outAssetId", "inAssetId" (null for none),
    // "bookId". Empty for no bill info.
    static nlohmann::ordered_json toBillMap(const SavingPlanDepositBillInfo* info);
};
