/*
 * Reads, writes, totals, edits and sorts bills. A bill comes from strict JSON reading, from a
 * faster reading of plain members, or from newInstance; toJson gives the server form and toDbJson
 * reshapes it for the table. Optional data such as currency, fee, flags, tags and the maps of
 * sub-bills sits in extra, which setters create on demand. Amounts are picked from the currency
 * data by symbol, and the Stat totals work on attached sub-bills, which must therefore be loaded
 * before getRealMoney is called. Sorting goes through one merge sort that tolerates inconsistent
 * orderings.
 */
#include "bean/bill.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "bean/asset.h"
#include "bean/base_currency_provider.h"
#include "bean/json_utils.h"
#include "core/functions/functions.h"
#include "generated/l10n/s.h"
#include "utils/clock.h"
#include "utils/decimal.h"
#include "utils/login_session.h"

using namespace json_utils;

namespace {

// A stable merge sort that stays within the list whatever the comparator
// answers. Some bill orderings compare pairs by different rules and are not
// consistent orders, which the standard sorts do not allow. The merge runs
// on pointers; each bill is moved only once, into its place.
template <typename Less>
void mergeSort(std::span<Bill> bills, Less less) {
    // Runs of doubling width are merged from order into merged, then the two are swapped. With 5
    // bills the widths are 1, 2 and 4; at width 1 the last run starts at 4 and both mid and hi are
    // clamped to 5, so it is simply copied. On a tie std::merge takes from the left run, which
    // keeps the sort stable.
    const size_t n = bills.size();
    if (n < 2) return;
    std::vector<Bill*> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = &bills[i];
    std::vector<Bill*> merged(n);
    const auto byBill = [&less](const Bill* a, const Bill* b) { return less(*a, *b); };
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            std::merge(order.begin() + lo, order.begin() + mid, order.begin() + mid, order.begin() + hi,
                       merged.begin() + lo, byBill);
        }
        order.swap(merged);
    }
    // The bills are moved out to a second vector first, because moving them straight into their
    // places would overwrite bills that order still points to.
    std::vector<Bill> sorted;
    sorted.reserve(n);
    for (Bill* b : order) sorted.push_back(std::move(*b));
    std::move(sorted.begin(), sorted.end(), bills.begin());
}

// The leading 13 digits of an id (its creation time in milliseconds).
qint64 leadingMillis(qint64 id) { return QString::number(id).left(13).toLongLong(); }

// Callers may read extra->bxsid without another check once this returns true.
bool hasSourceBill(const Bill& b) {
    return b.type == Bill::kTypeBaoxiaoed && b.extra && b.extra->bxsid > 0;
}

bool containsId(const std::optional<BillAmountMap>& map, qint64 id) {
    return map && std::any_of(map->cbegin(), map->cend(), [id](const auto& e) { return e.first == id; });
}

}  // namespace

// --- JSON forms -------------------------------------------------------------

std::optional<Bill> Bill::fromJson(const Json& map) {
    // Null gives none, while a missing required value throws. The nested extra is read first and
    // its error is rethrown under the name "extra", so the message points to a key of the bill
    // itself.
    if (map.is_null()) return std::nullopt;
    requireMap(map, "bill");
    Bill b;
    try {
        if (auto extraMap = string_to_map(member(map, "extra"))) b.extra = BillExtra::fromJson(*extraMap);
    } catch (const JsonReadError& e) {
        // Name the field the nested data came from.
        throw JsonReadError(QStringLiteral("extra"), QString::fromUtf8(e.what()));
    }
    b.bookId = decimalIntOr(map, "bookid", -1);
    b.id = requireInt(map, "id");
    b.userid = requireText(map, "userid");
    b.type = requireInt32(map, "type");
    b.remark = optText(map, "remark");
    b.money = requireNumber(map, "money");
    b.status = requireInt32(map, "status");
    b.cateid = optInt(map, "cateid");
    b.time = requireInt(map, "time");
    b.createtime = BillExtra::parseAsInt(member(map, "createtime"), 0);
    b.updatetime = BillExtra::parseAsInt(member(map, "updatetime"), 0);
    // An absent asset link becomes -1, the same value setAsset and the debt setters store for no
    // asset.
    b.assetid = intOr(map, "assetid", -1);
    b.fromid = intOr(map, "fromid", -1);
    b.targetid = intOr(map, "targetid", -1);
    b.descinfo = optText(map, "descinfo");
    b.category = Category::fromJson(member(map, "category"));
    b.fromact = optText(map, "fromact");
    b.targetact = optText(map, "targetact");
    b.packId = intOr(map, "packid", -1);
    b.platform = int32Or(map, "platform", 0);
    b.userName = optText(map, "username");
    b.bookName = optText(map, "bookname");
    b.images = BillExtra::parseJsonImages(map);
    return b;
}

