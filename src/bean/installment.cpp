/*
 * Converts installment plans and their nested settings between JSON and records, and works out how
 * much of a plan counts against the card. The settings travel as a nested map to the server but as
 * JSON text in the local table, and fromJson accepts both through string_to_map. newInstance
 * supplies the starting values of the form. getMoneyWithFee combines two separate switches, one on
 * the plan and one in its settings.
 */
#include "bean/installment.h"

#include "bean/bill_extra.h"
#include "bean/json_utils.h"
#include "utils/decimal.h"

using namespace json_utils;

std::optional<InstallmentData> InstallmentData::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "installment data");
    InstallmentData d;
    d.cateid = optInt(map, "cateid");
    d.remark = optText(map, "remark");
    d.images = BillExtra::parseJsonImages(map);
    d.feetype = optText(map, "feetype");
    d.lefttype = optText(map, "lefttype");
    // The category may be a map or its JSON text, which is what toJson writes. The text "null"
    // decodes to null and leaves the category unset.
    if (const std::optional<Json> cate = string_to_map(member(map, "category"))) d.category = Category::fromJson(*cate);
    d.asset = optText(map, "asset");
    d.billflag = int32Or(map, "billflag", 0);
    d.feeincount = optInt32(map, "feeincount");
    d.prepay = optInt(map, "prepay");
    d.tags = BillExtra::parseJsonTags(map);
    return d;
}

Json InstallmentData::toJson() const {
    Json j = Json::object();
    j["cateid"] = nullable(cateid);
    j["remark"] = nullable(remark);
    // None and an empty list stay distinct: no images is written as null, an empty list as [].
    j["images"] = images ? Json(Json::array()) : Json();
    if (images)
        for (const QString& i : *images) j["images"].push_back(fromQString(i));
    j["feetype"] = nullable(feetype);
    j["lefttype"] = nullable(lefttype);
    j["category"] = convert_to_json(category ? &*category : nullptr, true);
    j["asset"] = nullable(asset);
    j["billflag"] = billflag;
    j["feeincount"] = nullable(feeincount);
    j["prepay"] = nullable(prepay);
    j["tags"] = tags ? Json(Json::array()) : Json();
    if (tags)
        for (const QString& t : *tags) j["tags"].push_back(fromQString(t));
    return j;
}

// Off is stored as none and not as 0, so toJson writes null for it. isFeeInCount compares with 1
// and treats both alike.
void InstallmentData::setIsFeeInCount(bool inCount) {
    if (inCount)
        feeincount = 1;
    else
        feeincount.reset();
}

std::optional<Installment> Installment::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "installment");
    Installment p;
    // Each optional field is overwritten even when its key is absent: a map without "type" gives
    // none here, not the default 1.
    p.dataId = optInt(map, "id");
    p.name = optText(map, "name");
    p.userid = optText(map, "userid");
    p.assetid = optInt(map, "assetid");
    p.type = optInt32(map, "type");
    p.startInSec = optInt(map, "starttime");
    p.updateInSec = optInt(map, "updatetime");
    p.createInSec = optInt(map, "createtime");
    p.totalCount = optInt32(map, "totalcount");
    p.count = optInt32(map, "count");
    p.totalMoney = BillExtra::parseAsDouble(member(map, "totalmoney"));
    p.totalFee = BillExtra::parseAsDouble(member(map, "totalfee"));
    p.money = BillExtra::parseAsDouble(member(map, "money"));
    p.fee = BillExtra::parseAsDouble(member(map, "fee"));
    p.status = requireInt32(map, "status");
    p.packId = optInt(map, "packid");
    p.inCount = optInt32(map, "incount");
    // Accepts the nested map of toJson as well as the text of toDbJson, so one reader serves both
    // forms.
    if (const std::optional<Json> data = string_to_map(member(map, "data"))) p.data = InstallmentData::fromJson(*data);
    return p;
}

Json Installment::_toJson(bool dataAsText) const {
    Json j = Json::object();
    j["id"] = nullable(dataId);
    j["name"] = nullable(name);
    j["userid"] = nullable(userid);
    j["assetid"] = nullable(assetid);
    j["type"] = nullable(type);
    j["starttime"] = nullable(startInSec);
    j["updatetime"] = nullable(updateInSec);
    j["createtime"] = nullable(createInSec);
    j["totalcount"] = nullable(totalCount);
    j["count"] = nullable(count);
    j["totalmoney"] = totalMoney;
    j["totalfee"] = totalFee;
    j["money"] = money;
    j["fee"] = fee;
    j["status"] = status;
    j["packid"] = nullable(packId);
    j["incount"] = nullable(inCount);
    // In the text form the category is text inside text, because InstallmentData::toJson has
    // already written it as a string. A plan without data gets the string "null", which
    // string_to_map reads back as none.
    if (dataAsText)
        j["data"] = data ? Json(data->toJson().dump()) : Json("null");
    else
        j["data"] = data ? data->toJson() : Json();
    return j;
}

Json Installment::toJson() const { return _toJson(false); }

Json Installment::toDbJson() const { return _toJson(true); }

Installment Installment::newInstance() {
    Installment p;
    InstallmentData d;
    d.feetype = InstallmentData::kFeeTypeAverage;
    d.lefttype = InstallmentData::kLeftAveFirst;
    p.data = std::move(d);
    return p;
}

// False without data or with feeincount unset, since an empty optional never equals 1.
bool Installment::isFeeInCount() const { return data && data->feeincount == 1; }

double Installment::getMoneyWithFee() const {
    // An unset incount differs from 1 as well, so such a plan counts as 0.
    if (inCount != 1) return 0;
    // With money 1000 and fee 12.5 the result is 1012.5 when the fee counts and 1000 when it does
    // not.
    return isFeeInCount() ? Decimal::add(money, fee) : money;
}

std::optional<Installment> InstallmentListParser::parseItem(const Json& item) { return Installment::fromJson(item); }
