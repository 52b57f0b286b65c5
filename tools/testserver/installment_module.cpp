/*
 * Keeps installment plans and turns each period that has come due into a booked bill.
 * beforeRequest runs _catchUp over the user's stored plans, and _submit runs it on a new one; it
 * splits the totals with periodShare, dates the bills with periodTime, builds them with _newBill
 * and books them with _book. A plan's "status" is 1 while it runs and -1 once it has ended, and
 * its "count" is both the number of periods booked and the index of the next one. Bills are booked
 * before the changed plan is stored, so whoever calls _catchUp has to store the plan, or the same
 * periods would be booked again.
 */
#include "installment_module.h"

#include "asset_ledger.h"
#include "bill_sources.h"
#include "json_fields.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

const QString kModule = QStringLiteral("installment");
const QString kPlans = QStringLiteral("plans");

// The largest amount a plan may hold, in cents.
constexpr qint64 kMaxCents = 100000000000000LL;

// Rounds rather than cuts, because 0.29 * 100 is slightly below 29 in binary and would lose a
// cent. Shares and remainders are worked out in these whole cents, and money() turns them back for
// the JSON.
qint64 cents(double value) { return std::llround(value * 100.0); }
double money(qint64 cents) { return double(cents) / 100.0; }

// One period's share of a total in cents, by the plan's remainder rule:
// the 8-decimal average cut to cents ("first", "last"), rounded to cents
// ("rndf", "rnd", cut when rounding leaves less than nothing for the rest)
// or cut to whole units ("intf", "intl"); the rest goes to the first or the
// last period. An unknown rule books nothing.
qint64 periodShare(qint64 total, int count, int index, const std::string& rule) {
    using i128 = __int128;
    // The total times this unit can reach 1e20, beyond 64 bits, hence the 128-bit arithmetic.
    // `count` must be at least 1, which _catchUp checks first.
    constexpr i128 unit = 1000000;  // one cent in 8-decimal units
    // For 100.00 over 3 periods the average is 3333333333 units and the cut 3333 cents. "first"
    // gives 33.34, 33.33, 33.33, and "last" puts the 33.34 at the end.
    const i128 avg = (i128(total) * unit + count / 2) / count;
    const i128 cut = avg / unit;
    const bool first = rule == "first" || rule == "rndf" || rule == "intf";
    const bool last = rule == "last" || rule == "rnd" || rule == "intl";
    // An even split needs no remainder, so "intf" and "intl" also return plain cents here: 100.50
    // over 3 periods is 33.50 each.
    if (cut * unit == avg) return (first || last) ? qint64(cut) : 0;
    if (!first && !last) return 0;
    i128 each = cut;
    if (rule == "rndf" || rule == "rnd") {
        // 200.00 over 3 periods rounds to 66.67, leaving 66.66 for the period with the rest. 0.05
        // over 9 periods would round to 0.01 and leave less than nothing, so the cut of 0 stays
        // and one period carries all 5 cents.
        const i128 rounded = (avg + unit / 2) / unit;
        if (total - (count - 1) * rounded >= 0) each = rounded;
    } else if (rule == "intf" || rule == "intl") {
        // 100.00 over 3 periods gives 33.00 each, with 34.00 for the period that carries the rest.
        each = avg / (100 * unit) * 100;
    }
    const bool carriesRest = first ? index == 0 : index == count - 1;
    return qint64(carriesRest ? total - (count - 1) * each : each);
}

// The time of the plan's period: the start itself, then the start's day of
// month (the month's last day when shorter) at 00:00, local time.
qint64 periodTime(qint64 start, int index) {
    // Later periods are counted from the start's month and not from the period before, so a short
    // month does not pull the rest forward: a start on 31 January gives the last day of February,
    // then 31 March.
    if (index == 0) return start;
    const QDate day = QDateTime::fromSecsSinceEpoch(start).date();
    const QDate month = QDate(day.year(), day.month(), 1).addMonths(index);
    return QDateTime(QDate(month.year(), month.month(), qMin(day.day(), month.daysInMonth())), QTime(0, 0))
        .toSecsSinceEpoch();
}

QString amountText(qint64 value) { return QString::number(money(value), 'f', 2); }

// Gives a reference into the plan, replacing a "data" that is missing or not an object.
// ordered_json keeps its members in a vector, so adding a key to the plan can move them and leave
// the reference dangling; take it after the plan's keys are set, or stop using it before adding
// more.
Json& dataOf(Json& plan) {
    if (!plan.contains("data") || !plan["data"].is_object()) plan["data"] = Json::object();
    return plan["data"];
}

