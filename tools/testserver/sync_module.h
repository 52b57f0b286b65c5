#pragma once

#include <QHash>
#include <functional>
#include <QString>
#include <QStringList>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "module.h"
#include "server_state.h"

// The bill sync of the server side, in memory:
//   "bill/syncall"  takes the pushed changed and deleted bills of a user
//                   (form field "v": {"bills": {"changelist": "<JSON text of
//                   a list of bills>", "dellist": [ids]}}) and answers
//                   {"sync_result": {"bill": {"new_ids", "update_ids",
//                   "conf_ids", "del_ids", "has_failed"}}}. A bill id held by
//                   another user is a conflict and is not stored.
//   "syncv2/pull"   answers the changes of the books the user reads after
//                   the given last-change times ("lasttimes": book id text ->
//                   time), book by book in ascending book id, at most the
//                   page size of changes a page, with the paging block
//                   "bookid", "pageoffset" (where in the book's change order
//                   the next page goes on), "hasmore", "pagesign", "count"
//                   and the progress the page delivered under "lasttimes":
//                   for a book finished in the page its new last-change
//                   time, for a book the page stops inside the place it
//                   stopped at, under "<book>@<mark>" (the mark is the
//                   user's join of the book, 0 for none), so that a pull cut
//                   short anywhere goes on from there with what the client
//                   stored; the last page also carries "-1": the server's
//                   clock in seconds. The categories of a book come with its
//                   first page (those seeded for the user, else the book's
//                   tree when the page brings bills).
//   "tag/list"      answers the user's tag groups (with their tags) as
//                   {"list": [...]}; the tag module keeps them. The list is
//                   complete for "lasttime" 0 (or missing) and for a
//                   "lasttime" not after the user's last tag change, and
//                   empty ("nothing changed") otherwise.
//   "testsync/seed" (tests only) stores categories and tag groups of a user:
//                   form "uid" and "v": {"categories": [...], "taggroups": [...]};
//                   categories replace those of their book, tag groups replace
//                   the user's list.
// Bills are kept by book: a shared book's bills form one stream that every
// member pulls, whoever stored them; a user's default book (-1), and a book
// id the book module never made, is a stream of that user alone. A stream
// keeps the latest change of each bill (a deletion too) in its own change
// order; a book's last-change time is that order's counter, so a member
// receives every change of every book he is in exactly once, in order.
// Joining raises the book's counter and marks the member's start, so the
// first pull after a join brings the whole book, even with last-change times
// from an earlier membership. A book the user is not (or no longer) a member
// of is neither pulled nor written: its bills in a push are refused
// ("has_failed" and a message), the others stored.
//
// Every change is also written to the server state (one row a bill and
// stream), from which a new instance starts; the older layout of one stream
// per user is moved into this one on load.
class SyncModule final : public Module {
public:
    static constexpr int kDefaultPageSize = 1000;

    // `clock` gives the server's time in ms (for the last tag change);
    // `pageSize` the changes one page of a pull brings at most.
    explicit SyncModule(ServerState& state, std::function<qint64()> clock = {}, int pageSize = kDefaultPageSize);

    QStringList paths() const override;
    QStringList fieldsOf(const QString& path) const override;
    ServerReply handle(const ServerRequest& request) override;
    void reset() override;

    // Stores a bill that another module made for the user (a balance
    // difference, a debt's opening bill) as a synchronised change, so that
    // the next pull brings it too. The module has already moved the
    // balances by it.
    void bookBill(const QString& uid, nlohmann::ordered_json bill);
    // Removes a bill of the user that another module made (a cancelled
    // deposit's transfer), as a synchronised deletion; nothing for a bill
    // the user does not hold.
    void dropBill(const QString& uid, qint64 id);
    // Runs before every pull of a user, so that bills other modules make on
    // their own (a recurring bill's runs) come with it.
    void setBeforePull(std::function<void(const QString& uid)> beforePull) { _beforePull = std::move(beforePull); }