namespace {

// The keys Bill::fromJson reads, in the order of toJson (the order a server
// writes them in, which the reading below tries first).
enum PlainKey {
    // kPlainKeys is indexed by these values, so a key added here needs its text at the same place
    // there. kPlainKeyCount must stay last, since it sizes both the text table and the array of
    // found values.
    kKeyId, kKeyUserid, kKeyBookid, kKeyType, kKeyRemark, kKeyMoney, kKeyStatus, kKeyCateid, kKeyTime,
    kKeyCreatetime, kKeyUpdatetime, kKeyAssetid, kKeyFromid, kKeyTargetid, kKeyDescinfo, kKeyCategory, kKeyExtra,
    kKeyFromact, kKeyTargetact, kKeyPackid, kKeyPlatform, kKeyUsername, kKeyBookname, kKeyImages, kPlainKeyCount
};

constexpr std::string_view kPlainKeys[kPlainKeyCount] = {
    "id",       "userid",    "bookid",   "type",     "remark",   "money",    "status",     "cateid",
    "time",     "createtime", "updatetime", "assetid", "fromid", "targetid", "descinfo",   "category",
    "extra",    "fromact",   "targetact", "packid",  "platform", "username", "bookname",   "images"};

// The key's place in kPlainKeys, trying `expected` first; kPlainKeyCount
// for a key fromJson does not read.
int plainKeyOf(std::string_view key, int expected) {
    // The bounds test is needed because the expected place runs past the table after "images".
    // When keys come in toJson order, this one comparison is enough for each; a skipped or moved
    // key costs one scan.
    if (expected < kPlainKeyCount && kPlainKeys[expected] == key) return expected;
    for (int i = 0; i < kPlainKeyCount; ++i)
        if (kPlainKeys[i] == key) return i;
    return kPlainKeyCount;
}

}  // namespace