// The plan's category record, stored as JSON text or as an object.
Json categoryOf(const Json& data) {
    // The result is null for a missing, unreadable or non-object category, so callers test
    // is_object() before they use it.
    if (!data.contains("category")) return nullptr;
    const Json& value = data["category"];
    if (value.is_object()) return value;
    if (value.is_string()) {
        const auto parsed = JsonFields::parse(value.get<std::string>());
        if (parsed && parsed->is_object()) return *parsed;
    }
    return nullptr;
}

// The user's asset of the id, or null.
Json assetOf(ServerState& state, const QString& uid, qint64 id) {
    const Json list = state.value(QStringLiteral("asset"), uid, QStringLiteral("assets"), Json::array());
    if (!list.is_array()) return nullptr;
    for (const Json& asset : list)
        if (asset.is_object() && JsonFields::storedInt(asset, "id", 0) == id) return asset;
    return nullptr;
}

// A null asset gives a null name, which lets _prepay describe a plan whose own asset is no longer
// in the list.
Json assetName(const Json& asset) { return asset.is_object() && asset.contains("name") ? asset["name"] : Json(); }

}  // namespace

InstallmentModule::InstallmentModule(ServerState& state, BookBill bookBill, std::function<qint64()> clock)
    : EndpointModule(state,
                     {
                         {"installment/list", "uid flts"},
                         {"installment/delete", "uid did"},
                         {"installment/config", "uid did v"},
                         {"installment/prepay", "uid v"},
                         {"installment/submit", "uid v"},
                     }),
      _bookBill(std::move(bookBill)),
      _clock(std::move(clock)) {}

qint64 InstallmentModule::nowSeconds() const {
    // The clock gives milliseconds, while plans and bills hold seconds. An empty _clock means the
    // system time.
    return (_clock ? _clock() : QDateTime::currentMSecsSinceEpoch()) / 1000;
}

// Applies the bill's asset moves and saves them before handing the bill to _bookBill. With an
// empty _bookBill, only the moves are made.
void InstallmentModule::_book(const QString& uid, const Json& bill) {
    AssetLedger ledger(_state, uid);
    ledger.apply(ledger.movesOf(bill), 1);
    ledger.save();
    if (_bookBill) _bookBill(uid, bill);
}

// Fills what the bills of periods and prepayments share. The asset ids start at -1 and the
// category at null, for the caller to set where the bill needs them. The book comes from the
// plan's category, or is -1 without one, and the plan's "packid" is copied to each bill to tie
// them together.
Json InstallmentModule::_newBill(const QString& uid, const Json& plan, int type, double amount, qint64 time) {
    const Json data = plan.contains("data") && plan["data"].is_object() ? plan["data"] : Json::object();
    const Json category = categoryOf(data);
    const qint64 now = nowSeconds();
    Json bill;
    bill["id"] = newId();
    bill["userid"] = uid.toStdString();
    bill["bookid"] = category.is_object() ? JsonFields::storedInt(category, "bookid", -1) : -1;
    bill["type"] = type;
    bill["remark"] = data.contains("remark") ? data["remark"] : Json();
    bill["money"] = amount;
    bill["status"] = 1;
    bill["cateid"] = nullptr;
    bill["time"] = time;
    bill["createtime"] = now;
    bill["updatetime"] = now;
    bill["assetid"] = -1;
    bill["fromid"] = -1;
    bill["targetid"] = -1;
    bill["descinfo"] = nullptr;
    bill["category"] = nullptr;
    bill["packid"] = plan.contains("packid") ? plan["packid"] : Json();
    bill["platform"] = bill_sources::kInstallment;
    bill["images"] = nullptr;
    return bill;
}

