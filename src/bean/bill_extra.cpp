/*
 * Reads a bill's extra data from JSON, writes it back and answers questions about its refunds and
 * reimbursements. Loading is lenient with single numbers, where an unreadable value is logged and
 * replaced by a default, but strict with the amount maps, which throw on a non-numeric amount.
 * Refunds can be stored in two ways, as one id with one amount or as a map from bill id to amount.
 * The refund queries try the single pair first and turn to the map only when the pair does not
 * count.
 */
#include "bean/bill_extra.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bean/json_utils.h"
#include "utils/decimal.h"
#include "utils/logger.h"

using namespace json_utils;

namespace {

// Gives none for a missing key, null, an empty array or an empty map, so a map returned from here
// has at least one entry. A non-empty array or a plain value is passed to requireMap.
std::optional<BillAmountMap> readAmountMap(const Json& extra, const char* key) {
    if (!has(extra, key)) return std::nullopt;
    const Json& v = member(extra, key);
    if (v.is_null() || (v.is_array() && v.empty())) return std::nullopt;
    requireMap(v, key);
    if (v.empty()) return std::nullopt;
    BillAmountMap result;
    result.reserve(qsizetype(v.size()));
    for (auto it = v.begin(); it != v.end(); ++it) {
        // A key that cannot be read as an integer becomes id 0 and is not rejected.
        const qint64 id = BillExtra::parseAsInt(Json(it.key()), 0);
        if (!it.value().is_number()) {
            throw JsonReadError(QString::fromUtf8(key),
                                QStringLiteral("amount of %1 is not a number").arg(QString::fromStdString(it.key())));
        }
        // Different keys can end as the same id: with "x": 5 and "y": 8 both are id 0, and only
        // the amount 5 is kept. Ids therefore stay unique, which writeAmountMap needs because a
        // repeated id would overwrite its earlier amount.
        const bool seen = std::any_of(result.cbegin(), result.cend(), [id](const auto& e) { return e.first == id; });
        if (!seen) result.append({id, it.value().get<double>()});
    }
    return result;
}

Json writeAmountMap(const BillAmountMap& map) {
    Json j = Json::object();
    for (const auto& [id, amount] : map) j[std::to_string(id)] = amount;
    return j;
}

QList<qint64> idsOf(const std::optional<BillAmountMap>& map) {
    QList<qint64> ids;
    if (!map) return ids;
    ids.reserve(map->size());
    for (const auto& e : *map) ids.append(e.first);
    return ids;
}

double sumOf(const BillAmountMap& map) {
    double total = 0;
    for (const auto& e : map) total = Decimal::add(total, e.second);
    return total;
}

}  // namespace

BillExtra BillExtra::fromJson(const Json& map) {
    requireMap(map, "extra");
    BillExtra e;
    e.baoxiaoed = int(parseAsInt(member(map, "baoxiaoed"), 0));
    e.baoxiaotime = parseAsInt(member(map, "baoxiaotime"), 0);
    e.baoxiaov = parseAsDouble(member(map, "baoxiaov"), -1);
    e.transfee = parseAsDouble(member(map, "transfee"), 0);
    // Without the key the pair gets -1 and 0.0, which _legacyRefundCounts refuses, so the refund
    // queries then use rfds.
    if (has(map, "refundid")) {
        e.refundid = parseAsInt(member(map, "refundid"), 0);
        e.refundv = optNumber(map, "refundv");
    } else {
        e.refundid = -1;
        e.refundv = 0.0;
    }
    e.rfds = readAmountMap(map, "rfds");
    e.bxs = readAmountMap(map, "bxs");
    if (has(map, "curr")) e.curr = CurrencyExtra::fromJson(member(map, "curr"));
    e.refundsid = has(map, "refundsid") ? parseAsInt(member(map, "refundsid"), 0) : -1;
    e.flag = int(parseAsInt(member(map, "flag"), 0));
    e.bxsid = parseAsInt(member(map, "bxsid"), 0);
    e.tagIDs = parseJsonTags(map);
    return e;
}

// Fields that hold nothing are left out, except the first four, which are written even at their
// defaults, and "tags", which becomes null. An empty tag list thus comes back from fromJson as
// none.
Json BillExtra::toJson() const {
    Json j = Json::object();
    j["baoxiaoed"] = baoxiaoed;
    j["baoxiaotime"] = baoxiaotime;
    j["baoxiaov"] = baoxiaov;
    j["transfee"] = transfee;
    if (curr) j["curr"] = curr->toJson();
    if (rfds && !rfds->isEmpty()) j["rfds"] = writeAmountMap(*rfds);
    if (_legacyRefundCounts()) {
        j["refundid"] = refundid;
        j["refundv"] = *refundv;
    }
    if (refundsid > 0) j["refundsid"] = refundsid;
    if (flag != 0) j["flag"] = flag;
    if (bxs && !bxs->isEmpty()) j["bxs"] = writeAmountMap(*bxs);
    if (bxsid > 0) j["bxsid"] = bxsid;
    if (tagIDs && !tagIDs->isEmpty()) {
        Json tags = Json::array();
        for (const QString& id : *tagIDs) tags.push_back(fromQString(id));
        j["tags"] = std::move(tags);
    } else {
        j["tags"] = nullptr;
    }
    return j;
}

