/*
 * Converts accounts, with their credit, loan and extra parts, between JSON and objects, and
 * derives payment dates, balances and sort order from them. Reading starts at Asset::fromJson,
 * which hands the nested parts to their own readers; writing goes through one shared map builder
 * for both the plain and the database form. The payment day is kept as text throughout: a number
 * alone is a day of the month, a number with a trailing "d" counts days after the statement. The
 * date methods depend on that suffix, and the balance methods on the instalment plans read with
 * the account.
 */
#include "bean/asset.h"

#include <QStringList>
#include <algorithm>

#include "bean/base_currency_provider.h"
#include "bean/bill_extra.h"
#include "bean/json_utils.h"
#include "generated/l10n/s.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"
#include "utils/logger.h"

using namespace json_utils;

namespace {

// The payment day read from a stored value: "Nd" or N, none unless N >= 1.
std::optional<QString> readPayDate(const Json& value) {
    // "15d" stays "15d", while "15" and the number 15 both become "15". "0d" and 0 give none.
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        if (text.endsWith(QLatin1Char('d'))) {
            const qint64 n = BillExtra::parseAsInt(fromQString(text.chopped(1)), 0);
            return n >= 1 ? std::optional<QString>(CreditInfo::buildPayDate(int(n), false)) : std::nullopt;
        }
    }
    const qint64 n = BillExtra::parseAsInt(value, 0);
    return n >= 1 ? std::optional<QString>(CreditInfo::buildPayDate(int(n), true)) : std::nullopt;
}

// Takes the time from the application's clock and reads it as a date in the local time zone.
QDate today() { return QDateTime::fromSecsSinceEpoch(zelto::clock::nowSeconds()).date(); }

// Day `day` of the month `month` months after January of `year`; months and
// days past their range roll over.
QDate rolledDate(int year, int month, int day) { return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1); }

// startOfDay() gives the first valid moment of the day, which is later than 00:00 where a clock
// change skips midnight.
QDateTime midnight(const QDate& date) { return date.startOfDay(); }

}  // namespace

// --- CreditInfo -----------------------------------------------------------

CreditInfo CreditInfo::fromJson(const Json& map) {
    requireMap(map, "credit");
    CreditInfo c;
    // "paydate2" wins whenever it is present, even if its value gives no payment day. "paydate"
    // can only hold a fixed day of the month.
    if (has(map, "paydate2")) {
        c.payDate = readPayDate(member(map, "paydate2"));
    } else if (has(map, "paydate")) {
        const qint64 n = intOr(map, "paydate", -1);
        if (n >= 1) c.payDate = buildPayDate(int(n), true);
    }
    c.statedate = int32Or(map, "statedate", -1);
    c.limit = optNumber(map, "limit").value_or(-1.0);
    c.shareid = optInt(map, "shareid");
    c.statein = int32Or(map, "statein", 0);
    return c;
}

Json CreditInfo::toJson() const {
    Json j = Json::object();
    j["statedate"] = statedate;
    // Only "paydate2" is written, so a day that was read from "paydate" moves to this key on the
    // next save.
    j["paydate2"] = nullable(payDate);
    j["limit"] = nullable(limit);
    j["statein"] = statein;
    if (shareid) j["shareid"] = *shareid;
    return j;
}

// Reads the digits before the first "d", so "15d" and "15" both give 15. Text that is no number,
// or one outside the int range, is logged and gives 0.
int CreditInfo::getPayDateInt(const QString& payDate) {
    const int cut = payDate.indexOf(QLatin1Char('d'));
    const QString digits = cut >= 0 ? payDate.left(cut) : payDate;
    const std::optional<qint64> n = parseDecimalInt(digits);
    if (!n || *n < INT_MIN || *n > INT_MAX) {
        logger::logd(QStringLiteral("unreadable payment day: %1").arg(payDate));
        return 0;
    }
    return int(*n);
}

bool CreditInfo::isLaterPayDate(const std::optional<QString>& payDate) {
    return payDate && payDate->endsWith(QLatin1Char('d'));
}

