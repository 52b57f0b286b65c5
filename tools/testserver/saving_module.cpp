/*
 * Keeps saving plans as records that hold their deposits in a "transactions" list, and ties a
 * deposit to its transfer bill through "billid". answer handles the paths one after another: list,
 * reorder, submit and canceldeposit return early, so the plan lookup after them serves delete and
 * deposit. _transferBill makes the bill of a new deposit and passes it to the booking callback,
 * and _dropBillOf gives the stored id to the drop callback when the deposit or its plan goes.
 */
#include "saving_module.h"

#include "json_fields.h"

#include <QDateTime>
#include <cmath>

SavingModule::SavingModule(ServerState& state, BookBill bookBill, DropBill dropBill)
    : EndpointModule(state, {
                                {"saving/deposit", "uid did amount time", "billInfo remark"},
                                {"saving/list", "uid"},
                                {"saving/reorder", "uid v"},
                                {"saving/canceldeposit", "uid", "did"},
                                {"saving/delete", "uid did deleteBills"},
                                {"saving/submit", "uid mode name rule", "did currency remark icon color"},
                            }),
      _bookBill(std::move(bookBill)),
      _dropBill(std::move(dropBill)) {}

namespace {

// An account or book id given as a JSON integer or decimal text.
std::optional<qint64> savingModuleId(const nlohmann::ordered_json& value) {
    // Text must be a whole number: "15" gives 15, while "15a" or an empty text gives none.
    if (value.is_number_integer()) return value.get<qint64>();
    if (value.is_string()) {
        bool ok = false;
        const qint64 id = QString::fromStdString(value.get<std::string>()).toLongLong(&ok);
        if (ok) return id;
    }
    return std::nullopt;
}

}  // namespace

ServerState::Json SavingModule::_transferBill(const QString& uid, const Json& billInfo, double amount, qint64 time,
                                              const Json& remark) {
    if (!billInfo.is_object()) return nullptr;
    const auto idOf = [&billInfo](const char* key) {
        return billInfo.contains(key) ? savingModuleId(billInfo[key]) : std::nullopt;
    };
    // An id that is missing or unreadable counts as none. One account is enough: with only
    // inAssetId 9 the bill gets fromid -1 and targetid 9.
    const std::optional<qint64> out = idOf("outAssetId"), in = idOf("inAssetId");
    if (!out && !in) return nullptr;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    Json bill;
    bill["id"] = newId();
    bill["userid"] = uid.toStdString();
    bill["bookid"] = idOf("bookId").value_or(-1);
    bill["type"] = 2;
    bill["remark"] = remark;
    bill["money"] = amount;
    bill["status"] = 1;
    bill["cateid"] = nullptr;
    bill["time"] = time;
    bill["createtime"] = now;
    bill["updatetime"] = now;
    bill["assetid"] = -1;
    bill["fromid"] = out.value_or(-1);
    bill["targetid"] = in.value_or(-1);
    bill["images"] = billInfo.contains("images") && billInfo["images"].is_array() ? billInfo["images"] : Json();
    if (billInfo.contains("currency") && billInfo["currency"].is_object())
        bill["extra"] = Json{{"currency", billInfo["currency"]}};
    // The bill is handed over before answer stores the deposit, so nothing after this call may
    // refuse the request, or the bill would stand without its deposit.
    if (_bookBill) _bookBill(uid, bill);
    return bill;
}

// A deposit made without a bill has a null "billid", from which savingModuleId gives none, so
// nothing is dropped for it.
void SavingModule::_dropBillOf(const QString& uid, const Json& deposit) {
    if (!_dropBill || !deposit.is_object() || !deposit.contains("billid")) return;
    if (const auto id = savingModuleId(deposit["billid"])) _dropBill(uid, *id);
}