// Books the periods due by now and returns their bills, updating `plan` in memory only. An empty
// array means that nothing was due and the plan is unchanged, which beforeRequest relies on to
// skip storing.
Json InstallmentModule::_catchUp(const QString& uid, Json& plan) {
    Json bills = Json::array();
    if (JsonFields::storedInt(plan, "status", 0) != 1) return bills;
    const int total = int(JsonFields::storedInt(plan, "totalcount", 0));
    const qint64 start = JsonFields::storedInt(plan, "starttime", 0);
    // Also keeps a stored plan with a bad count away from the division in periodShare and bounds
    // the loop below.
    if (total < 1 || total > kMaxPeriods || start <= 0) return bills;
    int count = int(std::clamp<qint64>(JsonFields::storedInt(plan, "count", 0), 0, total));
    const qint64 now = nowSeconds();
    if (count >= total || periodTime(start, count) > now) return bills;

    const Json& data = dataOf(plan);
    const std::string rule = JsonFields::storedText(data, "lefttype", "first");
    const std::string feeType = JsonFields::storedText(data, "feetype", "ave");
    // Shares are taken from the full totals and not from what is left, so a period gets the same
    // amount whether it is booked alone or together with others.
    const qint64 principal = cents(plan.value("totalmoney", 0.0));
    const qint64 fee = cents(plan.value("totalfee", 0.0));
    qint64 leftPrincipal = cents(plan.value("money", 0.0));
    qint64 leftFee = cents(plan.value("fee", 0.0));
    const Json category = categoryOf(data);
    // One call can book several periods: with a start on 31 January, count 1 and today 1 April, it
    // books the ends of February and March and leaves count at 3.
    for (; count < total && periodTime(start, count) <= now; ++count) {
        const qint64 p = periodShare(principal, total, count, rule);
        qint64 f = 0;
        // "ave" splits the fee by the same remainder rule as the principal, while "first" and
        // "last" put it whole into one period. Any other type adds no fee to the bills.
        if (feeType == "ave") f = periodShare(fee, total, count, rule);
        else if (feeType == "first") f = count == 0 ? fee : 0;
        else if (feeType == "last") f = count == total - 1 ? fee : 0;
        leftPrincipal -= p;
        leftFee -= f;
        // The bill carries the period's own time, even when it is booked later; only its create
        // and update times are now.
        Json bill = _newBill(uid, plan, 0, money(p + f), periodTime(start, count));
        if (category.is_object()) {
            bill["category"] = category;
            bill["cateid"] = category.contains("id") ? category["id"] : Json();
        }
        bill["assetid"] = plan.contains("assetid") ? plan["assetid"] : Json(-1);
        QString description;
        // A period of 33.34 principal and 1.00 fee reads "本金 33.34 + 利息 1.00". A part that is zero
        // is left out along with the plus sign, and descinfo stays null when both are.
        if (p > 0) description = QStringLiteral("本金 ") + amountText(p);
        if (f > 0) description += (description.isEmpty() ? QString() : QStringLiteral(" + ")) +
                                  QStringLiteral("利息 ") + amountText(f);
        if (!description.isEmpty()) bill["descinfo"] = description.toStdString();
        if (data.contains("images") && data["images"].is_array() && !data["images"].empty())
            bill["images"] = data["images"];
        Json extra = Json{{"transfee", 0}};
        if (data.contains("tags") && data["tags"].is_array() && !data["tags"].empty()) extra["tags"] = data["tags"];
        const qint64 flag = JsonFields::storedInt(data, "billflag", 0);
        if (flag != 0) extra["flag"] = flag;
        bill["extra"] = extra;
        _book(uid, bill);
        bills.push_back(bill);
    }
    plan["count"] = count;
    // The last period ends the plan and sets both remainders to zero outright, so an amount that
    // the rules did not book does not linger on an ended plan.
    if (count >= total) {
        plan["status"] = -1;
        leftPrincipal = leftFee = 0;
    }
    plan["money"] = money(qMax<qint64>(0, leftPrincipal));
    plan["fee"] = money(qMax<qint64>(0, leftFee));
    plan["updatetime"] = nowSeconds();
    return bills;
}

// Reads the plans as stored, without booking periods that have come due; the result holds copies.
Json InstallmentModule::plansOfAsset(const ServerState& state, const QString& uid, qint64 assetId) {
    const Json plans = state.value(kModule, uid, kPlans, Json::array());
    Json found = Json::array();
    if (!plans.is_array()) return found;
    for (const Json& plan : plans)
        if (plan.is_object() && JsonFields::storedInt(plan, "assetid", -1) == assetId) found.push_back(plan);
    return found;
}

// Works on a copy of the list and writes it back once, after all plans are caught up. Entries that
// are not objects are kept as they are.
void InstallmentModule::beforeRequest(const QString& uid) {
    Json plans = collection(kModule, uid, kPlans);
    bool changed = false;
    for (Json& plan : plans) {
        if (!plan.is_object()) continue;
        if (!_catchUp(uid, plan).empty()) changed = true;
    }
    if (changed) setCollection(kModule, uid, kPlans, plans);
}