// Day 9 becomes "9" when fixed and "9d" when counted from the statement.
QString CreditInfo::buildPayDate(int day, bool fixed) {
    return fixed ? QString::number(day) : QString::number(day) + QLatin1Char('d');
}

QString CreditInfo::getPayDateDisplay(const QString& payDate) {
    const S& s = S::current();
    if (payDate.endsWith(QLatin1Char('d'))) {
        return s.account_pay_date_xdays_prefix() + payDate.chopped(1) + s.account_pay_date_xdays_suffix();
    }
    return s.account_pay_date_fix_prefix() + date_utils::twoDigits(getPayDateInt(payDate)) + s.account_pay_date_fix_suffix();
}

// Gives the next due date, today included, at the start of that day, or none without a payment
// day. A "d" period also needs a statement day of at least 1.
std::optional<QDateTime> CreditInfo::getNextPayDate(const std::optional<CreditInfo>& info) {
    if (!info || !info->payDate || info->payDate->isEmpty()) return std::nullopt;
    const int n = getPayDateInt(*info->payDate);
    const QDate now = today();
    if (isLaterPayDate(info->payDate)) {
        if (info->statedate < 1) return std::nullopt;
        // The statements in order from far enough back that a period longer
        // than a month (a statement of two months ago still to be repaid)
        // is met first; a bound keeps bad data finite.
        const int back = std::max(0, n) / 28;
        for (int k = -back; k < 1200; ++k) {
            // With statement day 5, "50d" and today 10 March 2025, back is 1. The first round
            // takes 5 January plus 50 days, 24 February, which has passed; the next takes 5
            // February plus 50 days and returns 27 March.
            const QDate due = rolledDate(now.year(), now.month() - 1 + k, info->statedate).addDays(n);
            if (due >= now) return midnight(due);
        }
        return std::nullopt;
    }
    // A fixed day equal to today still counts as this month. On 20 March, day 20 gives 20 March
    // and day 5 gives 5 April; in December the month becomes 13, which rolledDate turns into
    // January of the next year.
    const int month = n < now.day() ? now.month() + 1 : now.month();
    return midnight(rolledDate(now.year(), month, n));
}

// Gives 0 for a date today and a negative count for one that has passed; the time of day plays no
// part.
int CreditInfo::getNextPayDayCount(const QDateTime& date) {
    // The days from today to the date itself. For a date within a month
    // this is the count by days of month (the date's day less today's, or
    // into next month when the day has passed); a date further off, as a
    // payment some days after a statement can be, is not read as this
    // month's same day ("Repayment Today" a month early).
    return int(today().daysTo(date.date()));
}

// --- LoanInfo -------------------------------------------------------------

LoanInfo LoanInfo::fromJson(const Json& map) {
    requireMap(map, "loan");
    LoanInfo l;
    l.accountId = optInt(map, "accountId");
    l.startdate = optText(map, "startdate");
    l.enddate = optText(map, "enddate");
    l.remark = optText(map, "remark");
    l.money = optNumber(map, "money");
    l.totalpay = optNumber(map, "totalpay");
    return l;
}

// Every key is written, with null for a value that is not set.
Json LoanInfo::toJson() const {
    Json j = Json::object();
    j["accountId"] = nullable(accountId);
    j["startdate"] = nullable(startdate);
    j["enddate"] = nullable(enddate);
    j["remark"] = nullable(remark);
    j["money"] = nullable(money);
    j["totalpay"] = nullable(totalpay);
    return j;
}

// --- AssetExtra -----------------------------------------------------------

AssetExtra AssetExtra::fromJson(const Json& map) {
    requireMap(map, "extra");
    AssetExtra e;
    e.initmoney = optNumber(map, "initmoney");
    e.bank = optText(map, "bank");
    e.ftime = optInt(map, "ftime");
    return e;
}

Json AssetExtra::toJson() const {
    Json j = Json::object();
    j["initmoney"] = nullable(initmoney);
    if (bank) j["bank"] = fromQString(*bank);
    // A time of 0 or less is left out, so it reads back as not set.
    if (ftime && *ftime > 0) j["ftime"] = *ftime;
    return j;
}