    // The bill store for the modules that change bills themselves (the
    // reimbursements and refunds). Each change is a synchronised change
    // that the next pull brings, and the asset balances follow it by the
    // ledger's rules: the stored version's moves are taken back and the
    // new one's applied, a removed bill's moves taken back.
    //
    // The user's live bill of the id; none when the user holds none.
    std::optional<nlohmann::ordered_json> findBill(const QString& uid, qint64 id) const;
    // Every live bill of the user, in no particular order.
    std::vector<nlohmann::ordered_json> billsOf(const QString& uid) const;
    // Stores the bill (new or changed) and moves the balances by it.
    void changeBill(const QString& uid, nlohmann::ordered_json bill);
    // Removes the user's bill and takes its moves back; false when the user
    // holds no such bill.
    bool removeBill(const QString& uid, qint64 id);
    // Stores an import's bills as synchronised changes of their books. An
    // import leaves the balances alone: the bills are not moved into them,
    // and never taken back out.
    void importBills(const QString& uid, const std::vector<nlohmann::ordered_json>& bills);
    // Removes every live bill of the user whose "packid" is the pack, as
    // synchronised deletions, taking back only moves the balances hold;
    // gives how many were removed.
    int dropPack(const QString& uid, qint64 packId);

    // Whole books, for the book module. A shared book's bills are those of
    // every user in it; the local default book (-1) is each user's own, so
    // only `uid`'s bills of it count. The balances stay as they are: the
    // client clears and moves bills without touching its accounts either.
    //
    // Moves the live bills of `source` into `target` as synchronised
    // changes (the next pull brings them under the target), each edited by
    // `edit` after its "bookid" is set; the number moved.
    int moveBookBills(const QString& uid, qint64 source, qint64 target,
                      const std::function<void(nlohmann::ordered_json& bill)>& edit = {});
    // Removes the live bills of the book, with a "time" from `start` to
    // `end` (both included) when a range is given, as synchronised
    // deletions; the number removed.
    int removeBookBills(const QString& uid, qint64 book, std::optional<std::pair<qint64, qint64>> range = std::nullopt);
    // Forgets a deleted book's stream: no one pulls it any more.
    void forgetBook(qint64 book);
    // The user joined the shared book: his next pull brings all of it.
    void memberJoined(const QString& uid, qint64 book);
    // The users with bills in the store.
    QStringList billUsers() const;

private:
    // A stream: a shared book (owner empty) or a user's own book.
    struct StreamKey {
        qint64 book = -1;
        QString owner;
        bool operator<(const StreamKey& other) const {
            return book != other.book ? book < other.book : owner < other.owner;
        }
        bool operator==(const StreamKey& other) const { return book == other.book && owner == other.owner; }
    };
    struct Change {
        qint64 id = 0;
        qint64 version = 0;
        bool deleted = false;
        nlohmann::ordered_json bill;  // the stored bill; unused for a deletion
        // The asset balances hold the bill's moves. A bill stored before the
        // server kept balances does not, and is not taken back from them.
        bool applied = false;
        QString user;  // whose bill it is
    };
    struct Stream {
        qint64 clock = 0;
        std::map<qint64, Change> items;  // bill id -> latest change
        std::map<qint64, qint64> order;  // version -> bill id
    };
    struct Live {
        QString user;
        StreamKey stream;
    };

    ServerReply push(const QString& uid, const ServerRequest& request);
    ServerReply pull(const QString& uid, const ServerRequest& request);
    ServerReply seed(const QString& uid, const ServerRequest& request);

    void load();
    // Moves rows of the per-user layout into streams (see the class note).
    void migrate(const std::map<QString, std::vector<nlohmann::ordered_json>>& oldBills,
                 const std::map<QString, qint64>& oldClocks);
    // The stream the user reads and writes for the book; none when the user
    // may not.
    std::optional<StreamKey> streamFor(const QString& uid, qint64 book) const;
    bool visibleTo(const QString& uid, const StreamKey& key) const;
    // Records the change as the stream's newest and keeps it.
    void record(const StreamKey& key, Change change);
    // The bill's deletion in its stream; the balances are left alone.
    void bury(qint64 id);
    // Where the live bill is, when it is the user's.
    const Live* liveOf(const QString& uid, qint64 id) const;
    void storeRow(const StreamKey& key, const Change& change);

    ServerState& _state;
    std::function<qint64()> _clock;
    int _pageSize = kDefaultPageSize;
    std::function<void(const QString& uid)> _beforePull;

    std::map<StreamKey, Stream> _streams;
    // live bill id -> its user and stream, over all streams
    QHash<qint64, Live> _live;
    // user -> book id -> seeded categories
    QHash<QString, std::map<qint64, nlohmann::ordered_json>> _categories;
    // user -> book id -> the book's counter when the user joined it
    QHash<QString, std::map<qint64, qint64>> _joined;
};
