/*
 * Turns one list element into a BookType, or none to skip it.
 */
#include "core/network/parser/book_type_list_parser.h"

std::optional<BookType> BookTypeListParser::parseItem(const nlohmann::ordered_json& item) {
    return BookType::fromJson(item);
}
