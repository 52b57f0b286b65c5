/*
 * Reads each login record by handing the list element to LoginRecord::fromJson.
 */
#include "core/network/parser/login_record_list_parser.h"

std::optional<LoginRecord> LoginRecordListParser::parseItem(const nlohmann::ordered_json& item) {
    return LoginRecord::fromJson(item);
}