// Reads a bill without building a map first. None means only that this reading does not apply: it
// covers nested data, repeated keys and unusual value kinds as well as missing required values, so
// it does not show that the bill is invalid.
std::optional<Bill> Bill::fromPlainMembers(const PlainMembers& members) {
    // These are pointers into members, so no value is copied while the keys are matched.
    const Json* found[kPlainKeyCount] = {};
    int expected = 0;
    for (const auto& [key, value] : members) {
        const int at = plainKeyOf(key, expected);
        if (at == kPlainKeyCount) continue;  // fromJson never reads it
        if (found[at]) return std::nullopt;  // the map keeps the later one
        found[at] = &value;
        expected = at + 1;
    }
    // Each reading gives none unless the value is one fromJson surely reads
    // to the same: absent or null where that means the default, else the
    // usual kind.
    const auto absent = [&found](int key) { return !found[key] || found[key]->is_null(); };
    const auto integer = [&found](int key) -> std::optional<qint64> { return found[key] ? integerOf(*found[key]) : std::nullopt; };
    // The range is checked before narrowing, so 2147483648 gives none instead of wrapping to a
    // negative number.
    const auto int32 = [&integer](int key) -> std::optional<int> {
        const std::optional<qint64> v = integer(key);
        if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
        return int(*v);
    };
    // The optional readers below cannot return from the whole method, so they clear this flag and
    // hand back a default. It has to be tested after the last of them has run.
    bool plain = true;
    const auto text = [&](int key) -> std::optional<QString> {
        if (absent(key)) return std::nullopt;
        if (!found[key]->is_string()) {
            plain = false;
            return std::nullopt;
        }
        return QString::fromStdString(found[key]->get_ref<const std::string&>());
    };
    const auto integerOr = [&](int key, qint64 defaultValue) -> qint64 {
        if (absent(key)) return defaultValue;
        const std::optional<qint64> v = integer(key);
        if (!v) plain = false;
        return v.value_or(defaultValue);
    };

    // Only null or absent nested values are accepted here; an extra, a category or an image list
    // makes the whole reading give none.
    if (!absent(kKeyExtra) || !absent(kKeyCategory) || (found[kKeyImages] && !found[kKeyImages]->is_null()))
        return std::nullopt;
    const std::optional<qint64> id = integer(kKeyId);
    const std::optional<int> type = int32(kKeyType);
    const std::optional<int> status = int32(kKeyStatus);
    const std::optional<qint64> time = integer(kKeyTime);
    const Json* money = found[kKeyMoney];
    const Json* userid = found[kKeyUserid];
    // Required values are checked together before a bill is built, and null does not pass for any
    // of them.
    if (!id || !type || !status || !time || !money || !money->is_number() || !userid || !userid->is_string())
        return std::nullopt;
    Bill b;
    b.money = money->get<double>();
    if (!std::isfinite(b.money)) return std::nullopt;
    b.id = *id;
    b.type = *type;
    b.status = *status;
    b.time = *time;
    b.userid = QString::fromStdString(userid->get_ref<const std::string&>());
    b.bookId = integerOr(kKeyBookid, -1);
    b.remark = text(kKeyRemark);
    // A cateid that is absent or null stays none, but one that is present and not an integer must
    // reject the reading instead of being dropped.
    if (!absent(kKeyCateid)) {
        b.cateid = integer(kKeyCateid);
        if (!b.cateid) plain = false;
    }
    b.createtime = integerOr(kKeyCreatetime, 0);
    b.updatetime = integerOr(kKeyUpdatetime, 0);
    b.assetid = integerOr(kKeyAssetid, -1);
    b.fromid = integerOr(kKeyFromid, -1);
    b.targetid = integerOr(kKeyTargetid, -1);
    b.descinfo = text(kKeyDescinfo);
    b.fromact = text(kKeyFromact);
    b.targetact = text(kKeyTargetact);
    b.packId = integerOr(kKeyPackid, -1);
    if (!absent(kKeyPlatform)) {
        const std::optional<int> platform = int32(kKeyPlatform);
        if (!platform) plain = false;
        b.platform = platform.value_or(0);
    }
    b.userName = text(kKeyUsername);
    b.bookName = text(kKeyBookname);
    // fromJson reads images given as null as none given: an empty list.
    if (found[kKeyImages]) b.images = QStringList();
    if (!plain) return std::nullopt;
    return b;
}

// Every key is written even when its value is none. No images and an empty image list both become
// null, so the difference between them is lost in this form.
Json Bill::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["userid"] = fromQString(userid);
    j["bookid"] = bookId;
    j["type"] = type;
    j["remark"] = nullable(remark);
    j["money"] = money;
    j["status"] = status;
    j["cateid"] = nullable(cateid);
    j["time"] = time;
    j["createtime"] = createtime;
    j["updatetime"] = updatetime;
    j["assetid"] = assetid;
    j["fromid"] = fromid;
    j["targetid"] = targetid;
    j["descinfo"] = nullable(descinfo);
    j["category"] = category ? category->toJson() : Json();
    j["extra"] = extra ? extra->toJson() : Json();
    j["fromact"] = nullable(fromact);
    j["targetact"] = nullable(targetact);
    j["packid"] = packId;
    j["platform"] = platform;
    j["username"] = nullable(userName);
    j["bookname"] = nullable(bookName);
    if (hasImages()) {
        Json list = Json::array();
        for (const QString& key : *images) list.push_back(fromQString(key));
        j["images"] = std::move(list);
    } else {
        j["images"] = nullptr;
    }
    return j;
}

// Nested values become text to fit table columns. The category is dropped and only cateid remains
// to identify it. A missing extra is stored as the text "null", whereas missing images stay a real
// JSON null.
Json Bill::toDbJson() const {
    Json j = toJson();
    j.erase("category");
    j["extra"] = extra ? extra->toJson().dump() : std::string("null");
    if (hasImages()) j["images"] = j["images"].dump();
    return j;
}

