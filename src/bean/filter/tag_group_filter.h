#pragma once

#include <QString>
#include <optional>

#include "bean/filter/base_filter.h"
#include "bean/tag_group.h"

// One tag group. Nothing reads its value.
class TagGroupFilter : public TextFilter {
public:
    std::optional<TagGroup> group;

    QString getKey() const override { return QStringLiteral("tag_group"); }
    // The group's id; empty without a group.
    QString getValue() const override { return group ? group->id : QString(); }
};