ServerReply InstallmentModule::_submit(const QString& uid, const Json& v) {
    JsonFields::check(v, {{"name", "s"}, {"assetid", "i"}, {"starttime", "i"}, {"totalcount", "i"},
                          {"totalmoney", "n"}, {"totalfee", "n"}, {"incount", "i"}, {"data", "o"}});
    const auto assetId = JsonFields::integer(v, "assetid");
    const auto start = JsonFields::integer(v, "starttime");
    const auto total = JsonFields::integer(v, "totalcount");
    const double principal = JsonFields::number(v, "totalmoney").value_or(0);
    const double fee = JsonFields::number(v, "totalfee").value_or(0);
    if (!start || *start <= 0) return refuse(QStringLiteral("starttime must be a time after 1970"));
    if (!total || *total < 1 || *total > kMaxPeriods)
        return refuse(QStringLiteral("totalcount must be 1 to %1").arg(kMaxPeriods));
    // Written as a negated comparison so that a NaN is refused too, as it compares false with
    // everything.
    if (!(principal > 0) || cents(principal) > kMaxCents) return refuse(QStringLiteral("totalmoney must be above 0"));
    if (!(fee >= 0) || cents(fee) > kMaxCents) return refuse(QStringLiteral("totalfee must not be below 0"));
    const Json asset = assetId ? assetOf(_state, uid, *assetId) : Json();
    if (asset.is_null()) return notFound(QStringLiteral("asset"));

    // The plan starts as a copy of the request, so keys not set below are kept as sent. The id,
    // status, count and remaining amounts are set here, whatever the request says.
    Json plan = v;
    plan.erase("id");
    plan["id"] = newId();
    plan["status"] = 1;
    plan["count"] = 0;
    // Stored rounded to cents, the unit in which _catchUp splits it; the amount left starts at the
    // same value.
    plan["totalmoney"] = money(cents(principal));
    plan["totalfee"] = money(cents(fee));
    plan["money"] = plan["totalmoney"];
    plan["fee"] = plan["totalfee"];
    plan["packid"] = newId();
    // A missing value counts as 1, and any value other than 1 becomes 0.
    const qint64 incount = JsonFields::integer(v, "incount").value_or(1);
    plan["incount"] = incount == 1 ? 1 : 0;
    plan["createtime"] = nowSeconds();
    plan["updatetime"] = nowSeconds();
    Json& data = dataOf(plan);
    data["asset"] = assetName(asset);
    data["prepay"] = nullptr;
    // Run before the plan is stored, so that a start in the past books its due periods at once and
    // the stored plan already has the right count. The reply returns those bills with the plan.
    const Json bills = _catchUp(uid, plan);
    return ok(Json{{"install", upsertRecord(kModule, uid, kPlans, plan)}, {"bills", bills}});
}

