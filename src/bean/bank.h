#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "bean/i_bean.h"
#include "core/network/parser/abs_list_parser.h"

// One entry of the server's bank list. Its icon and colour become those of
// an asset held at it, its name the asset's bank name.
class Bank : public IBean {
public:
    static constexpr const char* kTypeCoin = "coin";

    std::optional<QString> icon;
    QString name;
    std::optional<QString> c;  // colour text
    std::optional<QString> name2;  // alternative names, also searched
    std::optional<QString> name3;
    QString type;  // kind of list: empty for banks, "coin"

    // The kind is read from "type" (empty when absent). Throws
    // json_utils::JsonReadError unless "name" is text, or when another value
    // has the wrong kind.
    static Bank fromJson(const nlohmann::ordered_json& map);
    // "icon", "name", "c", "name2", "name3", "type2" (the table's column of
    // the kind), none values as null.
    nlohmann::ordered_json toJson() const override;
};

// The banks of a reply's data["list"].
class BankListParser : public AbsListParser<Bank> {
public:
    std::optional<Bank> parseItem(const nlohmann::ordered_json& item) override;
};
