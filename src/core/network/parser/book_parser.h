#pragma once

#include "bean/book.h"
#include "core/network/parser/abs_list_parser.h"
#include "core/network/parser/abs_parser.h"

// The book of data["v"]; none when there is none.
class BookParser : public AbsParser<Book> {
public:
    std::optional<Book> parseFromJson(const nlohmann::ordered_json& data) override;
};

class BookListParser : public AbsListParser<Book> {
public:
    std::optional<Book> parseItem(const nlohmann::ordered_json& item) override;
};