ServerReply InstallmentModule::_prepay(const QString& uid, const Json& v) {
    JsonFields::check(v, {{"dataid", "i"}, {"bookid", "i"}, {"time", "i"}, {"fee", "n"}, {"money", "n"},
                          {"fromid", "i"}, {"remark", "s"}, {"images", "a"}, {"spendCurrency", "o"},
                          {"transferCurrency", "o"}});
    const auto id = JsonFields::integer(v, "dataid");
    const auto time = JsonFields::integer(v, "time");
    const auto fromId = JsonFields::integer(v, "fromid");
    const double amount = JsonFields::number(v, "money").value_or(0);
    const double fee = JsonFields::number(v, "fee").value_or(0);
    if (!id) return refuse(QStringLiteral("dataid missing"));
    if (!time || *time <= 0) return refuse(QStringLiteral("time must be a time after 1970"));
    if (!(amount > 0) || cents(amount) > kMaxCents) return refuse(QStringLiteral("money must be above 0"));
    if (!(fee >= 0) || cents(fee) > kMaxCents) return refuse(QStringLiteral("fee must not be below 0"));
    Json plan = findRecord(kModule, uid, kPlans, QString::number(*id));
    if (plan.is_null()) return notFound(QStringLiteral("installment"));
    if (JsonFields::storedInt(plan, "status", 0) != 1) return refuse(QStringLiteral("only a running plan can be prepaid"));
    const Json from = fromId ? assetOf(_state, uid, *fromId) : Json();
    if (from.is_null()) return notFound(QStringLiteral("asset"));
    const qint64 cardId = JsonFields::storedInt(plan, "assetid", -1);
    if (*fromId == cardId) return refuse(QStringLiteral("fromid must be another asset than the plan's"));
    const Json card = assetOf(_state, uid, cardId);

    // Puts the request's own fields over those from _newBill. The book is replaced only when the
    // request names one, but the remark is always replaced, with null when the request has none.
    const auto fill = [&v](Json& bill) {
        if (v.contains("bookid") && v["bookid"].is_number_integer()) bill["bookid"] = v["bookid"];
        bill["remark"] = v.contains("remark") ? v["remark"] : Json();
        if (v.contains("images") && v["images"].is_array() && !v["images"].empty()) bill["images"] = v["images"];
    };
    // Prepaying makes two bills: a spending on the plan's asset for the principal still left, and
    // a repayment to that asset from the other one. With 66.66 left, the spending is 66.66; the
    // repayment takes its amount from the request, which is not compared with the rest.
    Json spend = _newBill(uid, plan, 0, money(cents(plan.value("money", 0.0))), *time);
    fill(spend);
    // The rest of the plan is spent in the plan's category, as its periods are.
    if (const Json category = categoryOf(dataOf(plan)); category.is_object()) {
        spend["category"] = category;
        spend["cateid"] = category.contains("id") ? category["id"] : Json();
    }
    spend["assetid"] = cardId;
    spend["descinfo"] = assetName(card);
    spend["extra"] = Json{{"transfee", 0}};
    if (v.contains("spendCurrency") && v["spendCurrency"].is_object()) spend["extra"]["curr"] = v["spendCurrency"];
    Json repay = _newBill(uid, plan, 3, money(cents(amount)), *time);
    fill(repay);
    repay["fromid"] = *fromId;
    repay["targetid"] = cardId;
    repay["fromact"] = assetName(from);
    repay["targetact"] = assetName(card);
    // The fee given in the request goes on the repayment as its transfer fee and is not added to
    // its amount.
    repay["extra"] = Json{{"transfee", money(cents(fee))}};
    if (v.contains("transferCurrency") && v["transferCurrency"].is_object())
        repay["extra"]["curr"] = v["transferCurrency"];
    // Booking starts only after the refusals above are past, so a refused prepayment moves no
    // money.
    _book(uid, spend);
    _book(uid, repay);

    // Ends the plan, so _catchUp returns at its status test and books no further periods on top of
    // the prepaid rest.
    plan["status"] = -1;
    plan["money"] = 0;
    plan["fee"] = 0;
    dataOf(plan)["prepay"] = *time;
    plan["updatetime"] = nowSeconds();
    return ok(Json{{"install", upsertRecord(kModule, uid, kPlans, plan)}, {"bills", Json::array({spend, repay})}});
}

ServerReply InstallmentModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    if (path == QLatin1String("installment/list")) {
        const auto filters = jsonField(request, "flts");
        if (!filters || !filters->is_object() || !JsonFields::text(*filters, "sort"))
            return refuse(QStringLiteral("flts must hold the sort"));
        return ok(listData(collection(kModule, uid, kPlans)));
    }
    // Removes the plan record alone; this branch makes no asset moves for bills the plan has
    // already booked.
    if (path == QLatin1String("installment/delete")) {
        if (!removeRecord(kModule, uid, kPlans, textField(request, "did"))) return notFound(QStringLiteral("installment"));
        return ok();
    }
    const auto v = jsonField(request, "v");
    if (!v || !v->is_object()) return refuse(QStringLiteral("v must be a JSON object"));
    if (path == QLatin1String("installment/submit")) return _submit(uid, *v);
    if (path == QLatin1String("installment/prepay")) return _prepay(uid, *v);

    // The path left over is the config one. `plan` is a copy, so a refusal in the loop below
    // leaves the stored plan unchanged.
    Json plan = findRecord(kModule, uid, kPlans, textField(request, "did"));
    if (plan.is_null()) return notFound(QStringLiteral("installment"));
    for (const char* key : {"incount", "feeincount"}) {
        if (!v->contains(key)) continue;
        const Json& flag = (*v)[key];
        if (!flag.is_number_integer() || (flag.get<int>() != 0 && flag.get<int>() != 1))
            return refuse(QStringLiteral("%1 must be 1 or 0").arg(QLatin1String(key)));
    }
    if (v->contains("incount")) plan["incount"] = (*v)["incount"];
    // Kept inside "data", with 0 stored as null, unlike "incount", which sits on the plan itself
    // as 0 or 1.
    if (v->contains("feeincount"))
        dataOf(plan)["feeincount"] = (*v)["feeincount"] == 1 ? Json(1) : Json();
    plan["updatetime"] = nowSeconds();
    // The empty array gives the reply the same shape as those of submit and prepay.
    return ok(Json{{"install", upsertRecord(kModule, uid, kPlans, plan)}, {"bills", Json::array()}});
}
