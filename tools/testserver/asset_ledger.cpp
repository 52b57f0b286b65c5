/*
 * Turns a bill into signed balance changes and books them on one user's stored assets. The
 * constructor copies the asset list out of the server state, movesOf works out the changes without
 * touching anything, apply adds them to the copy, and save writes the whole copy back. A caller
 * therefore builds a ledger, applies and saves without storing assets by another route in between,
 * since save would overwrite that. Ids and numbers that cannot be read turn into -1 and 0.
 */
#include "asset_ledger.h"

#include "json_fields.h"
#include "server_state.h"

#include <cmath>

namespace {

using Json = AssetLedger::Json;

const QString kAssetLedgerModule = QStringLiteral("asset");
const QString kAssetLedgerCollection = QStringLiteral("assets");

// Balances are kept in cents, as the program keeps them.
double assetLedgerCents(double value) { return std::round(value * 100) / 100; }

// Accepts 12 and "12" alike; a missing key, a fraction or other text gives -1, which find rejects,
// so a move on it is dropped.
qint64 assetLedgerId(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) return -1;
    if (it->is_number_integer()) return it->get<qint64>();
    if (it->is_string()) {
        bool ok = false;
        const qint64 id = QString::fromStdString(it->get<std::string>()).toLongLong(&ok);
        if (ok) return id;
    }
    return -1;
}

double assetLedgerNumber(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) return 0;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) return QString::fromStdString(it->get<std::string>()).toDouble();
    return 0;
}

// A nested record kept as an object or as JSON text.
Json assetLedgerObject(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) return Json::object();
    if (it->is_object()) return *it;
    if (it->is_string()) {
        const auto parsed = JsonFields::parse(it->get<std::string>());
        if (parsed && parsed->is_object()) return *parsed;
    }
    return Json::object();
}

QString assetLedgerText(const Json& object, const char* key) {
    return QString::fromStdString(JsonFields::storedText(object, key));
}

}  // namespace

AssetLedger::AssetLedger(ServerState& state, const QString& uid) : _state(state), _uid(uid) {
    const Json* list = _state.find(kAssetLedgerModule, uid, kAssetLedgerCollection);
    _assets = list && list->is_array() ? *list : Json::array();
}

const AssetLedger::Json* AssetLedger::find(qint64 assetId) const {
    // Zero and negative ids stand for no account, so they match no record.
    if (assetId <= 0) return nullptr;
    for (const Json& asset : _assets)
        if (asset.is_object() && assetLedgerId(asset, "id") == assetId) return &asset;
    return nullptr;
}

// Casting const away holds because _assets itself is not const and this overload is reached only
// through a non-const ledger.
AssetLedger::Json* AssetLedger::find(qint64 assetId) {
    return const_cast<Json*>(static_cast<const AssetLedger*>(this)->find(assetId));
}

