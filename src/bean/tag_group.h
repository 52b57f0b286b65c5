#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "bean/i_bean.h"
#include "bean/tag.h"
#include "core/network/parser/abs_list_parser.h"
#include "core/network/parser/abs_parser.h"

// A group of tags.
class TagGroup : public IBean {
public:
    QString id;
    std::optional<QString> name;
    QString userid;
    std::optional<qint64> bookId;
    int sort = 0;
    qint64 createtime = 0;
    std::optional<QList<Tag>> tags;  // read from "tags", never written

    // None for null and for a map without "id" or "name"; with the key
    // "tags", its list (null counts as empty) read tag by tag, tags that
    // read as none skipped.
    static std::optional<TagGroup> fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const override;
};

// The tag group of a reply's data.
class TagGroupParser : public AbsParser<TagGroup> {
public:
    std::optional<TagGroup> parseFromJson(const nlohmann::ordered_json& data) override;
};

// Tag groups, each with its tags.
class TagGroupListParser : public AbsListParser<TagGroup> {
public:
    std::optional<TagGroup> parseItem(const nlohmann::ordered_json& item) override;
};