ServerReply SavingModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    const QString module = QStringLiteral("saving");
    const QString name = QStringLiteral("plans");
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (path == QLatin1String("saving/list")) return ok(listData(collection(module, uid, name)));
    if (path == QLatin1String("saving/reorder")) {
        const auto v = jsonField(request, "v");
        if (!v || !v->is_array()) return refuse(QStringLiteral("v must be a list of ids"));
        Json sorted = reordered(collection(module, uid, name), *v, "planid");
        // The positions are numbered anew from 0, so three plans get 0, 1 and 2 whatever they held
        // before.
        for (size_t i = 0; i < sorted.size(); ++i) sorted[i]["sort"] = int(i);
        setCollection(module, uid, name, sorted);
        return ok();
    }
    if (path == QLatin1String("saving/submit")) {
        const auto rule = jsonField(request, "rule");
        if (!rule || !rule->is_object()) return refuse(QStringLiteral("rule must be a JSON object"));
        const QString id = textField(request, "did");
        Json plan = id.isEmpty() ? Json() : findRecord(module, uid, name, id, "planid");
        if (!id.isEmpty() && plan.is_null()) return notFound(QStringLiteral("saving plan"));
        // A null plan here means that no did was sent, since an unknown one was refused above. The
        // first assignment turns the null into an object.
        if (plan.is_null()) {
            plan["createtime"] = now;
            plan["status"] = 1;
            plan["transactions"] = Json::array();
        }
        plan["mode"] = textField(request, "mode").toStdString();
        plan["name"] = textField(request, "name").toStdString();
        plan["rule"] = *rule;
        for (const char* key : {"currency", "remark", "icon", "color"}) {
            // A field that was not sent becomes null, also on an existing plan, so a submit
            // without "icon" clears the earlier icon.
            const auto value = request.field(QString::fromLatin1(key));
            plan[key] = value ? Json(value->toStdString()) : Json();
        }
        plan["updatetime"] = now;
        return ok(upsertRecord(module, uid, name, plan, "planid", true));
    }
    if (path == QLatin1String("saving/canceldeposit")) {
        // Here did is a deposit's transid, not a plan id, so the plans are searched one by one.
        const std::string id = textField(request, "did").toStdString();
        Json plans = collection(module, uid, name);
        for (Json& plan : plans) {
            Json kept = Json::array();
            if (!plan.is_object() || !plan["transactions"].is_array()) continue;
            for (const Json& deposit : plan["transactions"]) {
                if (JsonFields::storedText(deposit, "transid") != id) kept.push_back(deposit);
                else _dropBillOf(uid, deposit);
            }
            // Fewer kept than before means that the deposit was in this plan: its list is
            // replaced, the whole collection stored and the search ended.
            if (kept.size() != plan["transactions"].size()) {
                plan["transactions"] = kept;
                setCollection(module, uid, name, plans);
                return ok();
            }
        }
        return notFound(QStringLiteral("deposit"));
    }
    const QString planId = textField(request, "did");
    Json plan = findRecord(module, uid, name, planId, "planid");
    if (plan.is_null()) return notFound(QStringLiteral("saving plan"));
    if (path == QLatin1String("saving/delete")) {
        // A missing flag becomes -1 and is refused, so the caller has to say what happens to the
        // bills.
        const qint64 deleteBills = intField(request, "deleteBills").value_or(-1);
        if (deleteBills != 0 && deleteBills != 1) return refuse(QStringLiteral("deleteBills must be 1 or 0"));
        // With 0 the plan goes and its bills stay.
        if (deleteBills == 1 && plan["transactions"].is_array())
            for (const Json& deposit : plan["transactions"]) _dropBillOf(uid, deposit);
        removeRecord(module, uid, name, planId, "planid");
        return ok(Json{{"v", 1}});
    }
    // saving/deposit
    bool isNumber = false;
    const double amount = textField(request, "amount").toDouble(&isNumber);
    if (!isNumber || !std::isfinite(amount) || amount <= 0)
        return refuse(QStringLiteral("amount must be a number above 0"));
    std::optional<Json> billInfo;
    // Leaving billInfo out is fine and gives a deposit without a bill; one that is sent but
    // malformed is refused here, before anything is booked.
    if (request.field(QStringLiteral("billInfo"))) {
        billInfo = jsonField(request, "billInfo");
        if (!billInfo || !billInfo->is_object()) return refuse(QStringLiteral("billInfo must be a JSON object"));
    }
    Json deposit;
    // Kept as text because canceldeposit compares it with the text of did.
    deposit["transid"] = std::to_string(newId());
    deposit["planid"] = planId.toStdString();
    deposit["userid"] = uid.toStdString();
    deposit["amount"] = amount;
    deposit["time"] = intField(request, "time").value_or(now);
    deposit["remark"] = request.field(QStringLiteral("remark")) ? Json(textField(request, "remark").toStdString()) : Json();
    const Json bill = billInfo ? _transferBill(uid, *billInfo, amount, deposit["time"].get<qint64>(), deposit["remark"])
                               : Json();
    deposit["billid"] = bill.is_object() ? bill["id"] : Json();
    plan["transactions"].push_back(deposit);
    upsertRecord(module, uid, name, plan, "planid", true);
    return ok(Json{{"transaction", deposit}, {"bill", bill}});
}