QString Bill::toString() const { return dumpText(toJson()); }

// The new bill is marked as changed, and both timestamps come from one clock reading so that they
// are equal. The time parameter is the bill's own time and is independent of them. Book, category
// and asset links are not set here and are left to the caller.
Bill Bill::newInstance(const QString& userid, int type, const std::optional<QString>& remark, double money,
                       qint64 time, const std::optional<QStringList>& images) {
    Bill b;
    b.id = functions::generateId();
    b.userid = userid;
    b.type = type;
    b.remark = remark;
    b.money = money;
    b.time = time;
    b.images = images;
    b.status = kStatusChanged;
    b.createtime = zelto::clock::nowSeconds();
    b.updatetime = b.createtime;
    return b;
}

// --- queries ----------------------------------------------------------------

bool Bill::hasImages() const { return images && !images->isEmpty(); }

bool Bill::canCopy() const {
    switch (type) {
    case kTypeSpend:
    case kTypeIncome:
    case kTypeTransfer:
    case kTypeCreditRepay:
    case kTypeBaoxiao:
        return true;
    default:
        return false;
    }
}

bool Bill::isNotCount() const { return extra && extra->isHasFlag(BillExtra::kFlagNotCount); }

bool Bill::isNotBudget() const { return extra && extra->isHasFlag(BillExtra::kFlagNotBudget); }

bool Bill::hasRefunded() const { return extra && extra->hasRefunded(); }

// Two forms of the baoxiao mark exist: this one is a plain mark in extra, and hasBaoxiaoEdV2
// covers the form with a map of bills. Both hold only for kTypeBaoxiao, whatever extra contains.
bool Bill::hasBaoxiaoedOld() const { return type == kTypeBaoxiao && extra && extra->baoxiaoed == 1; }

bool Bill::hasBaoxiaoEdV2() const { return type == kTypeBaoxiao && extra && extra->hasBaoXiaoEdV2(); }

// Looks in the id maps of extra, not in the attached bills, so it works before refundBills or
// baoxiaoBills are loaded.
bool Bill::isSubBill(qint64 billId) const {
    return extra && (containsId(extra->rfds, billId) || containsId(extra->bxs, billId));
}

// The debt or loan account sits in a different field for each group of types, and -1 is returned
// for types without one. This switch must match setDebtAboutAsset, or a value set there would be
// read from another field.
qint64 Bill::getDebtAboutAssetId() const {
    switch (type) {
    case kTypeDebtReceive:
    case kTypeDebtBorrow:
        return targetid;
    case kTypeDebtLend:
    case kTypeDebtRepay:
        return fromid;
    case kTypeInterestPaid:
    case kTypeInterestReceived:
        return assetid;
    default:
        return -1;
    }
}

// The other account of the same bill. Interest bills swap the roles: their debt account is in
// assetid and this one in fromid. Keep it matched with setDebtCurrentAsset.
qint64 Bill::getDebtCurrentAssetId() const {
    switch (type) {
    case kTypeDebtReceive:
    case kTypeDebtBorrow:
    case kTypeDebtLend:
    case kTypeDebtRepay:
        return assetid;
    case kTypeInterestPaid:
    case kTypeInterestReceived:
        return fromid;
    default:
        return -1;
    }
}

std::optional<CurrencyExtra> Bill::getCurrencyExtra() const {
    if (!extra || !extra->curr) return std::nullopt;
    return extra->curr;
}

QString Bill::getTitle(bool withCategory) const {
    return getBillTitle(type, category ? &*category : nullptr, packBills ? int(packBills->size()) : 0,
                        withCategory);
}

