/*
 * Turns bills into the entries an asset's monthly sums are built from, whether they come from the
 * table for one asset, from the table for several, or from memory. Table rows go through
 * FlowRowReader, which takes the plain columns directly and falls back to the full bill reader for
 * odd rows. flowEntryOf then works out what the bill means for one asset, and flowSortNewestFirst
 * orders the result. A FlowBill only borrows its extra data, so its entries have to be made before
 * the next row is read.
 */
#include "asset/records/asset_flow_reader.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>

#include "bean/asset.h"
#include "bean/base_currency_provider.h"
#include "bean/bill.h"
#include "bean/json_utils.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "database/bill_dao.h"
#include "database/bill_row_reader.h"
#include "utils/decimal.h"
#include "utils/logger.h"

namespace {

// The part of a bill's extra data the flows read.
struct FlowExtra {
    bool notCount = false;
    double transfee = 0;
    int baoxiaoed = 0;
    // Negative means no amount is given, and the bill's money is used; 0 is a real amount.
    double baoxiaov = -1;
    std::optional<CurrencyExtra> curr;

    static FlowExtra of(const BillExtra& extra) {
        // Filled by position: the order here has to match the fields above, and swapping the two
        // doubles would still compile.
        return {extra.isHasFlag(BillExtra::kFlagNotCount), extra.transfee, extra.baoxiaoed, extra.baoxiaov, extra.curr};
    }
};

// One bill as the flows see it.
struct FlowBill {
    qint64 id = -1;
    qint64 time = 0;
    qint64 packId = -1;
    int type = 0;
    double money = 0;
    qint64 assetid = -1;
    qint64 fromid = -1;
    qint64 targetid = -1;
    // Borrowed from the reader or the caller; null when the bill has no extra data.
    const FlowExtra* extra = nullptr;
};

// The asset the entries are made for and the currencies its list counts in.
struct FlowTarget {
    qint64 assetId = -1;
    QString countCurrency;  // the asset's currency, else the base currency
    QString baseCurrency;

