/*
 * Serves a user's assets: fixed type and bank lists, filtered lists, creation and editing,
 * ordering, hiding, finishing and deletion. A submission stores the asset first and then may make
 * one bill for it, either for a changed balance or for a new debt or loan; that bill is handed to
 * the booking callback and returned with the asset. A new debt or loan also moves the money
 * account through an AssetLedger, which must be built after the asset is stored. Deletion first
 * settles the bills that name the asset through the SyncModule, then removes the record.
 */
#include "asset_module.h"

#include "asset_ledger.h"
#include "installment_module.h"
#include "json_fields.h"
#include "server_texts.h"
#include "sync_module.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace {

// The asset types by group, named in the client's language.
nlohmann::ordered_json assetTypeList(bool chinese) {
    struct AssetTypeRow {
        const char* group;  // a title row when set
        int type;
        int stype;
        const char* name;
        const char* chineseName;  // of the group on a title row
    };
    static const AssetTypeRow kRows[] = {
        {"Cash and bank", 0, 0, nullptr, "资金账户"},   {nullptr, 1, 11, "Cash", "现金"},
        {nullptr, 1, 12, "Bank card", "储蓄卡"},         {nullptr, 1, 13, "Online wallet", "网络账户"},
        {"Credit", 0, 0, nullptr, "信用账户"},          {nullptr, 2, 21, "Credit card", "信用卡"},
        {nullptr, 2, 22, "Credit line", "信用额度"},     {"Prepaid", 0, 0, nullptr, "充值账户"},
        {nullptr, 3, 31, "Transit card", "交通卡"},      {nullptr, 3, 32, "Meal card", "饭卡"},
        {"Investment", 0, 0, nullptr, "投资账户"},      {nullptr, 4, 41, "Stocks", "股票"},
        {nullptr, 4, 42, "Funds", "基金"},               {nullptr, 4, 46, "Crypto", "数字货币"},
        {"Debts and loans", 0, 0, nullptr, "借贷"},     {nullptr, 5, 51, "Debt", "借入"},
        {nullptr, 5, 52, "Loan", "借出"},
    };
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // A title row carries the text "null" as its type and an asset row carries a JSON object as
    // text, so "type" is a string on every row and parses to null or to an object. The cash row,
    // for example, gives type 1, stype 11 and the icon "assettype_11.png".
    for (const AssetTypeRow& row : kRows) {
        if (row.group) {
            list.push_back({{"name", chinese ? row.chineseName : row.group}, {"type", "null"}});
            continue;
        }
        const char* name = chinese ? row.chineseName : row.name;
        const nlohmann::ordered_json type = {{"icon", "assettype_" + std::to_string(row.stype) + ".png"},
                                             {"name", name},
                                             {"type", row.type},
                                             {"stype", row.stype},
                                             {"c", nullptr}};
        list.push_back({{"name", name}, {"type", type.dump()}});
    }
    return list;
}

nlohmann::ordered_json assetBankList(bool chinese) {
    static const char* const kBanks[][2] = {
        {"Industrial and Commercial Bank of China", "中国工商银行"},
        {"China Construction Bank", "中国建设银行"},
        {"Agricultural Bank of China", "中国农业银行"},
        {"Bank of China", "中国银行"},
        {"Bank of Communications", "交通银行"},
        {"China Merchants Bank", "招商银行"},
        {"Postal Savings Bank of China", "中国邮政储蓄银行"},
        {"Other bank", "其他银行"},
    };
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    int index = 0;
    // The icon number is the row's position counted from 1, so the first row gets "bank_1.png" and
    // the last "bank_8.png". Inserting or moving a row shifts the icons of the rows after it.
    for (const auto& bank : kBanks)
        list.push_back({{"name", bank[chinese ? 1 : 0]},
                        {"icon", "bank_" + std::to_string(++index) + ".png"},
                        {"c", nullptr},
                        {"type", ""}});
    return list;
}