// An empty category name counts as no name, so the plain type title is used. The count matters
// only for kTypeBaoxiaoPack and only from 2 up: 3 bills add "(3)" to the title, and 1 bill adds
// nothing.
QString Bill::getBillTitle(int type, const Category* category, int packCount, bool withCategory) {
    const S& s = S::current();
    const bool named = withCategory && category && category->name && !category->name->isEmpty();
    const QString name = named ? *category->name : QString();
    switch (type) {
    case kTypeSpend:
        return named ? name : s.spend();
    case kTypeIncome:
        return named ? name : s.income();
    case kTypeTransfer:
        return s.tranfser();
    case kTypeCreditRepay:
        return s.tranfser_credit_simple();
    case kTypeDebtReceive:
        return s.zhaiwu_shoukuan();
    case kTypeBaoxiao:
        return named ? s.baoxiao() + u'-' + name : s.baoxiao();
    case kTypeDebtBorrow:
        return s.zhaiwu_debt();
    case kTypeDebtLend:
        return s.zhaiwu_loan();
    case kTypeDebtRepay:
        return s.zhaiwu_huankuan();
    case kTypeInterestPaid:
        return s.zhaiwu_lixi_outcome();
    case kTypeInterestReceived:
        return s.zhaiwu_lixi_income();
    case kTypeRefund:
        return named ? s.refund() + u'-' + name : s.refund();
    case kTypeBaoxiaoed:
        return s.ed_baoxiao();
    case kTypeBaoxiaoPack:
        return packCount >= 2 ? QStringLiteral("%1(%2)").arg(s.ed_baoxiao()).arg(packCount) : s.ed_baoxiao();
    case kTypeAll:
        return s.all();
    default:
        return named ? name : s.bill_type_other();
    }
}

// False for a null bill and while nobody is logged in, so a false result does not prove that the
// bill belongs to the user.
bool Bill::isOtherUserBill(const Bill* bill) {
    if (!bill) return false;
    const LoginSession& session = LoginSession::current();
    return session.isLoggedIn() && bill->userid != session.loginUserId();
}

// --- amounts ----------------------------------------------------------------

std::optional<double> Bill::getValueFromCurrency(const std::optional<QString>& currency, const CurrencyExtra* data) {
    // None as the currency stands for the user's base currency. The source symbol is tried first,
    // then target, then base, so the source value wins when several symbols are equal. No match
    // gives none, and the caller chooses the fallback.
    if (!data) return std::nullopt;
    const QString symbol = currency ? *currency : BaseCurrencyProvider::current().baseCurrency();
    if (data->srcSymbol == symbol) return data->srcValue;
    if (data->targetSymbol == symbol) return data->targetValue;
    if (data->baseSymbol == symbol) return data->baseValue;
    return std::nullopt;
}

double Bill::getMoneyInBase(const std::optional<QString>& currency) const {
    // Most bills carry no currency data: their money is the amount.
    if (!extra || !extra->curr) return money;
    // Despite the name, the amount is in the currency asked for; only none selects the base
    // currency. If no symbol matches, the bill's money is returned unconverted.
    return getValueFromCurrency(currency, &*extra->curr).value_or(money);
}

double Bill::getSubBillsMoneyStat(std::span<const Bill> bills, const std::optional<QString>& currency) {
    double total = 0;
    for (const Bill& b : bills) total = Decimal::add(total, b.getMoneyInBase(currency));
    return total;
}

double Bill::getTotalRefundMoney() const { return extra ? extra->getTotalRefundMoney() : 0; }

// Needs both the id map in extra and the attached refundBills. Before those bills are loaded this
// is 0 even if getTotalRefundMoney is not.
double Bill::getTotalRefundMoneyStat(const std::optional<QString>& currency) const {
    if (!extra || !extra->rfds || extra->rfds->isEmpty() || !refundBills) return 0;
    return getSubBillsMoneyStat(*refundBills, currency);
}

// The map form adds up its recorded amounts, so 30 and 20 give 50 without any attached bills. In
// the older form a negative baoxiaov means no amount was recorded and the full money counts: with
// money 80, -1 gives 80 and 50 gives 50.
double Bill::getBaoXiaoedMoneyCompat() const {
    if (hasBaoxiaoEdV2()) {
        double total = 0;
        for (const auto& e : *extra->bxs) total = Decimal::add(total, e.second);
        return total;
    }
    if (hasBaoxiaoedOld()) return extra->baoxiaov >= 0 ? extra->baoxiaov : money;
    return 0;
}

