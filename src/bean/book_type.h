#pragma once

#include <QString>
#include <optional>

#include "bean/i_bean.h"

// A template offered when a book is made.
class BookType : public IBean {
public:
    std::optional<int> type;  // the type code
    std::optional<QString> name;
    std::optional<QString> desc;
    std::optional<QString> icon;   // icon address
    std::optional<QString> range;  // the range a new book of this type starts with

    // None for null and for a map without "type"; throws
    // json_utils::JsonReadError when a value has the wrong kind.
    static std::optional<BookType> fromJson(const nlohmann::ordered_json& map);
    // type, name, desc, icon, range.
    nlohmann::ordered_json toJson() const override;
};