    explicit FlowTarget(const Asset& asset)
        : assetId(asset.assetId), baseCurrency(BaseCurrencyProvider::current().baseCurrency()) {
        countCurrency = asset.currency ? *asset.currency : baseCurrency;
    }
};

// The bill's value in the currency: the currency data's value of that
// symbol, else the money.
double flowMoneyIn(const FlowBill& b, const QString& currency) {
    if (!b.extra || !b.extra->curr) return b.money;
    return Bill::getValueFromCurrency(currency, &*b.extra->curr).value_or(b.money);
}

// A bill's own sums hold their amounts rounded to the cent.
double flowRounded(double v) { return Decimal::add(0, v); }

// The bill's entry for the asset: what the month-grouped list of the asset
// adds to the inflow and outflow sums of the bill's month.
AssetFlowEntry flowEntryOf(const FlowBill& b, const FlowTarget& target) {
    using F = AssetFlowEntry::Field;
    // Returned even when no case below adds an amount, so the bill's month is still known.
    AssetFlowEntry e;
    e.time = b.time;
    e.packId = b.packId;
    e.id = b.id;
    size_t n = 0;
    // The entry has two slots and put does not check for a third, so no path through the switch
    // may call it more than twice.
    const auto put = [&](F field, double value) {
        e.field[n] = field;
        e.value[n] = value;
        ++n;
    };
    const qint64 a = target.assetId;
    const bool onAsset = b.assetid == a;
    // The flag only drops the fee or coupon of a transfer or repayment; the amount itself is still
    // entered.
    const bool counted = !(b.extra && b.extra->notCount);
    const double fee = b.extra ? b.extra->transfee : 0;
    const auto inCount = [&] { return flowMoneyIn(b, target.countCurrency); };
    const auto inBase = [&] { return flowMoneyIn(b, target.baseCurrency); };
    // A transfer or repayment: its fee goes out of the paying account, and
    // the receiving one gets the amount and the coupon.
    const auto moving = [&](F in, F out) {
        // The sign of transfee tells a fee from a coupon. For 100 moved with transfee 2, the
        // paying account gets 100 out and 2 fee out, the receiving one 100 in. With transfee -5 it
        // is 100 out and 105 in. Neither is converted to another currency.
        const double transferFee = counted && fee > 0 ? flowRounded(fee) : 0;
        const double coupon = counted && fee < 0 ? flowRounded(std::fabs(fee)) : 0;
        if (transferFee > 0 && b.fromid == a) put(AssetFlowEntry::kTransferFeeOut, transferFee);
        // When both sides are the same asset, only the outflow is entered.
        if (b.fromid == a) {
            put(out, flowRounded(inCount()));
        } else if (b.targetid == a) {
            put(in, Decimal::add(flowRounded(inCount()), coupon));
        }
    };
    switch (b.type) {
    case Bill::kTypeSpend:
        if (onAsset) put(AssetFlowEntry::kSpendOut, inCount());
        break;
    case Bill::kTypeIncome:
        if (onAsset) put(AssetFlowEntry::kIncomeIn, inCount());
        break;
    case Bill::kTypeBaoxiao:
        if (onAsset) put(AssetFlowEntry::kBaoxiaoOut, flowRounded(inCount()));
        // Separate from the test above, since one bill can do both: 80 spent from the asset and 75
        // paid back into it gives 80 out and 75 in.
        if (b.extra && b.extra->baoxiaoed == 1 && b.targetid == a)
            put(AssetFlowEntry::kBaoxiaoIn, b.extra->baoxiaov >= 0 ? b.extra->baoxiaov : b.money);
        break;
    case Bill::kTypeTransfer: moving(AssetFlowEntry::kTransferIn, AssetFlowEntry::kTransferOut); break;
    case Bill::kTypeCreditRepay: moving(AssetFlowEntry::kCreditRepayIn, AssetFlowEntry::kCreditRepayOut); break;
    // The four debt and loan cases check no id: whichever asset the bill is passed in for gets the
    // amount. Callers therefore have to pass only bills that touch the asset.
    case Bill::kTypeDebtReceive: put(AssetFlowEntry::kDebtReceiveIn, inBase()); break;
    case Bill::kTypeDebtBorrow: put(AssetFlowEntry::kDebtIn, inBase()); break;
    case Bill::kTypeDebtLend: put(AssetFlowEntry::kLoanOut, inBase()); break;
    case Bill::kTypeDebtRepay: put(AssetFlowEntry::kDebtRepayOut, inBase()); break;
    case Bill::kTypeInterestPaid:
        if (onAsset) put(AssetFlowEntry::kInterestOut, inBase());
        break;
    case Bill::kTypeInterestReceived:
        if (onAsset) put(AssetFlowEntry::kInterestIn, inBase());
        break;
    case Bill::kTypeRefund:
        if (onAsset) put(AssetFlowEntry::kRefundIn, flowRounded(inCount()));
        break;
    case Bill::kTypeBaoxiaoed:
        if (onAsset) put(AssetFlowEntry::kBaoxiaoIn, flowRounded(inCount()));
        break;
    default: break;
    }
    return e;
}

void flowSortNewestFirst(std::vector<AssetFlowEntry>& entries) {
    // Two linear checks come before the real sort, as rows often arrive already in order or
    // exactly reversed.
    if (std::is_sorted(entries.begin(), entries.end(), AssetFlowEntry::newerFirst)) return;
    // The table's own order (by id) is mostly the order of time, oldest
    // first; without two equal places the reverse is the sorted order.
    const auto notOlder = [](const AssetFlowEntry& a, const AssetFlowEntry& b) {
        // True when b is not strictly newer than a. If no neighbours match, the list runs strictly
        // from oldest to newest: times 1, 2, 3 are just reversed, while 1, 3, 2 go to the sort.
        // Equal entries also go there, because reversing would swap them.
        return !AssetFlowEntry::newerFirst(b, a);
    };
    if (std::adjacent_find(entries.begin(), entries.end(), notOlder) == entries.end()) {
        std::reverse(entries.begin(), entries.end());
        return;
    }
    std::stable_sort(entries.begin(), entries.end(), AssetFlowEntry::newerFirst);
}

std::string_view flowColumnText(sqlite3_stmt* stmt, int index) {
    // The text is fetched before its length, so that the byte count belongs to the UTF-8 form. The
    // view is valid only until the statement steps on.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    return text ? std::string_view(text, size_t(sqlite3_column_bytes(stmt, index))) : std::string_view();
}

// Reads the rows of a statement over the columns of AssetFlowReader::columns().
class FlowRowReader {
public:
    // These are positions in the SELECT list, so a change to the names in columns() needs the same
    // change here.
    enum Column { kId, kTime, kPackId, kType, kMoney, kAssetId, kFromId, kTargetId, kExtra };