double Bill::getBaoXiaoedMoneyStat(const std::optional<QString>& currency) const {
    if (!hasBaoxiaoEdV2() || !baoxiaoBills) return 0;
    return getSubBillsMoneyStat(*baoxiaoBills, currency);
}

// All parts are taken in the bill's source currency, or the base currency when it has no currency
// data, so that they can be subtracted. A bill of 100 with attached refunds of 20 and attached
// baoxiao bills of 30 gives 50. The older baoxiao mark does not reduce the result.
double Bill::getRealMoney() const {
    const std::optional<QString> source = extra && extra->curr ? extra->curr->srcSymbol : std::nullopt;
    double r = getMoneyInBase(source);
    if (hasRefunded()) r = Decimal::sub(r, getTotalRefundMoneyStat(source));
    if (hasBaoxiaoEdV2()) r = Decimal::sub(r, getBaoXiaoedMoneyStat(source));
    return r;
}

// With currency data the source value is returned as it is and the fee is not added. Otherwise the
// size of transfee counts and its sign does not: money 100 with -2 gives 102.
double Bill::getBillTotalMoney() const {
    if (extra && extra->curr) return extra->curr->srcValue;
    return money + std::abs(extra ? extra->transfee : 0.0);
}

// --- changes ----------------------------------------------------------------

BillExtra& Bill::_ensureExtra() {
    // Creating extra changes the JSON from null to a record, so the setters that clear a value
    // test extra first instead of calling this.
    if (!extra) extra.emplace();
    return *extra;
}

void Bill::setCurrencyExtra(const std::optional<CurrencyExtra>& currency) {
    if (!currency) {
        if (extra) extra->curr.reset();
        return;
    }
    _ensureExtra().curr = currency;
}

// The ids in extra and the loaded tags are changed together so that they cannot disagree. An empty
// list resets both to none.
void Bill::setTagList(const QList<Tag>& tags) {
    if (tags.isEmpty()) {
        if (extra) extra->tagIDs.reset();
        tagList.reset();
        return;
    }
    QStringList ids;
    ids.reserve(tags.size());
    for (const Tag& t : tags) ids.append(t.id);
    _ensureExtra().tagIDs = std::move(ids);
    tagList = tags;
}

// The description keeps the two names as they are now, for example "Cash->Card"; it does not
// follow a later rename.
void Bill::setTransfer(const Asset& from, const Asset& target) {
    fromid = from.assetId;
    targetid = target.assetId;
    descinfo = from.name + QStringLiteral("->") + target.name;
}

void Bill::setAsset(const Asset* asset) {
    assetid = asset ? asset->assetId : -1;
    descinfo = asset ? std::optional<QString>(asset->name) : std::nullopt;
}

void Bill::setFeeOrCoupon(double value) { _ensureExtra().transfee = value; }

// Replaces the whole flag value, so a caller that wants to keep flags already set must pass them
// in too.
void Bill::setFlag(int value) { _ensureExtra().flag = value; }

// The type must be set before this call because it selects the field. For a type that is not about
// a debt, nothing changes.
void Bill::setDebtAboutAsset(const Asset* asset) {
    const qint64 v = asset ? asset->assetId : -1;
    switch (type) {
    case kTypeDebtReceive:
    case kTypeDebtBorrow:
        targetid = v;
        break;
    case kTypeDebtLend:
    case kTypeDebtRepay:
        fromid = v;
        break;
    case kTypeInterestPaid:
    case kTypeInterestReceived:
        assetid = v;
        break;
    default:
        break;
    }
}

void Bill::setDebtCurrentAsset(const Asset* asset) {
    const qint64 v = asset ? asset->assetId : -1;
    switch (type) {
    case kTypeDebtReceive:
    case kTypeDebtBorrow:
    case kTypeDebtLend:
    case kTypeDebtRepay:
        assetid = v;
        break;
    case kTypeInterestPaid:
    case kTypeInterestReceived:
        fromid = v;
        break;
    default:
        break;
    }
}

// Empties the map but keeps it present, after which isSubBill no longer finds those ids. The older
// mark and the attached baoxiaoBills stay as they are.
void Bill::markUnBaoxiao() {
    if (type == kTypeBaoxiao && extra && extra->bxs) extra->bxs->clear();
}

