/*
 * Binds the shared list parser to book members, with just the element reader to define.
 */
#pragma once

#include "bean/book_member.h"
#include "core/network/parser/abs_list_parser.h"

class BookMemberListParser : public AbsListParser<BookMember> {
public:
    std::optional<BookMember> parseItem(const nlohmann::ordered_json& item) override;
};
