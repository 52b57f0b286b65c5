/*
 * Books, cancels and migrates reimbursements as pairs of linked bills in the sync module's store.
 * The source is a bill of type 5 and the reimbursement one of type 21; the link is held on both
 * sides, as "bxsid" in the reimbursement and as an entry of "bxs" in the source. answer() picks
 * one of three handlers, and each has to write both sides through changeBill() or the link is only
 * half there.
 */
#include "baoxiao_module.h"

#include <cmath>

#include "bill_links.h"
#include "json_fields.h"
#include "sync_module.h"

namespace {

using Json = nlohmann::ordered_json;

// The type test has to come first, because reading a non-number as a double throws. Zero is
// accepted.
bool baoxiaoAmountOk(const Json& value) { return value.is_number() && std::isfinite(value.get<double>()) && value.get<double>() >= 0; }

}  // namespace

BaoxiaoModule::BaoxiaoModule(ServerState& state, SyncModule* bills)
    : EndpointModule(state,
                     {
                         {"baoxiao/baoxiao", "uid v bxtime", "did remark images tags"},
                         {"baoxiao/cancelbaoxiao", "uid v"},
                         {"baoxiao/upgradev2", "uid"},
                     }),
      _bills(bills) {}

ServerReply BaoxiaoModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    // Checked before the dispatch, so the three handlers use _bills without testing it again.
    if (!_bills) return refuse(QStringLiteral("no bill store"));
    if (path == QLatin1String("baoxiao/upgradev2")) return _upgrade(uid);
    if (path == QLatin1String("baoxiao/cancelbaoxiao")) return _cancel(uid, request);
    return _reimburse(uid, request);
}

// Works in two passes: the first validates each entry and collects a Share for it, the second
// makes the bills. A refusal in the first pass therefore leaves no bill behind.
ServerReply BaoxiaoModule::_reimburse(const QString& uid, const ServerRequest& request) {
    const auto v = jsonField(request, "v");
    if (!v || !v->is_object() || v->empty()) return refuse(QStringLiteral("v must map the reimbursed bills"));
    const auto time = intField(request, "bxtime");
    if (!time || *time < 0) return refuse(QStringLiteral("bxtime must be a time in seconds"));
    // A missing "did" becomes -1. Zero and negative ids skip the ownership check and are stored as
    // -1, meaning no receiving asset.
    const qint64 assetId = intField(request, "did").value_or(-1);
    if (assetId > 0 && findRecord(QStringLiteral("asset"), uid, QStringLiteral("assets"), QString::number(assetId)).is_null())
        return refuse(QStringLiteral("the receiving asset is not the user's"));
    const Json tags = jsonField(request, "tags").value_or(Json());
    const Json images = jsonField(request, "images").value_or(Json());
    if (!tags.is_null() && !tags.is_array()) return refuse(QStringLiteral("tags must be a list"));
    if (!images.is_null() && !images.is_array()) return refuse(QStringLiteral("images must be a list"));

    // Everything is checked before anything is stored.
    struct Share {
        Json source;
        double money = 0;
        Json curr;  // null without a conversion
    };
    std::vector<Share> shares;
    for (const auto& [key, amount] : v->items()) {
        bool ok = false;
        const qint64 id = QString::fromStdString(key).toLongLong(&ok);
        // A key that is not a whole number never reaches the lookup; it is refused with the same
        // message as an unknown bill.
        const auto source = ok ? _bills->findBill(uid, id) : std::nullopt;
        if (!source || bill_links::idOf(*source, "type") != 5)
            return refuse(QStringLiteral("bill %1 is not a reimbursable bill of the user").arg(QString::fromStdString(key)));
        if (!amount.is_object()) return refuse(QStringLiteral("each bill needs {\"money\"} or {\"curr\"}"));
        // The share holds its own copy of the source bill, which the second pass edits and writes
        // back.
        Share share{*source};
        // A valid "money" wins over "curr". An invalid one does not refuse the entry at once: a
        // valid "curr" beside it is still taken.
        if (amount.contains("money") && baoxiaoAmountOk(amount["money"])) {
            share.money = amount["money"].get<double>();
        } else if (amount.contains("curr") && amount["curr"].is_object()) {
            const Json& curr = amount["curr"];
            for (const char* k : {"sv", "tv", "bv"})
                if (!curr.contains(k) || !baoxiaoAmountOk(curr[k]))
                    return refuse(QStringLiteral("curr needs amounts of 0 or more"));
            // "sv" becomes the amount of the reimbursement; "tv" and "bv" are only checked and
            // kept inside "curr".
            share.money = curr["sv"].get<double>();
            share.curr = curr;
        } else {
            return refuse(QStringLiteral("each bill needs {\"money\"} or {\"curr\"} of 0 or more"));
        }
        shares.push_back(std::move(share));
    }

    // Taken once before the loop, so all reimbursements of this request share the pack id.
    const qint64 packId = newId();
    const qint64 now = bill_links::nowSeconds();
    Json made = Json::array(), sources = Json::array();
    for (Share& share : shares) {
        const qint64 sourceId = bill_links::idOf(share.source, "id");
        Json extra;
        extra["bxsid"] = sourceId;
        if (!share.curr.is_null()) extra["curr"] = share.curr;
        extra["tags"] = tags;
        Json bill;
        bill["id"] = newId();
        bill["userid"] = uid.toStdString();
        bill["bookid"] = bill_links::idOf(share.source, "bookid");
        bill["type"] = 21;
        bill["remark"] = textField(request, "remark").toStdString();
        bill["money"] = share.money;
        bill["status"] = 1;
        bill["time"] = *time;
        bill["createtime"] = now;
        bill["updatetime"] = now;
        bill["assetid"] = assetId > 0 ? assetId : -1;
        bill["extra"] = extra;
        bill["packid"] = packId;
        bill["images"] = images;
        _bills->changeBill(uid, bill);
        // With 30 reimbursed by new bill 901, the source's "bxs" gains "901": 30 and keeps its
        // earlier entries, so one bill can be reimbursed in several parts.
        bill_links::setSubAmount(share.source, "bxs", bill["id"].get<qint64>(), share.money);
        share.source["updatetime"] = now;
        _bills->changeBill(uid, share.source);
        made.push_back(bill);
        sources.push_back(share.source);
    }
    // The reply lists the new reimbursements first and the changed sources after them, each group
    // in the order of "v".
    for (const Json& source : sources) made.push_back(source);
    // Looked up again after the bills were stored, since the balance follows them; the record
    // found by the check above could be out of date.
    const Json asset =
        assetId > 0 ? findRecord(QStringLiteral("asset"), uid, QStringLiteral("assets"), QString::number(assetId)) : Json();
    return ok(Json{{"asset", asset}, {"bills", made}});
}

