/*
 * Turns the bill choices of a deposit into the JSON object sent with it; the ordered type keeps
 * insertion order, so the order of the assignments is the key order sent.
 */
#include "savingplan/deposit/saving_plan_deposit_bill_info.h"

#include "bean/json_utils.h"

nlohmann::ordered_json SavingPlanDepositBillInfo::toBillMap(const SavingPlanDepositBillInfo* info) {
    using Json = nlohmann::ordered_json;
    Json map = Json::object();
    if (!info) return map;
    if (info->images) {
        Json list = Json::array();
        for (const QString& key : *info->images) list.push_back(key.toStdString());
        map["images"] = list;
    } else {
        map["images"] = nullptr;
    }
    // An absent conversion is passed on as a null pointer.
    if (const auto extra = CurrencyValues::toCurrencyExtra(info->currencyValues ? &*info->currencyValues : nullptr))
        map["currency"] = extra->toJson();
    if (info->tags && !info->tags->isEmpty()) {
        Json ids = Json::array();
        for (const Tag& tag : *info->tags) ids.push_back(tag.id.toStdString());
        map["tags"] = ids;
    }
    // Json() is a JSON null, so the key stays present without an account.
    map["outAssetId"] = info->outAsset ? Json(info->outAsset->assetId) : Json();
    map["inAssetId"] = info->inAsset ? Json(info->inAsset->assetId) : Json();
    map["bookId"] = info->book.bookId;
    return map;
}
