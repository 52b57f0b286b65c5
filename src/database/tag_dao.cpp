/*
 * Loads tags into their groups, looks them up by name or group, and writes back replaced,
 * ungrouped or reordered ones. The lookups, replacements and group deletion are bound to the user
 * id that loginUser() gives at the time of the call. A tag points at its group by groupid, and
 * both NULL and the empty text count as no group, so the lookups test for both.
 */
#include "database/tag_dao.h"

#include <QHash>

#include "core/database/sqlite_transaction.h"
#include "database/tag_group_dao.h"
#include "utils/login_session.h"

namespace {

QString loginUser() { return LoginSession::current().loginUserId(); }

}  // namespace

TagDao::Ptr TagDao::parseFromDB(const DbRow& row) const {
    std::optional<Tag> tag = Tag::fromJson(row);
    return tag ? std::make_shared<Tag>(std::move(*tag)) : nullptr;
}

QList<OrderByCol> TagDao::orderCols() { return {{QStringLiteral("sort"), true}, {QStringLiteral("createtime"), true}}; }

TagDao::GroupList TagDao::listAllTags(const std::optional<QString>& keyword, int status, bool withTagList) const {
    const QString user = loginUser();
    GroupList groups = TagGroupDao().listAllOfUser();
    QHash<QString, std::shared_ptr<TagGroup>> filed;
    for (const auto& group : groups) {
        // Gives each group a list, which the appending below relies on. The group pointers are
        // shared between groups and filed, so a tag appended through the hash lands in the list
        // the caller gets.
        group->tags.emplace();
        filed.insert(group->id, group);
    }
    if (!withTagList) return groups;

    QStringList wheres{QStringLiteral("userid=?")};
    SqlArgs args{user};
    if (status != -1) {
        wheres.append(QStringLiteral("status=?"));
        args.append(status);
    }
    if (keyword && !keyword->isEmpty()) {
        wheres.append(QStringLiteral("name LIKE ?") + escapeValue());
        args.append(QStringLiteral("%") + escapeKeyword(*keyword) + QStringLiteral("%"));
    }
    QueryOptions options;
    // The conditions are finished expressions with their own placeholders rather than column
    // names, so each one added needs its argument added in the same order.
    options.whereEquals = false;
    options.orderCols = orderCols();

    std::shared_ptr<TagGroup> ungrouped;
    for (const Ptr& tag : listAll(wheres, args, options)) {
        // A groupid that matches no loaded group gives a null pointer, so a tag whose group row is
        // gone joins the ungrouped group too, which is made when the first such tag turns up.
        std::shared_ptr<TagGroup> group = filed.value(tag->groupid.value_or(QString()));
        if (!group) {
            if (!ungrouped) {
                ungrouped = std::make_shared<TagGroup>();
                ungrouped->userid = user;
                ungrouped->tags.emplace();
            }
            group = ungrouped;
        }
        group->tags->append(*tag);
    }
    if (ungrouped) groups.append(ungrouped);
    return groups;
}

TagDao::List TagDao::listByGroupId(const std::optional<QString>& groupId) const {
    QueryOptions options;
    options.orderCols = orderCols();
    // In SQL no equality matches NULL, hence the written-out condition here instead of column
    // names.
    if (!groupId || groupId->isEmpty()) {
        options.whereEquals = false;
        return listAll({QStringLiteral("userid=?"), QStringLiteral("(groupid is NULL OR groupid=?)")},
                       {loginUser(), QString()}, options);
    }
    return listAll({QStringLiteral("userid"), QStringLiteral("groupid")}, {loginUser(), *groupId}, options);
}

TagDao::Ptr TagDao::findByName(const QString& name, const std::optional<QString>& groupId) const {
    QueryOptions options;
    options.limit = 1;
    List found;
    if (!groupId || groupId->isEmpty()) {
        options.whereEquals = false;
        found = listAll({QStringLiteral("userid=?"), QStringLiteral("name=?"),
                         QStringLiteral("(groupid is NULL OR groupid=?)")},
                        {loginUser(), name, QString()}, options);
    } else {
        found = listAll({QStringLiteral("userid"), QStringLiteral("name"), QStringLiteral("groupid")},
                        {loginUser(), name, *groupId}, options);
    }
    return found.isEmpty() ? nullptr : found.first();
}

bool TagDao::saveAllTags(const GroupList& groups) const {
    TagGroupDao::List groupRows;
    List tagRows;
    for (const auto& group : groups) {
        if (!group) continue;
        // A group with an empty id, such as the ungrouped one from listAllTags, gives no group
        // row, but its tags are still saved.
        if (!group->id.isEmpty()) groupRows.append(group);
        if (group->tags) {
            for (const Tag& tag : *group->tags) tagRows.append(std::make_shared<Tag>(tag));
        }
    }
    const QString user = loginUser();
    SqliteTransaction transaction(database());
    TagGroupDao().replaceAll({QStringLiteral("userid")}, {user}, groupRows);
    replaceAll({QStringLiteral("userid")}, {user}, tagRows);
    transaction.commit();
    return true;
}

void TagDao::deleteGroup(const TagGroup& group) const {
    const QString user = loginUser();
    SqliteTransaction transaction(database());
    TagGroupDao().deleteAll({QStringLiteral("id"), QStringLiteral("userid")}, {group.id, user});
    // The tags keep their rows and lose just the link, so listAllTags then puts them into the
    // ungrouped group.
    updateFieldsBy({QStringLiteral("userid"), QStringLiteral("groupid")}, {user, group.id},
                   {{QStringLiteral("groupid"), SqlValue()}});
    transaction.commit();
}

void TagDao::updateGroupOrder(const GroupList& groups) const {
    for (qsizetype i = 0; i < groups.size(); ++i) {
        // A null entry is skipped but uses up its position: a group, a null and a group get the
        // sorts 0 and 2. The change is made on the objects the caller's list points to.
        if (groups[i]) groups[i]->sort = int(i);
    }
    TagGroupDao().saveAll(groups);
}

void TagDao::updateTagOrder(const List& tags) const {
    for (qsizetype i = 0; i < tags.size(); ++i) {
        if (tags[i]) tags[i]->sort = int(i);
    }
    saveAll(tags);
}
