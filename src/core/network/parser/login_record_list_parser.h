/*
 * Declares a list parser that supplies only the conversion of one login record.
 */
#pragma once

#include "bean/login_record.h"
#include "core/network/parser/abs_list_parser.h"

// The logins of the account.
class LoginRecordListParser : public AbsListParser<LoginRecord> {
public:
    std::optional<LoginRecord> parseItem(const nlohmann::ordered_json& item) override;
};