// Both the id and the amount must be above zero. toJson and getTotalRefundMoney dereference
// refundv relying on this test.
bool BillExtra::_legacyRefundCounts() const { return refundid > 0 && refundv && *refundv > 0; }

bool BillExtra::hasBaoXiaoEdV2() const { return bxs && !bxs->isEmpty(); }

QList<qint64> BillExtra::getBaoxiaoEDBillIds() const { return idsOf(bxs); }

int BillExtra::getBaoxiaoEDCount() const { return bxs ? int(bxs->size()) : 0; }

bool BillExtra::hasRefunded() const { return _legacyRefundCounts() || (rfds && !rfds->isEmpty()); }

// The pair hides the map and is not merged with it; getRefundCount and getTotalRefundMoney choose
// in the same order, so the three agree. With refundid 5, refundv 12.5 and rfds {8: 3} they give
// {5}, 1 and 12.5.
QList<qint64> BillExtra::getRefundBillIds() const {
    if (_legacyRefundCounts()) return {refundid};
    return idsOf(rfds);
}

int BillExtra::getRefundCount() const {
    if (_legacyRefundCounts()) return 1;
    return rfds ? int(rfds->size()) : 0;
}

double BillExtra::getTotalRefundMoney() const {
    if (_legacyRefundCounts()) return *refundv;
    return rfds ? sumOf(*rfds) : 0;
}

// Every bit of the mask must be set: flag 1 fails mask 3, flag 7 passes it, and mask 0 passes for
// any flag.
bool BillExtra::isHasFlag(int mask) const { return (flag & mask) == mask; }

qint64 BillExtra::parseAsInt(const Json& value, qint64 defaultValue) {
    if (value.is_null()) return defaultValue;
    if (isInteger(value)) return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        // The upper bound is exclusive because 2^63 is a valid double but one more than qint64 can
        // hold, and converting it would be undefined. NaN fails both comparisons and so also ends
        // at the default. Fractions were cut toward zero before, so -2.7 gives -2.
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) return qint64(d);
        logger::loge(QStringLiteral("parseAsInt: %1 is out of range").arg(dumpText(value)));
        return defaultValue;
    }
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get_ref<const std::string&>());
        if (auto n = parseDecimalInt(text)) return *n;
        logger::loge(QStringLiteral("parseAsInt: not an integer: \"%1\"").arg(text));
        return defaultValue;
    }
    logger::loge(QStringLiteral("parseAsInt: unreadable %1 %2")
                     .arg(QString::fromLatin1(value.type_name()), dumpText(value)));
    return defaultValue;
}

double BillExtra::parseAsDouble(const Json& value, double defValue) {
    if (value.is_null()) return defValue;
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get_ref<const std::string&>());
        if (auto d = parseDecimalReal(text)) return *d;
        logger::loge(QStringLiteral("parseAsDouble: not a number: \"%1\"").arg(text));
        return defValue;
    }
    logger::loge(QStringLiteral("parseAsDouble: unreadable %1 %2")
                     .arg(QString::fromLatin1(value.type_name()), dumpText(value)));
    return defValue;
}

// None means the key is missing, while an empty list means it was there without usable images.
// Both a real array and an array encoded as text are read.
std::optional<QStringList> BillExtra::parseJsonImages(const Json& map) {
    if (!has(map, "images")) return std::nullopt;
    const Json* list = &member(map, "images");
    // Declared outside the branch because list may point to it until the loop ends.
    Json decoded;
    if (list->is_string()) {
        const auto& text = list->get_ref<const std::string&>();
        // Blank text is not valid JSON, so it has to be caught before parseText.
        if (QString::fromStdString(text).trimmed().isEmpty()) return QStringList();
        decoded = parseText(text, "images");
        list = &decoded;
    }
    QStringList images;
    if (!list->is_array()) return images;
    for (const Json& item : *list) {
        if (item.is_null()) continue;
        if (!item.is_string()) {
            throw JsonReadError(QStringLiteral("images"),
                                QStringLiteral("item is %1, not a text").arg(QString::fromLatin1(item.type_name())));
        }
        images.append(QString::fromStdString(item.get_ref<const std::string&>()));
    }
    return images;
}

// Unlike images, a value that is no array gives none, and items that are not text are skipped
// without an error.
std::optional<QStringList> BillExtra::parseJsonTags(const Json& map) {
    const Json& v = member(map, "tags");
    if (!v.is_array()) return std::nullopt;
    QStringList tags;
    for (const Json& item : v) {
        if (item.is_string()) tags.append(QString::fromStdString(item.get_ref<const std::string&>()));
    }
    return tags;
}