    explicit FlowRowReader(const SqliteStatement& statement) : _stmt(statement.handle()) {
        _recent.reserve(kRecentSize);
    }

    // The current row's bill; none for a row the bill lists leave out.
    // The bill's extra data lives until the next call.
    std::optional<FlowBill> read() {
        FlowBill b;
        // A failed direct read may leave b half filled; it is dropped and the row is fetched again
        // by its id.
        if (_readDirect(b)) return b;
        return _readFull(sqlite3_column_int64(_stmt, kId));
    }

private:
    // False means that the row needs the full reader, not that the bill is bad. SQLite can hold
    // any kind of value in an ordinary column, so the kind is checked before each value is used.
    bool _readDirect(FlowBill& b) {
        // A null id becomes -1, the same as an unset one; text or a fraction sends the row to the
        // full reader.
        const auto integer = [&](Column c, qint64& out, qint64 whenNull) {
            switch (sqlite3_column_type(_stmt, c)) {
            case SQLITE_INTEGER: out = sqlite3_column_int64(_stmt, c); return true;
            case SQLITE_NULL: out = whenNull; return true;
            default: return false;
            }
        };
        if (sqlite3_column_type(_stmt, kId) != SQLITE_INTEGER || sqlite3_column_type(_stmt, kTime) != SQLITE_INTEGER ||
            sqlite3_column_type(_stmt, kType) != SQLITE_INTEGER)
            return false;
        b.id = sqlite3_column_int64(_stmt, kId);
        b.time = sqlite3_column_int64(_stmt, kTime);
        const qint64 type = sqlite3_column_int64(_stmt, kType);
        // Without this check the cast would wrap: 4294967297 would turn into type 1.
        if (type < std::numeric_limits<int>::min() || type > std::numeric_limits<int>::max()) return false;
        b.type = int(type);
        switch (sqlite3_column_type(_stmt, kMoney)) {
        case SQLITE_INTEGER: b.money = double(sqlite3_column_int64(_stmt, kMoney)); break;
        case SQLITE_FLOAT:
            b.money = sqlite3_column_double(_stmt, kMoney);
            // SQLite can store infinity, which would spoil every sum it is added to.
            if (!std::isfinite(b.money)) return false;
            break;
        default: return false;
        }
        if (!integer(kPackId, b.packId, -1) || !integer(kAssetId, b.assetid, -1) || !integer(kFromId, b.fromid, -1) ||
            !integer(kTargetId, b.targetid, -1))
            return false;
        switch (sqlite3_column_type(_stmt, kExtra)) {
        case SQLITE_NULL: return true;
        case SQLITE_TEXT: return _readExtra(flowColumnText(_stmt, kExtra), b);
        default: return false;
        }
    }

