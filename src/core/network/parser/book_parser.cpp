/*
 * A single book is read from the "v" member of the data, a listed one from the element itself.
 */
#include "core/network/parser/book_parser.h"

#include "bean/json_utils.h"

std::optional<Book> BookParser::parseFromJson(const nlohmann::ordered_json& data) {
    return Book::fromJson(json_utils::member(parser_detail::dataMap(data), "v"));
}

std::optional<Book> BookListParser::parseItem(const nlohmann::ordered_json& item) { return Book::fromJson(item); }
