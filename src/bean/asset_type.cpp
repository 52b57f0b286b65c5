/*
 * Converts asset types between JSON and records, and maps the type codes of Asset to display names
 * in the current language. All five fields are optional in both directions, so a none value is
 * still written as a null key.
 */
#include "bean/asset_type.h"

#include "bean/asset.h"
#include "bean/json_utils.h"
#include "generated/l10n/s.h"

using namespace json_utils;

AssetType AssetType::fromJson(const Json& map) {
    requireMap(map, "asset type");
    AssetType t;
    t.icon = optText(map, "icon");
    t.name = optText(map, "name");
    t.type = optInt32(map, "type");
    t.stype = optInt32(map, "stype");
    t.c = optText(map, "c");
    return t;
}

Json AssetType::toJson() const {
    Json j = Json::object();
    j["icon"] = nullable(icon);
    j["name"] = nullable(name);
    j["type"] = nullable(type);
    j["stype"] = nullable(stype);
    j["c"] = nullable(c);
    return j;
}

// None becomes 0, which matches no type constant and so ends at "--". The text is looked up on
// each call and should not be kept across a language change.
QString AssetType::getTypeName(std::optional<int> type) {
    const S& s = S::current();
    switch (type.value_or(0)) {
    case Asset::kTypeMoney:
        return s.asset_type_money();
    case Asset::kTypeCredit:
        return s.asset_type_credit();
    case Asset::kTypeRecharge:
        return s.asset_type_recharge();
    case Asset::kTypeInvest:
        return s.asset_type_invest();
    case Asset::kTypeDebtLoan:
        return s.asset_type_debtloan();
    default:
        return QStringLiteral("--");
    }
}
