/*
 * Converts cards between JSON maps and records and gives each kind its display name. Both parsers
 * end in Card::fromJson(): one takes the card from a reply's data, the other takes one list item
 * at a time.
 */
#include "bean/card.h"

#include "bean/bill_extra.h"
#include "bean/json_utils.h"
#include "generated/l10n/s.h"

using namespace json_utils;

// Bank, card number, owner and remark share one type, so swapped arguments still compile; the
// parameter order differs from the member order.
Card::Card(std::optional<QString> bank, std::optional<QString> cardno, qint64 id, std::optional<QString> owner,
           std::optional<QString> remark, int type, QString userid, std::optional<qint64> createtime,
           std::optional<int> sort)
    : id(id),
      userid(std::move(userid)),
      type(type),
      cardno(std::move(cardno)),
      bank(std::move(bank)),
      owner(std::move(owner)),
      remark(std::move(remark)),
      createtime(createtime),
      sort(sort) {}

std::optional<Card> Card::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "card");
    if (!has(map, "id")) return std::nullopt;
    Card c;
    c.id = BillExtra::parseAsInt(member(map, "id"), 0);
    c.userid = requireText(map, "userid");
    c.type = requireInt32(map, "type");
    c.cardno = optText(map, "cardno");
    c.bank = optText(map, "bank");
    c.owner = optText(map, "owner");
    c.remark = optText(map, "remark");
    c.createtime = optInt(map, "createtime");
    // Overwrites the member's default, so a map without "sort" gives none, not 0.
    c.sort = optInt32(map, "sort");
    return c;
}

Json Card::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["userid"] = fromQString(userid);
    j["type"] = type;
    j["cardno"] = nullable(cardno);
    j["bank"] = nullable(bank);
    j["owner"] = nullable(owner);
    j["remark"] = nullable(remark);
    j["createtime"] = nullable(createtime);
    j["sort"] = nullable(sort);
    return j;
}

QString Card::getCardName(std::optional<int> type) {
    const S& s = S::current();
    // None takes the same path as an unknown code such as 7. The text is fetched at each call, so
    // it follows the current S.
    switch (type.value_or(kTypeOther)) {
    case kTypeNormal:
        return s.card_type_normal();
    case kTypeCredit:
        return s.card_type_credit();
    case kTypeBankBook:
        return s.card_type_bank_book();
    case kTypeBond:
        return s.card_type_bond();
    default:
        return s.card_type_other();
    }
}

std::optional<Card> CardParser::parseFromJson(const Json& data) {
    return Card::fromJson(parser_detail::dataMap(data));
}

std::optional<Card> CardListParser::parseItem(const Json& item) { return Card::fromJson(item); }
