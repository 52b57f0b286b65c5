/*
 * Reads the logged-in user's tag groups, as a list or by name, with the user id taken afresh on
 * each call.
 */
#include "database/tag_group_dao.h"

#include "database/tag_dao.h"
#include "utils/login_session.h"

TagGroupDao::Ptr TagGroupDao::parseFromDB(const DbRow& row) const {
    std::optional<TagGroup> group = TagGroup::fromJson(row);
    return group ? std::make_shared<TagGroup>(std::move(*group)) : nullptr;
}

TagGroupDao::List TagGroupDao::listAllOfUser(const Filter& filter) const {
    QueryOptions options;
    // Shares TagDao's order columns, so that groups and tags sort by the same rule.
    options.orderCols = TagDao::orderCols();
    return listAll({QStringLiteral("userid")}, {LoginSession::current().loginUserId()}, options, filter);
}

TagGroupDao::Ptr TagGroupDao::findByName(const QString& name) const {
    QueryOptions options;
    options.limit = 1;
    const List found =
        listAll({QStringLiteral("userid"), QStringLiteral("name")}, {LoginSession::current().loginUserId(), name}, options);
    return found.isEmpty() ? nullptr : found.first();
}
