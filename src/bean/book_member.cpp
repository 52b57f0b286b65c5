/*
 * Builds member records from JSON maps or users, writes them back, and decides from the login
 * session whether a member may leave or be removed. Each new record derives its key in the
 * constructor, so fromJson() ignores a "pkey" in the map: book 12 and user "ab" give "12ab".
 */
#include "bean/book_member.h"

#include "bean/json_utils.h"
#include "bean/user.h"
#include "utils/login_session.h"

using namespace json_utils;

BookMember::BookMember(qint64 bookId, const std::optional<QString>& name, const QString& userId,
                       const std::optional<QString>& avatar)
    : primaryKey(QString::number(bookId) + userId), bookId(bookId), name(name), userId(userId), avatar(avatar) {}

std::optional<BookMember> BookMember::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "book member");
    return BookMember(requireInt(map, "bookid"), optText(map, "name"), requireText(map, "id"), optText(map, "avatar"));
}

Json BookMember::toJson() const {
    Json j = Json::object();
    j["pkey"] = fromQString(primaryKey);
    j["bookid"] = bookId;
    j["id"] = fromQString(userId);
    j["name"] = nullable(name);
    j["avatar"] = nullable(avatar);
    return j;
}

BookMember BookMember::fromUser(const User& user) { return BookMember(-1, user.name, user.id, user.avatar); }

bool BookMember::canQuitBook(const QString& ownerId, const QString& memberUserId) {
    // An empty login id is refused first, because it would otherwise equal an empty member id and
    // allow the action.
    const QString me = LoginSession::current().loginUserId();
    return !me.isEmpty() && me == memberUserId && memberUserId != ownerId;
}

bool BookMember::canRemoveMember(const QString& ownerId, const QString& memberUserId) {
    const QString me = LoginSession::current().loginUserId();
    return !me.isEmpty() && me == ownerId && memberUserId != ownerId;
}
