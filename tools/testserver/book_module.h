#pragma once

#include <functional>
#include <map>
#include <optional>

#include "endpoint_module.h"
#include "try_limits.h"

class SyncModule;

// The book module, with "data/clearbook", "data/mergebook" and
// "settings/headimages": books shared by their members, invitation codes,
// and each member's own order and hidden books. Every user also has a private
// default book, id -1, listed first until reordered; it is renamed, given a
// cover, copied and configured like any other, but never hidden, shared or
// deleted.
//   book/list        "uid", "t" (-1 all, 0 hidden, 1 shown) -> {"list"}
//   book/submit      "uid", "v" {"name", "cover", "type", "bookid", "range"}
//                    -> {"v": the book}; the owner edits, a member may not
//   book/config      "uid", "did", "v" {"range": text or null}: the owner
//                    only, as book/submit's range
//   book/copy        "uid", "v" book id -> {"v": the new book}
//   book/delete      "uid", "bookid": the owner only; the book's bills leave
//                    the sync store, and no member pulls them any more
//   book/visible     "uid", "bookid", optional "v" (1 shown, 0 hidden; without
//                    it shown <-> hidden), for this member
//   book/reorder     "uid", "v" ids
//   book/members     "uid", "bookid" -> {"list": members}
//   book/quit        "uid", "bookid", "v" member: the owner removes anyone
//                    but himself, a member only himself
//   book/invitecode  "uid", "bookid" -> {"v": code of 8 letters and digits}:
//                    the owner only; a code names one book for 5 minutes
//                    and lets one user join; the owner's removal of a
//                    member revokes every code of the book
//   book/infobycode  "uid", "v" code -> {"v": the book}
//   book/addbycode   "uid", "v" code -> {"v": the joined book}; uses the
//                    code up. Wrong codes of both are limited per user and
//                    per client address (TryLimits), with a wait that grows.
//   book/typeList, settings/headimages -> {"list"}
//   data/clearbook   "uid", "bookid", "start", "end": the book's bills from
//                    start to end (seconds, both included) leave the sync
//                    store; the owner only
//   data/mergebook   "uid", "bookid" source, "did" target, both the user's
//                    own and not the same: the source's categories are
//                    copied into the target (new ids), its members join
//                    the target, and its bills move there with their
//                    categories' copies; the source book stays, empty
class BookModule final : public EndpointModule {
public:
    // Invitation codes last kInviteCodeLifetimeMs by `clock`.
    static constexpr qint64 kInviteCodeLifetimeMs = 5 * 60 * 1000;
    // `bills` is the sync store the whole-book calls change; none leaves
    // the bills alone.
    BookModule(ServerState& state, std::function<qint64()> clock, SyncModule* bills = nullptr);

    // What the user may do with a book's bills: the default book -1, and an
    // id no book ever had, are the user's own; a book the module keeps is
    // its members' to read and write; a deleted book is no one's.
    enum class Access { Own, Member, None };
    static Access accessOf(const ServerState& state, qint64 book, const QString& uid);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;

private:
    Json book(qint64 id) const;
    QStringList members(qint64 id) const;
    bool isMember(qint64 id, const QString& uid) const;
    // The book as a member sees it.
    Json bookFor(const QString& uid, qint64 id) const;
    Json createBook(const QString& uid, const Json& source, bool chinese);
    Json memberEntry(const QString& member, qint64 bookId) const;
    // The user's default book (id -1) and the calls that name it.
    Json defaultBookFor(const QString& uid, bool chinese) const;
    ServerReply answerDefaultBook(const QString& path, const QString& uid, const ServerRequest& request, bool chinese);
    // The book a code names while it is valid; none for an unknown or
    // expired code, or one whose book is gone.
    std::optional<qint64> bookOfCode(const QString& code) const;
    ServerReply answerCode(const QString& path, const QString& uid, const ServerRequest& request);
    // Drops the book's codes (every one when `book` is none) that have
    // ended, or all of them when `all`.
    void dropCodes(std::optional<qint64> book, bool all);
    // None when the configuration holds only a range (a text or null).
    static std::optional<ServerReply> refuseConfig(const Json& config);
    // The user owns the book; the default book -1 is everyone's own.
    bool ownsBook(qint64 id, const QString& uid) const;
    ServerReply mergeBook(const QString& uid, const ServerRequest& request, bool chinese);
    ServerReply clearBook(const QString& uid, const ServerRequest& request);
    // Copies the source's category tree into the target's; old id -> copy.
    std::map<qint64, qint64> copyCategories(const QString& uid, qint64 source, qint64 target, bool chinese);
    void addMembers(qint64 bookId, const QStringList& joining);

    std::function<qint64()> _clock;
    SyncModule* _bills;
    TryLimits _limits;
};
