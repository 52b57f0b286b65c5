/*
 * Hands one element to BookMember::fromJson; an empty result leaves it out.
 */
#include "core/network/parser/book_member_list_parser.h"

std::optional<BookMember> BookMemberListParser::parseItem(const nlohmann::ordered_json& item) {
    return BookMember::fromJson(item);
}
