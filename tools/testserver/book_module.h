#pragma once

#include <functional>
#include <optional>

#include "endpoint_module.h"

// The book module, with "data/clearbook", "data/mergebook" and
// "settings/headimages": books shared by their members, invitation codes,
// and each member's own order and hidden books. Every user also has a private
// default book, id -1, listed first until reordered; it is renamed, given a
// cover, copied and configured like any other, but never hidden, shared or
// deleted.
//   book/list        "uid", "t" (-1 all, 0 hidden, 1 shown) -> {"list"}
//   book/submit      "uid", "v" {"name", "cover", "type", "bookid", "range"}
//                    -> {"v": the book}; the owner edits, a member may not
//   book/config      "uid", "did", "v" {"range"}
//   book/copy        "uid", "v" book id -> {"v": the new book}
//   book/delete      "uid", "bookid": the owner only
//   book/visible     "uid", "bookid": shown <-> hidden, for this member
//   book/reorder     "uid", "v" ids
//   book/members     "uid", "bookid" -> {"list": members}
//   book/quit        "uid", "bookid", "v" member: the owner removes anyone
//                    but himself, a member only himself
//   book/invitecode  "uid", "bookid" -> {"v": code of 8 letters and digits}:
//                    the owner only; a code names one book for 5 minutes
//   book/infobycode  "uid", "v" code -> {"v": the book}
//   book/addbycode   "uid", "v" code -> {"v": the joined book}
//   book/typeList, settings/headimages -> {"list"}
//   data/clearbook   "uid", "bookid", "start", "end"; data/mergebook "uid",
//                    "bookid", "did": the bills are the sync's, so these only
//                    check that the user may touch the books
class BookModule final : public EndpointModule {
public:
    // Invitation codes last kInviteCodeLifetimeMs by `clock`.
    static constexpr qint64 kInviteCodeLifetimeMs = 5 * 60 * 1000;
    BookModule(ServerState& state, std::function<qint64()> clock);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;

private:
    Json book(qint64 id) const;
    QStringList members(qint64 id) const;
    bool isMember(qint64 id, const QString& uid) const;
    // The book as a member sees it.
    Json bookFor(const QString& uid, qint64 id) const;
    Json createBook(const QString& uid, const Json& source);
    Json memberEntry(const QString& member, qint64 bookId) const;
    // The user's default book (id -1) and the calls that name it.
    Json defaultBookFor(const QString& uid, bool chinese) const;
    ServerReply answerDefaultBook(const QString& path, const QString& uid, const ServerRequest& request, bool chinese);
    // The book a code names while it is valid; none for an unknown or
    // expired code, or one whose book is gone.
    std::optional<qint64> bookOfCode(const QString& code) const;

    std::function<qint64()> _clock;
};