    // The extra data as the bill lists decode it; false for a text only the
    // full reading can judge.
    bool _readExtra(std::string_view text, FlowBill& b) {
        // "null" is what a bill without extra data writes.
        if (text == "null") return true;
        // A cheap test that spares most texts the conversion to QString: one starting with a
        // visible ASCII character cannot be blank. Bytes from 0x80 up pass one side or the other,
        // whether char is signed or not.
        if (text.empty() || text.front() <= ' ' || text.front() >= 0x7f) {
            // White space alone is no extra data either.
            if (QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed().isEmpty()) return true;
        }
        // Many bills carry the same extra text (the same tags): it is
        // decoded once.
        for (const Recent& r : _recent) {
            // A hit may also be a text that decoded to no map; the bill then has no extra data.
            if (r.text == text) {
                b.extra = r.extra ? &*r.extra : nullptr;
                return true;
            }
        }
        std::optional<FlowExtra> extra;
        try {
            if (auto map = json_utils::string_to_map(json_utils::parseText(text, "map")))
                extra = FlowExtra::of(BillExtra::fromJson(*map));
        } catch (const std::exception&) {
            // Failed texts are not remembered, so each row carrying one goes to the full reader.
            return false;
        }
        // Once the 16 slots are full they are overwritten in turn: the 17th different text
        // replaces the first, the 18th the second. That is why a bill's extra pointer ends with
        // the next call.
        Recent& slot = _recent.size() < kRecentSize ? _recent.emplace_back() : _recent[_next++ % kRecentSize];
        slot.text.assign(text);
        slot.extra = std::move(extra);
        b.extra = slot.extra ? &*slot.extra : nullptr;
        return true;
    }

    // The row read in full by the bill lists' own reader.
    std::optional<FlowBill> _readFull(qint64 id) {
        try {
            // A second statement, so the outer one keeps its place in the rows.
            SqliteStatement one(DBProvider::db().database(), QStringLiteral("SELECT * FROM user_bill WHERE id=?"));
            one.bindAll({id});
            if (!one.step()) return std::nullopt;
            const std::optional<Bill> bill = BillRowReader(one).read();
            if (!bill) return std::nullopt;
            // Kept in a member because the returned bill points to it after this method ends.
            _full = bill->extra ? std::optional<FlowExtra>(FlowExtra::of(*bill->extra)) : std::nullopt;
            return FlowBill{bill->id,     bill->time,    bill->packId,   bill->type, bill->money,
                            bill->assetid, bill->fromid, bill->targetid, _full ? &*_full : nullptr};
        } catch (const std::exception& e) {
            // One unreadable bill is logged and left out; the rest of the list is still read.
            logger::loge(QStringLiteral("asset flows: bill %1 unreadable: %2").arg(id).arg(QString::fromUtf8(e.what())));
            return std::nullopt;
        }
    }

    struct Recent {
        std::string text;
        std::optional<FlowExtra> extra;
    };
    static constexpr size_t kRecentSize = 16;

    sqlite3_stmt* _stmt;
    std::vector<Recent> _recent;
    // Counts only replacements, so it stays 0 until the slots are full.
    size_t _next = 0;
    std::optional<FlowExtra> _full;
};

// Takes user, excluded status and earliest time, bound in that order; conditions added after it
// bind their values behind these.
const QString kFlowBillCondition = QStringLiteral(" FROM user_bill WHERE userid=? AND status!=? AND time>=?");

}  // namespace

bool AssetFlowEntry::newerFirst(const AssetFlowEntry& a, const AssetFlowEntry& b) {
    // Equal entries give false both ways, which the sort algorithms require of a comparison.
    if (a.time != b.time) return a.time > b.time;
    if (a.packId != b.packId) return a.packId > b.packId;
    return a.id > b.id;
}

const char* AssetFlowReader::columns() { return "id, time, packid, type, money, assetid, fromid, targetid, extra"; }