// --- Asset ----------------------------------------------------------------

Asset::Asset(QString userid) : userid(std::move(userid)) {}

// Null and an empty object mean no asset and give none, whereas an object lacking required keys
// throws.
std::optional<Asset> Asset::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "asset");
    if (map.empty()) return std::nullopt;

    // The missing keys are all collected before throwing, so that one error names the full set.
    QStringList missingKeys;
    for (const char* key : {"id", "userid", "name", "icon", "money", "incount"}) {
        if (!has(map, key)) missingKeys << QString::fromUtf8(key);
    }
    if (!missingKeys.isEmpty()) {
        throw JsonReadError(missingKeys.join(QStringLiteral(", ")), QStringLiteral("missing required keys"));
    }

    Asset a(requireText(map, "userid"));
    a.assetId = requireInt(map, "id");
    a.name = optText(map, "name").value_or(QString());
    a.icon = optText(map, "icon");
    a.color = optText(map, "color");
    const double money = requireNumber(map, "money");
    a.incount = int32Or(map, "incount", 1);
    a.type = requireInt32(map, "type");
    a.stype = requireInt32(map, "stype");
    // The nested parts are set only when string_to_map yields a map, so an absent part stays
    // unset.
    if (auto m = string_to_map(member(map, "loan"))) a.loanInfo = LoanInfo::fromJson(*m);
    if (auto m = string_to_map(member(map, "credit"))) a.creditInfo = CreditInfo::fromJson(*m);
    a.createtime = BillExtra::parseAsInt(member(map, "createtime"), 0);
    a.status = int32Or(map, "status", kStatusVisible);
    a.sort = int32Or(map, "sort", 0);
    a.lastPayTime = intOr(map, "lastpaytime", -1);
    a.currency = optText(map, "currency");
    a.remark = optText(map, "remark");
    a.money = money;
    if (auto m = string_to_map(member(map, "extra"))) a.extra = AssetExtra::fromJson(*m);
    if (map.contains("installs")) {
        // Once the key is present the list exists, even if it stays empty; without the key it
        // remains unset. The instalment sums treat both as 0.
        a.installmentList = QList<Installment>();
        const auto& installs = map["installs"];
        if (installs.is_array()) {
            for (const auto& item : installs) {
                try {
                    if (auto plan = Installment::fromJson(item)) a.installmentList->append(*plan);
                } catch (const json_utils::JsonReadError& e) {
                    // One unreadable plan must not hide the card.
                    logger::loge(QStringLiteral("Asset %1: installment skipped: %2")
                                     .arg(a.assetId)
                                     .arg(QString::fromLocal8Bit(e.what())));
                }
            }
        }
    }
    return a;
}

namespace {

// asRow affects only how the loan, credit and extra parts are converted. The instalment plans are
// not part of this map, so a written asset does not carry them.
Json assetMap(const Asset& a, bool asRow) {
    Json j = Json::object();
    j["id"] = a.assetId;
    j["userid"] = fromQString(a.userid);
    j["name"] = fromQString(a.name);
    j["icon"] = nullable(a.icon);
    j["color"] = nullable(a.color);
    j["money"] = a.money;
    j["incount"] = a.incount;
    j["type"] = a.type;
    j["stype"] = a.stype;
    j["loan"] = convert_to_json(a.loanInfo ? &*a.loanInfo : nullptr, asRow);
    j["credit"] = convert_to_json(a.creditInfo ? &*a.creditInfo : nullptr, asRow);
    j["createtime"] = a.createtime;
    j["status"] = a.status;
    j["extra"] = convert_to_json(a.extra ? &*a.extra : nullptr, asRow);
    j["sort"] = a.sort;
    j["lastpaytime"] = nullable(a.lastPayTime);
    // An asset without a currency is written with the base currency of the moment, so it has an
    // explicit one when read back.
    j["currency"] = fromQString(a.currency.value_or(BaseCurrencyProvider::current().baseCurrency()));
    j["remark"] = nullable(a.remark);
    return j;
}

}  // namespace

Json Asset::toJson() const { return assetMap(*this, false); }

