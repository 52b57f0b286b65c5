#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "bean/i_bean.h"
#include "core/network/parser/abs_list_parser.h"

// An entry of the category icon catalog. An entry with a group name heads a
// group; the entries after it belong to that group.
class CategoryIcon : public IBean {
public:
    std::optional<QString> groupName;
    std::optional<QString> name;
    std::optional<QString> icon;  // the icon's image address

    // None for null. The group name comes from "group", or from "groupname"
    // when "group" holds no value.
    static std::optional<CategoryIcon> fromJson(const nlohmann::ordered_json& map);
    // "icon" always; "groupname" and "name" only when set.
    nlohmann::ordered_json toJson() const override;

    bool isGroup() const;
};

// One group of the icon chooser: its heading entry and the icons under it.
struct CategoryIconGroup {
    CategoryIcon group;
    QList<CategoryIcon> icons;
};

class CateIconListParser : public AbsListParser<CategoryIcon> {
public:
    std::optional<CategoryIcon> parseItem(const nlohmann::ordered_json& item) override;
};
