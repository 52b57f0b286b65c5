#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "bean/filter/base_filter.h"
#include "bean/tag.h"

// The chosen tags, each at most once (tags are the same when their ids
// are). Nothing reads its value.
class TagsFilter : public TextFilter {
public:
    bool singleChoice = false;
    QList<Tag> tags;

    static TagsFilter newSingle(const Tag& tag);

    QString getKey() const override { return QStringLiteral("tags"); }
    // The tag ids joined by ",".
    QString getValue() const override { return getTagIds().join(QLatin1Char(',')); }

    // Single choice: the filter becomes just this tag; else the tag joins.
    void add(const Tag& tag);
    // An empty list empties the filter; single choice keeps the first tag.
    void addAll(const QList<Tag>& list);
    QStringList getTagIds() const;
    // The first tag; none for an empty filter.
    std::optional<Tag> getSingle() const;
};
