/*
 * Builds import packs from service replies, either one pack under "pack" or one per list element.
 * Both parsers end in ImportPack::fromJson, which reads the bills first and then the counts, name
 * lists and file info. A null pack gives none, while a value of the wrong kind throws.
 */
#include "bean/import_pack.h"

#include "bean/bill_extra.h"
#include "bean/json_utils.h"

using namespace json_utils;

namespace {

[[noreturn]] void notAList(const char* key, const Json& value) {
    throw JsonReadError(QString::fromUtf8(key),
                        QStringLiteral("expected a list, got %1").arg(QString::fromLatin1(value.type_name())));
}

// A list of names: empty without the key; a present value must be a list.
// Null elements are skipped, texts taken as they are, other values as their
// JSON text (numbers in decimal).
QStringList nameList(const Json& map, const char* key) {
    QStringList names;
    // Tests for the key and not for a value, so an explicit null goes on to the list check and
    // throws.
    if (!has(map, key)) return names;
    const Json& list = member(map, key);
    if (!list.is_array()) notAList(key, list);
    for (const Json& item : list) {
        if (item.is_null()) continue;
        names.append(item.is_string() ? QString::fromStdString(item.get_ref<const std::string&>()) : dumpText(item));
    }
    return names;
}

}  // namespace

std::optional<ImportPackInfo> ImportPackInfo::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "info");
    ImportPackInfo info;
    info.name = optText(map, "name");
    return info;
}

std::optional<ImportPack> ImportPack::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "pack");
    ImportPack p;
    const Json& bills = member(map, "billlist");
    // Unlike the name lists, an explicit null here counts as absent and leaves the pack without
    // bills.
    if (!bills.is_null()) {
        if (!bills.is_array()) notAList("billlist", bills);
        p.billlist.reserve(qsizetype(bills.size()));
        // One unreadable bill throws out of the loop and fails the whole pack; bills are not
        // skipped one by one.
        for (const Json& item : bills) p.billlist.append(ImportBill::fromJson(item));
    }
    p.id = BillExtra::parseAsInt(member(map, "id"), -1);
    p.name = optText(map, "name");
    p.time = optInt(map, "time");
    p.spend_count = optInt32(map, "spend_count");
    p.income_count = optInt32(map, "income_count");
    p.transfer_count = optInt32(map, "transfer_count");
    (void)optInt(map, "baoxiao_count");  // checked, not kept
    // The total is taken as sent; it is not compared with the number of bills read.
    p.count = int32Or(map, "count", 0);
    p.new_accounts = nameList(map, "new_accounts");
    p.new_spend_cates = nameList(map, "new_spend_cates");
    p.new_income_cates = nameList(map, "new_income_cates");
    (void)nameList(map, "new_tags");  // checked, not kept
    p.info = ImportPackInfo::fromJson(member(map, "info"));
    return p;
}

std::optional<ImportPack> ImportPackParser::parseFromJson(const Json& data) {
    // An absent "pack" and a null one both reach fromJson as null and come back as none, so the
    // next line handles both.
    auto pack = ImportPack::fromJson(member(parser_detail::dataMap(data), "pack"));
    if (!pack) parser_detail::missing("pack");
    return pack;
}

std::optional<ImportPack> ImportPackListParser::parseItem(const Json& item) { return ImportPack::fromJson(item); }