// The first bill with currency data gives the pack a copy of all of it; later ones add only their
// source value, a sum that has meaning only when they share a source currency. The pack's money
// grows separately by each bill's base-currency amount: 30 and then 20 raise it by 50.
void Bill::addPackBill(const Bill& bill) {
    if (!packBills) packBills.emplace();
    packBills->append(bill);
    const std::optional<CurrencyExtra> added = bill.getCurrencyExtra();
    if (added) {
        if (!getCurrencyExtra()) {
            setCurrencyExtra(added);
        } else {
            extra->curr->srcValue = Decimal::add(extra->curr->srcValue, added->srcValue);
        }
    }
    money = Decimal::add(money, bill.getMoneyInBase(std::nullopt));
}

// --- ordering ---------------------------------------------------------------

void Bill::sortByTime(std::span<Bill> bills, bool desc) {
    // Descending order swaps the two bills instead of negating the result, since a negated
    // comparison would put equal bills before each other. Equal times fall back to packId and then
    // id, which makes the order repeatable.
    mergeSort(bills, [desc](const Bill& a, const Bill& b) {
        const Bill& x = desc ? b : a;
        const Bill& y = desc ? a : b;
        if (x.time != y.time) return x.time < y.time;
        if (x.packId != y.packId) return x.packId < y.packId;
        return x.id < y.id;
    });
}

// Largest first, and the later bill first among equal amounts. It compares the stored money, so
// bills in different currencies are not converted.
void Bill::sortByMoney(std::span<Bill> bills) {
    mergeSort(bills, [](const Bill& a, const Bill& b) {
        if (a.money != b.money) return a.money > b.money;
        return a.time > b.time;
    });
}

// Two bills that both have a source bill are compared by the creation time in its id, any other
// pair by their own times. Mixing the rules can make a come before b, b before c and c before a,
// which is why mergeSort is used here.
void Bill::sortBySourceBillTimeDesc(std::span<Bill> bills) {
    mergeSort(bills, [](const Bill& a, const Bill& b) {
        if (hasSourceBill(a) && hasSourceBill(b)) {
            return leadingMillis(a.extra->bxsid) > leadingMillis(b.extra->bxsid);
        }
        return a.time > b.time;
    });
}

// --- images -----------------------------------------------------------------

namespace {

// One host shared by the whole process, changed through the returned reference without a lock.
QString& billImageHostValue() {
    static QString host;
    return host;
}

}  // namespace

QString Bill::billImageHost() {
    const QString& host = billImageHostValue();
    // An empty host selects the default. Keys are appended directly, so an installed host must end
    // with a slash.
    return host.isEmpty() ? QStringLiteral("https://billimg.zeltoapp.com/") : host;
}

void Bill::setBillImageHost(const QString& host) { billImageHostValue() = host; }

// A key that already starts with "http" is returned unchanged, without a style. Otherwise the
// ending picks the style: "a_hg" as a small image gives the host followed by "a_hg!hugesm240", and
// "a" in full size ends in "a!webporigin".
std::optional<QString> Bill::getImageUrls(const std::optional<QString>& key, bool smallImage) {
    if (!key || key->isEmpty()) return std::nullopt;
    if (key->startsWith(QStringLiteral("http"))) return key;
    QString style;
    if (key->endsWith(QStringLiteral("_hg"))) {
        style = smallImage ? QStringLiteral("!hugesm240") : QStringLiteral("!huge");
    } else {
        style = smallImage ? QStringLiteral("!webpsmall240") : QStringLiteral("!webporigin");
    }
    return billImageHost() + *key + style;
}

// Only the id is hashed, so bills that compare equal must have equal ids to work as keys.
size_t qHash(const Bill& bill, size_t seed) { return qHash(bill.id, seed); }

// Copying and moving cover every member, so a new field needs no change here. The moves are
// noexcept, so a member whose move throws would end the program.
Bill::Bill(const Bill&) = default;
Bill::Bill(Bill&&) noexcept = default;
Bill& Bill::operator=(const Bill&) = default;
Bill& Bill::operator=(Bill&&) noexcept = default;
Bill::~Bill() = default;