ServerReply BaoxiaoModule::_cancel(const QString& uid, const ServerRequest& request) {
    const auto v = jsonField(request, "v");
    if (!v || !v->is_array()) return refuse(QStringLiteral("v must be a list of bill ids"));
    // All ids are read before the first removal, so a malformed one refuses the request with
    // nothing changed.
    std::vector<qint64> ids;
    for (const Json& item : *v) {
        const auto id = readJsonId(item);
        if (!id) return refuse(QStringLiteral("v must be a list of bill ids"));
        ids.push_back(*id);
    }
    const qint64 now = bill_links::nowSeconds();
    Json cancelled = Json::array();
    for (qint64 id : ids) {
        auto source = _bills->findBill(uid, id);
        // The id is echoed even if its bill is missing or not of type 5; such a bill is merely
        // skipped.
        cancelled.push_back(id);
        if (!source || bill_links::idOf(*source, "type") != 5) continue;
        // Every reimbursement received of the bill, named in its "bxs" or
        // pointing at it.
        for (const Json& bill : _bills->billsOf(uid)) {
            if (bill_links::idOf(bill, "type") != 21) continue;
            if (bill_links::idOf(bill_links::extraOf(bill), "bxsid") == id) _bills->removeBill(uid, bill_links::idOf(bill, "id"));
        }
        // The second half of the removal follows the source's own map, which reaches sub-bills
        // that carry no matching "bxsid".
        Json extra = bill_links::extraOf(*source);
        if (extra.contains("bxs") && extra["bxs"].is_object()) {
            for (const auto& [key, amount] : extra["bxs"].items()) {
                bool ok = false;
                const qint64 sub = QString::fromStdString(key).toLongLong(&ok);
                if (ok) _bills->removeBill(uid, sub);
            }
        }
        // Only the links go; the other extra data of the source is written back as it was.
        extra.erase("bxs");
        (*source)["extra"] = extra;
        (*source)["updatetime"] = now;
        _bills->changeBill(uid, *source);
    }
    return ok(listData(cancelled));
}

ServerReply BaoxiaoModule::_upgrade(const QString& uid) {
    const qint64 now = bill_links::nowSeconds();
    // Each bill is taken by value because it is edited before it is stored again.
    for (Json source : _bills->billsOf(uid)) {
        if (bill_links::idOf(source, "type") != 5) continue;
        Json extra = bill_links::extraOf(source);
        if (bill_links::idOf(extra, "baoxiaoed", 0) != 1) continue;
        // A source that already has linked reimbursements is left alone, so it does not get a
        // second one for the same money.
        if (extra.contains("bxs") && extra["bxs"].is_object() && !extra["bxs"].empty()) continue;
        // -1 stands for no legacy amount, and the bill's full money is used then. On a bill of
        // 100, a "baoxiaov" of 40 gives 40 and a missing one gives 100. If "money" is unusable
        // too, the -1 is raised to 0 below.
        const double legacy = extra.contains("baoxiaov") && extra["baoxiaov"].is_number() ? extra["baoxiaov"].get<double>() : -1;
        const double money = legacy < 0 && source.contains("money") && source["money"].is_number()
                                 ? source["money"].get<double>()
                                 : legacy;
        const qint64 receivedAt = bill_links::idOf(extra, "baoxiaotime", 0);
        Json bill;
        bill["id"] = newId();
        bill["userid"] = uid.toStdString();
        bill["bookid"] = bill_links::idOf(source, "bookid");
        bill["type"] = 21;
        bill["remark"] = "";
        bill["money"] = std::max(0.0, money);
        bill["status"] = 1;
        // Falls back from the recorded receipt time to the source's own time, and to the current
        // time if that is missing too.
        bill["time"] = receivedAt > 0 ? receivedAt : bill_links::idOf(source, "time", now);
        bill["createtime"] = now;
        bill["updatetime"] = now;
        // The legacy scheme kept the receiving asset as the bill's target.
        bill["assetid"] = bill_links::idOf(source, "targetid");
        bill["extra"] = Json{{"bxsid", bill_links::idOf(source, "id")}, {"tags", nullptr}};
        bill["packid"] = newId();
        bill["images"] = nullptr;
        _bills->changeBill(uid, bill);
        // Clearing the flag makes a repeated upgrade skip this bill. The extra data must be put
        // back into the source before setSubAmount(), which reads it from there again; otherwise
        // the flag would stay 1.
        extra["baoxiaoed"] = 0;
        source["extra"] = extra;
        bill_links::setSubAmount(source, "bxs", bill["id"].get<qint64>(), bill["money"].get<double>());
        source["updatetime"] = now;
        _bills->changeBill(uid, source);
    }
    return ok(Json{{"v", 1}});
}