std::vector<AssetLedger::Move> AssetLedger::movesOf(const Json& bill) const {
    std::vector<Move> moves;
    if (!bill.is_object()) return moves;
    const int type = int(assetLedgerId(bill, "type"));
    const double money = assetLedgerNumber(bill, "money");
    const qint64 assetId = assetLedgerId(bill, "assetid");
    const qint64 fromId = assetLedgerId(bill, "fromid");
    const qint64 targetId = assetLedgerId(bill, "targetid");
    const Json extra = assetLedgerObject(bill, "extra");
    const Json curr = assetLedgerObject(extra, "curr");
    const double currValue = assetLedgerNumber(curr, "tv");
    const QString currTarget = assetLedgerText(curr, "ts");
    switch (type) {
    case 0:   // spending
    case 5:   // reimbursable spending
    case 10:  // interest paid, from the money account
        moves.push_back({assetId, -money});
        break;
    case 1:   // income
    case 11:  // interest received
        moves.push_back({assetId, money});
        break;
    case 20:    // refund
    case 21: {  // reimbursement received
        // In the asset's own currency when the bill was in another one.
        double value = money;
        // With money 100, a converted value of 14 and a named target currency, 14 is booked,
        // unless the bill's source currency equals the asset's own, when 100 stays. An asset that
        // is not stored also leaves 100.
        if (const Json* asset = find(assetId)) {
            const QString source = assetLedgerText(curr, "ss");
            if (!currTarget.isEmpty() && currValue > 0 && (source.isEmpty() || source != assetLedgerText(*asset, "currency")))
                value = currValue;
        }
        moves.push_back({assetId, value});
        break;
    }
    case 2:     // transfer
    case 3: {   // credit-card repayment
        // The fee's sign tells which side it changes. Without a conversion, 100 with fee 2 takes
        // 102 from the source and gives the target 100; with fee -2 the source loses 100 and the
        // target gets 102.
        const double fee = assetLedgerNumber(extra, "transfee");
        moves.push_back({fromId, -(fee > 0 ? money + fee : money)});
        // The converted value counts only when it names its currency.
        const double in = !currTarget.isEmpty() && currValue > 0 ? currValue : (fee >= 0 ? money : money + std::fabs(fee));
        moves.push_back({targetId, in});
        break;
    }
    case 4:     // money lent comes back
    case 9: {   // a borrowing repaid
        // A repayment (9) of 200 takes a debt from -1000 to -800, adds 200 to its totalpay and
        // takes 200 from the fromid account. A collection (4) of 200 takes a loan from 1000 to 800
        // and gives the targetid account 200.
        const double value = type == 4 ? std::fabs(money) : money;
        // A debt's balance is negative: a repayment raises it, a collection
        // lowers a loan's.
        moves.push_back({assetId, type == 4 ? -value : value, 0, value});
        moves.push_back({type == 4 ? targetId : fromId, type == 4 ? value : -value});
        break;
    }
    case 6:    // borrowed
    case 7: {  // lent
        // Borrowing 500 moves the debt's balance and principal by -500 and the targetid account by
        // 500; lending 500 moves the loan's by 500 and the fromid account by -500.
        const double value = type == 6 ? -money : money;
        moves.push_back({assetId, value, value, 0});
        moves.push_back({type == 6 ? targetId : fromId, -value});
        break;
    }
    default:
        break;
    }
    return moves;
}

void AssetLedger::apply(const std::vector<Move>& moves, int sign, std::optional<qint64> skipAsset) {
    for (const Move& move : moves) {
        if (skipAsset && move.assetId == *skipAsset) continue;
        Json* asset = find(move.assetId);
        if (!asset) continue;
        (*asset)["money"] = assetLedgerCents(assetLedgerNumber(*asset, "money") + sign * move.money);
        if (move.principal != 0 || move.totalpay != 0) {
            // Looked up after the write to "money", because adding a missing key to an
            // ordered_json can move its members and leave an earlier iterator dangling. An asset
            // without loan data still has its balance changed.
            const auto it = asset->find("loan");
            if (it != asset->end() && (it->is_object() || it->is_string())) {
                Json loan = assetLedgerObject(*asset, "loan");
                if (move.principal != 0) loan["money"] = assetLedgerCents(assetLedgerNumber(loan, "money") + sign * move.principal);
                if (move.totalpay != 0) loan["totalpay"] = assetLedgerCents(assetLedgerNumber(loan, "totalpay") + sign * move.totalpay);
                // Kept in the form it came in.
                (*asset)["loan"] = it->is_string() ? Json(loan.dump()) : loan;
            }
        }
        _changed = true;
    }
}

QString AssetLedger::nameOf(qint64 assetId) const {
    const Json* asset = find(assetId);
    return asset ? assetLedgerText(*asset, "name") : QString();
}

void AssetLedger::save() {
    if (!_changed) return;
    _state.put(kAssetLedgerModule, _uid, kAssetLedgerCollection, _assets);
    _changed = false;
}
