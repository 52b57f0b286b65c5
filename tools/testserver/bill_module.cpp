/*
 * Books a refund of a bill, or edits an earlier one, and links the two bills in the sync module's
 * store. The request is checked in full first; then the refund is stored with "refundsid" naming
 * its source, and the source is stored with the refund's amount in "rfds".
 */
#include "bill_module.h"

#include <cmath>

#include "bill_links.h"
#include "json_fields.h"
#include "sync_module.h"

BillModule::BillModule(ServerState& state, SyncModule* bills)
    : EndpointModule(state, {{"bill/refund2", "uid did v"}}), _bills(bills) {}

ServerReply BillModule::answer(const QString&, const ServerRequest& request) {
    const QString uid = uidOf(request);
    const auto v = jsonField(request, "v");
    if (!_bills) return refuse(QStringLiteral("no bill store"));
    // The order of the tests matters: "money" may be read from the constant object only once it is
    // known to be there.
    if (!v || !v->is_object() || !v->contains("money") || !(*v)["money"].is_number() || !v->contains("time"))
        return refuse(QStringLiteral("v must hold the refund's money and time"));
    const double money = (*v)["money"].get<double>();
    if (!std::isfinite(money) || money <= 0) return refuse(QStringLiteral("the refund's money must be above 0"));
    const auto time = readJsonId((*v)["time"]);
    if (!time || *time < 0) return refuse(QStringLiteral("the refund's time must be a time in seconds"));
    JsonFields::check(*v, {{"remark", "s"}, {"images", "a"}, {"currency", "o"}, {"tags", "a"}}, QStringLiteral("v"));

    const qint64 sourceId = intField(request, "did").value_or(-1);
    auto source = _bills->findBill(uid, sourceId);
    const qint64 sourceType = source ? bill_links::idOf(*source, "type") : -1;
    // Only bills of type 0 and 5 can be refunded, so a refund itself, type 20, cannot be.
    if (!source || (sourceType != 0 && sourceType != 5))
        return refuse(QStringLiteral("bill %1 is not a refundable bill of the user").arg(sourceId));
    const qint64 assetId = v->contains("assetid") ? readJsonId((*v)["assetid"]).value_or(-1) : -1;
    if (assetId > 0 && findRecord(QStringLiteral("asset"), uid, QStringLiteral("assets"), QString::number(assetId)).is_null())
        return refuse(QStringLiteral("the refund's asset is not the user's"));
    std::optional<Json> edited;
    if (v->contains("billid")) {
        const auto id = readJsonId((*v)["billid"]);
        edited = id ? _bills->findBill(uid, *id) : std::nullopt;
        // The edited bill must be a refund of this very source, because its id is reused below and
        // changeBill() would otherwise be given another bill's id.
        if (!edited || bill_links::idOf(*edited, "type") != 20 ||
            bill_links::idOf(bill_links::extraOf(*edited), "refundsid") != sourceId)
            return refuse(QStringLiteral("billid is not a refund of this bill"));
    }

    const qint64 now = bill_links::nowSeconds();
    // An edit starts from the old extra data, so entries that this request does not know survive.
    Json extra = edited ? bill_links::extraOf(*edited) : Json::object();
    extra["refundsid"] = sourceId;
    // Without a currency in the request an earlier conversion is dropped, since it belonged to the
    // old amount.
    if (v->contains("currency") && (*v)["currency"].is_object()) extra["curr"] = (*v)["currency"];
    else extra.erase("curr");
    extra["tags"] = v->contains("tags") ? (*v)["tags"] : Json();
    Json bill;
    // Keeping the id makes the later setSubAmount() overwrite the entry: a refund edited from 30
    // to 20 leaves 20 in "rfds", not 50.
    bill["id"] = edited ? bill_links::idOf(*edited, "id") : newId();
    bill["userid"] = uid.toStdString();
    bill["bookid"] = bill_links::idOf(*source, "bookid");
    bill["type"] = 20;
    bill["remark"] = JsonFields::text(*v, "remark", QString()).toStdString();
    bill["money"] = money;
    bill["status"] = 1;
    if (source->contains("cateid")) bill["cateid"] = (*source)["cateid"];
    bill["time"] = *time;
    // An edit keeps the first creation time and moves only "updatetime".
    bill["createtime"] = edited ? bill_links::idOf(*edited, "createtime", now) : now;
    bill["updatetime"] = now;
    bill["assetid"] = assetId > 0 ? assetId : -1;
    bill["extra"] = extra;
    bill["images"] = v->value("images", Json());
    _bills->changeBill(uid, bill);

    bill_links::setSubAmount(*source, "rfds", bill["id"].get<qint64>(), money);
    (*source)["updatetime"] = now;
    _bills->changeBill(uid, *source);
    return ok(listData(Json::array({*source, bill})));
}