std::vector<AssetFlowEntry> AssetFlowReader::listByAsset(const QString& userId, const Asset& asset) {
    SqliteStatement statement(DBProvider::db().database(),
                              QStringLiteral("SELECT ") + QLatin1String(columns()) + kFlowBillCondition +
                                  QStringLiteral(" AND ") + QLatin1String(BillDao::kAssetColumnsMatch));
    // The asset's id is bound three times, for the placeholders of kAssetColumnsMatch.
    statement.bindAll({userId, Bill::kStatusDeleted, 0, asset.assetId, asset.assetId, asset.assetId});
    const FlowTarget target(asset);
    FlowRowReader reader(statement);
    std::vector<AssetFlowEntry> entries;
    while (statement.step()) {
        if (const std::optional<FlowBill> bill = reader.read()) entries.push_back(flowEntryOf(*bill, target));
    }
    flowSortNewestFirst(entries);
    return entries;
}

std::vector<std::vector<AssetFlowEntry>> AssetFlowReader::listByAssets(const QString& userId,
                                                                       const QList<Asset>& assets) {
    // Sized up front, so an asset without bills still has its empty list at its own place.
    std::vector<std::vector<AssetFlowEntry>> out(size_t(assets.size()));
    if (assets.isEmpty()) return out;
    std::vector<FlowTarget> targets;
    targets.reserve(size_t(assets.size()));
    // A list of places, because the same asset may be passed twice; each copy then gets the
    // entries.
    QHash<qint64, QList<qsizetype>> byId;  // an asset id to the places of its assets
    for (qsizetype i = 0; i < assets.size(); ++i) {
        targets.emplace_back(assets[i]);
        byId[assets[i].assetId].append(i);
    }
    // No condition on the assets: the user's bills are read once and matched through byId.
    SqliteStatement statement(DBProvider::db().database(),
                              QStringLiteral("SELECT ") + QLatin1String(columns()) + kFlowBillCondition);
    statement.bindAll({userId, Bill::kStatusDeleted, 0});
    FlowRowReader reader(statement);
    while (statement.step()) {
        const std::optional<FlowBill> bill = reader.read();
        if (!bill) continue;
        // Each asset the bill touches once, however many of its ids name it.
        const qint64 ids[] = {bill->assetid, bill->fromid, bill->targetid};
        // With the ids 5, 5, 9 the second 5 is skipped, so asset 5 gets one entry and not two.
        for (size_t k = 0; k < 3; ++k) {
            if (k > 0 && ids[k] == ids[0]) continue;
            if (k > 1 && ids[k] == ids[1]) continue;
            const auto it = byId.constFind(ids[k]);
            if (it == byId.constEnd()) continue;
            // Built anew for each asset, as the side of the bill and the counting currency can
            // differ.
            for (const qsizetype i : *it) out[size_t(i)].push_back(flowEntryOf(*bill, targets[size_t(i)]));
        }
    }
    for (std::vector<AssetFlowEntry>& entries : out) flowSortNewestFirst(entries);
    return out;
}

std::vector<AssetFlowEntry> AssetFlowReader::fromBills(const QList<std::shared_ptr<Bill>>& bills, const Asset& asset) {
    const FlowTarget target(asset);
    std::vector<AssetFlowEntry> entries;
    entries.reserve(size_t(bills.size()));
    // Outside the loop because flow points into it; entries hold plain values, so the next bill
    // may overwrite it.
    std::optional<FlowExtra> extra;
    for (const std::shared_ptr<Bill>& b : bills) {
        if (!b) continue;
        // No check of asset or status happens here: the list has to be the asset's own bills
        // already.
        extra = b->extra ? std::optional<FlowExtra>(FlowExtra::of(*b->extra)) : std::nullopt;
        const FlowBill flow{b->id, b->time, b->packId, b->type, b->money, b->assetid, b->fromid, b->targetid,
                            extra ? &*extra : nullptr};
        entries.push_back(flowEntryOf(flow, target));
    }
    flowSortNewestFirst(entries);
    return entries;
}