// The moment of a debt's or loan's opening bill: the loan date the program
// gave in its loan data ("yyyy-MM-dd", as an object or as its JSON text) at
// the present time of day, so that the bill falls in the month the money
// moved in; now when the asset names no readable date.
qint64 loanOpeningTime(const nlohmann::ordered_json& asset, qint64 now) {
    const auto it = asset.find("loan");
    if (it == asset.end()) return now;
    nlohmann::ordered_json loan = *it;
    // Parsing runs with exceptions off: unreadable text gives a discarded value, which fails the
    // object test below and falls back to now.
    if (loan.is_string()) loan = nlohmann::ordered_json::parse(loan.get<std::string>(), nullptr, false);
    if (!loan.is_object()) return now;
    const auto date = loan.find("startdate");
    if (date == loan.end() || !date->is_string()) return now;
    const QDate day = QDate::fromString(QString::fromStdString(date->get<std::string>()), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid()) return now;
    const QDateTime present = QDateTime::fromSecsSinceEpoch(now);
    // If it is 15:30 on 10 May and the loan started on 3 May, the result is 3 May at 15:30. A loan
    // that starts today gets now itself.
    if (day == present.date()) return now;
    const QDateTime moment(day, present.time());
    // A local time of day may not exist on the other date, for instance when the clocks go
    // forward, and an invalid moment falls back to now.
    return moment.isValid() ? moment.toSecsSinceEpoch() : now;
}

// How many records of the collection name the asset.
int assetUseCount(const nlohmann::ordered_json& list, qint64 assetId) {
    int count = 0;
    for (const auto& record : list) {
        // The break makes a record count once even when it names the asset in two fields, as a
        // transfer from an asset to itself would. Ids kept as text are not counted.
        for (const char* key : {"assetid", "fromid", "targetid"}) {
            const auto it = record.find(key);
            if (it != record.end() && it->is_number_integer() && it->get<qint64>() == assetId) {
                ++count;
                break;
            }
        }
    }
    return count;
}

}  // namespace

// Both helpers are optional. Without bookBill a submission still returns its bill but does not
// book it, and without bills a deletion leaves the bills as they are. The bills pointer is used at
// each deletion, so its object must outlive this module.
AssetModule::AssetModule(ServerState& state, BookBill bookBill, SyncModule* bills)
    : EndpointModule(state, {
                                {"asset/submit", "uid v", "extra diffparams"},
                                {"asset/list", "uid status", "t"},
                                {"asset/listloan", "uid t status"},
                                {"asset/delete", "uid did"},
                                {"asset/deletecheck", "uid did"},
                                {"asset/visible", "uid did", "status"},
                                {"asset/reorder", "uid v"},
                                {"asset/banklist", ""},
                                {"asset/typelist", ""},
                                {"asset/finish", "uid did", "v"},
                            }),
      _bookBill(std::move(bookBill)),
      _bills(bills) {}

// Sorts the bills naming the asset into two groups. Those that make no sense without it are
// dropped; the others stay, with the asset's id replaced by -1. Deleting asset 7 drops a transfer
// from 7 to 8, keeps a spending paid from 7, and keeps a borrowing of debt 3 that was paid into 7.
void AssetModule::cascadeDelete(const QString& uid, qint64 assetId) {
    if (!_bills) return;
    auto idOf = [](const Json& bill, const char* key) {
        const auto it = bill.find(key);
        return it != bill.end() && it->is_number_integer() ? it->get<qint64>() : qint64(-1);
    };
    // Each bill is taken as a copy, since it may be edited below before it is handed back.
    for (Json bill : _bills->billsOf(uid)) {
        const qint64 id = idOf(bill, "id");
        const qint64 asset = idOf(bill, "assetid");
        const qint64 from = idOf(bill, "fromid");
        const qint64 target = idOf(bill, "targetid");
        if (asset != assetId && from != assetId && target != assetId) continue;
        const int type = JsonFields::storedInt(bill, "type", 0);
        // The field matters as much as the type. A debt or loan bill goes only when the asset is
        // the debt or loan itself (assetid), not when it is the money account; an interest bill
        // goes when fromid names the asset; a transfer or card repayment goes from either side.
        const bool debtBill = asset == assetId && (type == 4 || type == 6 || type == 7 || type == 9);
        const bool interestBill = from == assetId && (type == 10 || type == 11);
        const bool transfer = (type == 2 || type == 3) && (from == assetId || target == assetId);
        if (debtBill || interestBill || transfer) {
            // Gone with the asset; the other account keeps its balance, as
            // on the program's side.
            _bills->dropBill(uid, id);
            continue;
        }
        // The ledger finds no asset for -1, so the cleared side moves no balance from here on,
        // while the bill keeps its amount and its other fields.
        for (const char* key : {"assetid", "fromid", "targetid"}) {
            if (idOf(bill, key) == assetId) bill[key] = -1;
        }
        // The moves on other assets are taken back and booked again, so
        // only the deleted asset's part goes.
        _bills->changeBill(uid, bill);
    }
}

