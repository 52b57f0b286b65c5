/*
 * Fits the shared list parser to book types through its element hook.
 */
#pragma once

#include "bean/book_type.h"
#include "core/network/parser/abs_list_parser.h"

class BookTypeListParser : public AbsListParser<BookType> {
public:
    std::optional<BookType> parseItem(const nlohmann::ordered_json& item) override;
};
