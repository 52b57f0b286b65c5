#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "bean/tag.h"
#include "bean/tag_group.h"
#include "database/base_dao.h"

// The tag table "bill_tags8", and the tags' grouping with the tag groups.
// Every call works on the logged-in user's tags and groups (the empty user
// id while logged out).
//
// Calls are synchronous; a failing statement throws DbError, so an empty
// result always means "no rows". A row that cannot be read is skipped and
// logged.
class TagDao : public BaseDao<Tag> {
public:
    using GroupList = QList<std::shared_ptr<TagGroup>>;

    QString getTableName() const override { return QStringLiteral("bill_tags8"); }
    Ptr parseFromDB(const DbRow& row) const override;

    // The order of tags and groups everywhere: sort, then create time.
    static QList<OrderByCol> orderCols();

    // The user's groups in tag order, each with its tags in tag order (also
    // groups without matching tags), followed by one ungrouped group (id the
    // empty text) when some tags have no group or a group that is not
    // there. Tags are those whose name contains the keyword (taken
    // literally) and whose status is the given one; -1 takes any status.
    // Without withTagList the groups come with empty tag lists and no
    // ungrouped group.
    GroupList listAllTags(const std::optional<QString>& keyword = std::nullopt, int status = -1,
                          bool withTagList = true) const;
    // The user's tags of a group in tag order; for none or the empty text
    // the tags without a group.
    List listByGroupId(const std::optional<QString>& groupId) const;
    // The user's tag with the name in the group (none or the empty text: a
    // tag without a group); null when there is none.
    Ptr findByName(const QString& name, const std::optional<QString>& groupId) const;

    // Replaces the user's groups and tags with pulled ones, in one
    // transaction: the groups with a non-empty id are saved, and the tags of
    // every group (also of one with an empty id). Other users' rows stay.
    // True once written.
    bool saveAllTags(const GroupList& groups) const;
    // Deletes the user's group and leaves its tags ungrouped, in one
    // transaction.
    void deleteGroup(const TagGroup& group) const;
    // Each item's sort becomes its position in the list (0, 1, 2 ...); the
    // list is saved in one transaction.
    void updateGroupOrder(const GroupList& groups) const;
    void updateTagOrder(const List& tags) const;
};