// The paths are tried in order. Those that need no existing asset come first; whatever is left
// after the reorder branch must name a stored asset in "did", and the last else stands for
// asset/finish. A new path therefore needs its own branch before that point.
ServerReply AssetModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    const QString module = QStringLiteral("asset");
    const QString name = QStringLiteral("assets");
    if (path == QLatin1String("asset/banklist")) return ok(listData(assetBankList(ServerTexts::chinese(request))));
    if (path == QLatin1String("asset/typelist")) return ok(listData(assetTypeList(ServerTexts::chinese(request))));
    if (path == QLatin1String("asset/list") || path == QLatin1String("asset/listloan")) {
        // Status 0 is the default, 2 is set by asset/visible and 1 by asset/finish, so a request
        // without a status gets neither hidden nor finished assets.
        const qint64 status = intField(request, "status").value_or(0);
        const auto type = intField(request, "t");
        Json list = Json::array();
        for (const Json& asset : collection(module, uid, name)) {
            // Read leniently: a record an older server kept unchecked must
            // not end the list.
            if (JsonFields::storedInt(asset, "status", 0) != status) continue;
            // The filter matches the type or the sub-type: 5 lets debts and loans through, 51 only
            // debts. In the type table types run from 1 to 5 and sub-types from 11 up, so the two
            // do not collide.
            if (type && JsonFields::storedInt(asset, "type", 0) != *type && JsonFields::storedInt(asset, "stype", 0) != *type)
                continue;
            // The plans are added to a copy, so they are sent but not stored with the asset.
            Json sent = asset;
            // A card goes with its installment plans, so the program can
            // take what they still owe off its balance and available limit.
            if (JsonFields::storedInt(asset, "type", 0) == 2)
                sent["installs"] = InstallmentModule::plansOfAsset(_state, uid, JsonFields::storedInt(asset, "id", -1));
            list.push_back(std::move(sent));
        }
        // Debts and loans come in the order the program keeps them in:
        // its own sort first, then the newest.
        if (path == QLatin1String("asset/listloan"))
            std::stable_sort(list.begin(), list.end(), [](const Json& a, const Json& b) {
                // Sort 0 created at 200 comes before sort 0 created at 100, and both before sort
                // 1. Full ties keep their stored order, because the sort is stable.
                const qint64 sortA = JsonFields::storedInt(a, "sort", 0), sortB = JsonFields::storedInt(b, "sort", 0);
                if (sortA != sortB) return sortA < sortB;
                return JsonFields::storedInt(a, "createtime", 0) > JsonFields::storedInt(b, "createtime", 0);
            });
        return ok(listData(list));
    }
    if (path == QLatin1String("asset/submit")) {
        const auto v = jsonField(request, "v");
        if (!v || !v->is_object() || !v->contains("type") || !v->contains("stype"))
            return refuse(QStringLiteral("v must be an asset with its type and sub-type"));
        JsonFields::check(*v, {{"name", "s"}, {"icon", "s"}, {"color", "s"}, {"money", "n"}, {"incount", "i"},
                               {"type", "i"}, {"stype", "i"}, {"createtime", "i"}, {"status", "i"}, {"sort", "i"},
                               {"currency", "s"}, {"remark", "s"}, {"lastpaytime", "i"}},
                          "v");
        // An absent field is fine, but one that is present and unreadable is refused here, before
        // the asset is stored, so that a refused request changes nothing.
        if (request.field(QStringLiteral("extra")) && !jsonField(request, "extra"))
            return refuse(QStringLiteral("extra must be JSON"));
        if (request.field(QStringLiteral("diffparams")) && !jsonField(request, "diffparams"))
            return refuse(QStringLiteral("diffparams must be JSON"));
        Json asset = *v;
        // The balance must be a number from here on, because it is read back as a double after
        // storing.
        if (!asset.contains("money") || !asset["money"].is_number()) asset["money"] = 0;
        // An id that is missing, not an integer or not positive counts as none. The old record
        // must be read before the upsert replaces it: its balance gives the difference, and its
        // absence marks the asset as new, also when an id was given but is not stored.
        const QString givenId = asset.contains("id") && asset["id"].is_number_integer() && asset["id"].get<qint64>() > 0
                                    ? QString::number(asset["id"].get<qint64>())
                                    : QString();
        const Json before = givenId.isEmpty() ? Json() : findRecord(module, uid, name, givenId);
        // The client writes 0 for an asset it has no creation time for (a
        // new one): the server makes it, or keeps the stored one.
        if (!asset.contains("createtime") || !asset["createtime"].is_number_integer() ||
            asset["createtime"].get<qint64>() <= 0) {
            const qint64 stored = before.is_object() ? before.value("createtime", qint64(0)) : 0;
            asset["createtime"] = stored > 0 ? stored : QDateTime::currentSecsSinceEpoch();
        }
        const Json stored = upsertRecord(module, uid, name, asset);
        const Json extra = jsonField(request, "extra").value_or(Json::object());
        const Json diff = jsonField(request, "diffparams").value_or(Json());
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const qint64 assetId = stored.value("id", qint64(-1));
        // A bill with both transfer sides at -1, meaning no account; callers fill in what applies.
        // The amount passed is positive, since the type carries the direction.
        auto newBill = [&](int type, double money) {
            Json bill;
            bill["id"] = newId();
            bill["userid"] = uid.toStdString();
            bill["type"] = type;
            bill["money"] = money;
            bill["time"] = now;
            bill["createtime"] = now;
            bill["updatetime"] = now;
            bill["assetid"] = assetId;
            bill["fromid"] = -1;
            bill["targetid"] = -1;
            bill["status"] = 1;
            return bill;
        };
        // Stays null when the submission makes no bill, and is then answered as null.
        Json bill = nullptr;
        const double newMoney = stored["money"].get<double>();
        // Needs both "diffparams" and an old balance, so it cannot run for a new asset and does
        // not compete with the debt and loan branch below.
        if (diff.is_object() && before.is_object() && before.contains("money") && before["money"].is_number()) {
            // Rounding to cents keeps a floating-point remainder from making a bill of almost
            // nothing. From 100 to 80.5 the difference is -19.5, which becomes a spending (0) of
            // 19.5; a rise becomes an income (1).
            const double delta = std::round((newMoney - before["money"].get<double>()) * 100) / 100;
            if (delta != 0) {
                // No ledger is applied for this bill, because the submitted asset already holds
                // the new balance.
                bill = newBill(delta > 0 ? 1 : 0, std::abs(delta));
                if (diff.contains("cateid") && diff["cateid"].is_number_integer() && diff["cateid"].get<qint64>() > 0)
                    bill["cateid"] = diff["cateid"];
                if (diff.contains("remark") && diff["remark"].is_string()) bill["remark"] = diff["remark"];
                const int flag = diff.contains("billflag") && diff["billflag"].is_number_integer() ? diff["billflag"].get<int>() : 0;
                // The extra data goes in as JSON text, a form the ledger reads as well as an
                // object.
                if (flag != 0) bill["extra"] = Json{{"flag", flag}}.dump();
            }
        }
        const int stype = JsonFields::storedInt(stored, "stype", 0);
        // Only the first submission opens a debt or loan; later edits find the old record and skip
        // this.
        if (before.is_null() && JsonFields::storedInt(stored, "type", 0) == 5 && (stype == 51 || stype == 52)) {
            // A new debt or loan: the money borrowed or lent.
            bill = newBill(stype == 51 ? 6 : 7, std::abs(newMoney));
            bill["bookid"] = extra.is_object() && extra.contains("bookid") && extra["bookid"].is_number_integer()
                                 ? extra["bookid"] : Json(-1);
            if (extra.is_object() && extra.contains("remark") && extra["remark"].is_string()) bill["remark"] = extra["remark"];
            const qint64 account = extra.is_object() && extra.contains("accountId") && extra["accountId"].is_number_integer()
                                       ? extra["accountId"].get<qint64>() : -1;
            // Borrowed money arrives in targetid and lent money leaves from fromid, the same sides
            // movesOf reads for types 6 and 7.
            bill[stype == 51 ? "targetid" : "fromid"] = account;
            bill["time"] = loanOpeningTime(stored, now);
            // Described as the program describes its own debt bills: where
            // the money went, "->" between the two names.
            const Json accountRecord = account > 0 ? findRecord(module, uid, name, QString::number(account)) : Json();
            // With no account given, or one that is not stored, the bill simply has no
            // description.
            if (accountRecord.is_object()) {
                const std::string loanName = JsonFields::storedText(stored, "name");
                const std::string accountName = JsonFields::storedText(accountRecord, "name");
                bill["descinfo"] = stype == 51 ? loanName + "->" + accountName : accountName + "->" + loanName;
            }
            // The images come as JSON text holding a list; unreadable text or an empty list leaves
            // the field out.
            if (extra.is_object() && extra.contains("images") && extra["images"].is_string()) {
                const auto images = JsonFields::parse(extra["images"].get<std::string>());
                if (images && images->is_array() && !images->empty()) bill["images"] = *images;
            }
            // The debt or loan holds its amount already; the account it went
            // through moves by it.
            AssetLedger ledger(_state, uid);
            // The ledger was built after the upsert, so its copy includes the new asset and saving
            // does not lose it. For a debt of 1000 into account 3, account 3 rises by 1000, while
            // the debt is skipped so that its balance and principal are not counted twice.
            ledger.apply(ledger.movesOf(bill), 1, assetId);
            ledger.save();
        }
        // Called last, once the bill has its accounts, time and description.
        if (bill.is_object() && _bookBill) _bookBill(uid, bill);
        return ok(Json{{"asset", stored}, {"bill", bill}});
    }
    if (path == QLatin1String("asset/reorder")) {
        const auto v = jsonField(request, "v");
        if (!v || !v->is_array()) return refuse(QStringLiteral("v must be a list of ids"));
        Json sorted = reordered(collection(module, uid, name), *v);
        // The numbers restart at 0 in the new order over the whole collection, and asset/listloan
        // sorts by them.
        for (size_t i = 0; i < sorted.size(); ++i) sorted[i]["sort"] = int(i);
        setCollection(module, uid, name, sorted);
        return ok();
    }

    const QString id = textField(request, "did");
    Json asset = findRecord(module, uid, name, id);
    if (asset.is_null()) return notFound(QStringLiteral("asset"));
    if (path == QLatin1String("asset/delete")) {
        // The bills are settled while the asset is still stored; its record goes last.
        cascadeDelete(uid, id.toLongLong());
        removeRecord(module, uid, name, id);
        return ok();
    }
    if (path == QLatin1String("asset/deletecheck")) {
        // Only counts the installment plans and repeating tasks that name the asset; nothing is
        // changed here.
        const qint64 assetId = id.toLongLong();
        return ok(Json{
            {"installcount", assetUseCount(collection(QStringLiteral("installment"), uid, QStringLiteral("plans")), assetId)},
            {"repeatcount", assetUseCount(collection(QStringLiteral("repeat_task"), uid, QStringLiteral("tasks")), assetId)}});
    }
    if (path == QLatin1String("asset/visible")) {
        // The wanted state; an older client sends none and toggles.
        const auto wanted = intField(request, "status");
        // Status 1 is refused because finishing also has to record a time, which asset/finish
        // does.
        if (wanted && *wanted != 0 && *wanted != 2) return refuse(QStringLiteral("status must be 0 or 2"));
        // Without a wanted state, 2 turns into 0 and any other status, 1 included, turns into 2.
        asset["status"] = wanted ? *wanted : (JsonFields::storedInt(asset, "status", 0) == 2 ? 0 : 2);
    } else {  // asset/finish
        const QString date = textField(request, "v");
        // A date finishes the asset and an empty value reopens it, so "ftime" is present only
        // together with status 1 when set through here.
        if (!date.isEmpty()) {
            const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
            if (!day.isValid()) return refuse(QStringLiteral("v must be a date yyyy-MM-dd"));
            asset["status"] = 1;
            // Indexing adds a null "extra" when there is none; anything that is not an object is
            // replaced, so that the time can be stored in it.
            if (!asset["extra"].is_object()) asset["extra"] = Json::object();
            // The time kept is midnight local time at the start of the given day, in seconds.
            asset["extra"]["ftime"] = QDateTime(day, QTime(0, 0)).toSecsSinceEpoch();
        } else {
            asset["status"] = 0;
            if (asset["extra"].is_object()) asset["extra"].erase("ftime");
        }
    }
    // Shared by asset/visible and asset/finish, which up to here changed only their own copy of
    // the record.
    upsertRecord(module, uid, name, asset);
    return ok();
}
