/*
 * Keeps the chosen tags, either one or many depending on singleChoice. newSingle sets that flag
 * before adding, and add is where duplicates are dropped.
 */
#include "bean/filter/tags_filter.h"

TagsFilter TagsFilter::newSingle(const Tag& tag) {
    TagsFilter filter;
    filter.singleChoice = true;
    filter.add(tag);
    return filter;
}

void TagsFilter::add(const Tag& tag) {
    if (singleChoice) {
        tags = {tag};
    } else if (!tags.contains(tag)) {
        tags.append(tag);
    }
}

void TagsFilter::addAll(const QList<Tag>& list) {
    tags.clear();
    if (list.isEmpty()) return;
    if (singleChoice) {
        tags.append(list.first());
        return;
    }
    // Going through add drops repeated tags while keeping the order of first appearance.
    for (const Tag& t : list) add(t);
}

QStringList TagsFilter::getTagIds() const {
    QStringList ids;
    for (const Tag& t : tags) ids.append(t.id);
    return ids;
}

std::optional<Tag> TagsFilter::getSingle() const {
    if (tags.isEmpty()) return std::nullopt;
    return tags.first();
}