Json Asset::toDbJson() const { return assetMap(*this, true); }

bool Asset::isBaseCurrency() const {
    const QString base = BaseCurrencyProvider::current().baseCurrency();
    // An asset without a currency counts as held in the base currency.
    return currency.value_or(base) == base;
}

void Asset::toggleVisible() {
    // Accounts that are neither common nor credit keep their status.
    if (!isCommon() && type != kTypeCredit) return;
    status = status == kStatusVisible ? kStatusHidden : kStatusVisible;
}

// Debts are held as negative money and loans as positive. A debt of -500 gives -500, but a balance
// on the wrong side of 0 counts as 0.
double Asset::getDebtLoanMoney() const {
    if (stype == kSTypeDebt) return money <= 0 ? money : 0;
    if (stype == kSTypeLoan) return money > 0 ? money : 0;
    return 0;
}

// For a card that shares its limit, the limit comes from the attached asset, and shareMoney, when
// set, replaces the card's own balance. A limit of 5000, money of -1200 and open plans of 300 give
// 5000 - 1500 = 3500.
double Asset::getAvailable() const {
    double limit = -1;
    if (creditInfo) {
        if (creditInfo->shareAsset) {
            const auto& shared = creditInfo->shareAsset->creditInfo;
            limit = shared ? shared->limit.value_or(-1) : -1;
        } else {
            limit = creditInfo->limit.value_or(-1);
        }
    }
    const double balance =
        creditInfo && creditInfo->shareMoney ? *creditInfo->shareMoney : getMoneyWithInstalment();
    return Decimal::add(limit, balance);
}

double Asset::getInstallMoney() const {
    double total = 0;
    if (!installmentList) return total;
    for (const Installment& plan : *installmentList) {
        // Counts only plans that are switched on with 1 and not yet done; an unset switch reads as
        // 0.
        if (plan.inCount.value_or(0) != 1 || plan.status == Installment::kStatusDone) continue;
        total = Decimal::add(total, plan.getMoneyWithFee());
    }
    return total;
}

double Asset::getMoneyWithInstalment() const {
    if (!installmentList || installmentList->isEmpty()) return money;
    return Decimal::sub(money, getInstallMoney());
}

bool Asset::isHasPay(const QDateTime& payDate, qint64 lastPayTime, int month) {
    // A value of 0 or less, such as the -1 that fromJson sets for a missing time, means no payment
    // is recorded.
    if (lastPayTime <= 0) return false;
    const QDateTime paid = QDateTime::fromSecsSinceEpoch(lastPayTime);
    return paid.date().month() == month && paid < payDate;
}

namespace {

// Compares instead of subtracting, so large values cannot overflow.
int compareInts(qint64 a, qint64 b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

// Credit accounts come first and the other types follow in ascending order. Within one type the
// sort value decides, then stype, then the creation time. A negative result puts a before b.
int Asset::sortAssetByType(const Asset& a, const Asset& b) {
    if (a.type == b.type) {
        if (a.sort == b.sort) {
            if (a.stype == b.stype) return compareInts(a.createtime, b.createtime);
            return compareInts(a.stype, b.stype);
        }
        return compareInts(a.sort, b.sort);
    }
    if (a.type == kTypeCredit) return -1;
    if (b.type == kTypeCredit) return 1;
    return compareInts(a.type, b.type);
}

int Asset::sortAssetByTypeAndVisible(const Asset& a, const Asset& b) {
    // Visibility outranks the type, so a hidden credit card comes after every visible account.
    if (a.isVisible() != b.isVisible()) return a.isVisible() ? -1 : 1;
    return sortAssetByType(a, b);
}

std::optional<Asset> AssetListParser::parseItem(const Json& item) { return Asset::fromJson(item); }

Asset::Asset(const Asset&) = default;
// Being noexcept lets a std::vector move assets instead of copying them when it grows.
Asset::Asset(Asset&&) noexcept = default;
Asset& Asset::operator=(const Asset&) = default;
Asset& Asset::operator=(Asset&&) noexcept = default;
Asset::~Asset() = default;
