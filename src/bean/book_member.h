#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "bean/i_bean.h"

class User;

// A member of a book, the owner included.
class BookMember : public IBean {
public:
    QString primaryKey;  // the book id's decimal text followed by the user id
    qint64 bookId = -1;
    std::optional<QString> name;
    QString userId;
    std::optional<QString> avatar;

    BookMember(qint64 bookId, const std::optional<QString>& name, const QString& userId,
               const std::optional<QString>& avatar = std::nullopt);

    // None for null; throws json_utils::JsonReadError when "bookid" or "id"
    // is missing or a value has the wrong kind.
    static std::optional<BookMember> fromJson(const nlohmann::ordered_json& map);
    // pkey, bookid, id, name, avatar.
    nlohmann::ordered_json toJson() const override;

    // The user as a member of no book in particular (book id -1).
    static BookMember fromUser(const User& user);
    // The logged-in user is that member and not the owner.
    static bool canQuitBook(const QString& ownerId, const QString& memberUserId);
    // The logged-in user is the owner and the member is someone else.
    static bool canRemoveMember(const QString& ownerId, const QString& memberUserId);
};
