#pragma once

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

struct sqlite3_stmt;

// The bill sync of the server side:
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
// The changes live in tables of the module's own in the state's database
// (sync_changes: the latest change of each bill in each stream, sync_clocks,
// sync_joined, sync_categories), read per request, so that what the server
// holds in memory does not grow with the bills it keeps. Every write runs in
// the request's transaction. Rows of the two older layouts in the generic
// state (one row a bill and stream, or one stream per user) are moved into
// the tables once, on start.
//
// An import's bills are written in steps that each take a few milliseconds,
// so that other requests are answered meanwhile: staged first, where no pull
// sees them, then, after a small record that the import is publishing, moved
// into their streams a chunk at a time. A start finishes the publishing of
// an import the server was stopped in, and throws away the staged bills of
// one it was stopped before.
class SyncModule final : public Module {
public:
    static constexpr int kDefaultPageSize = 1000;

    // `clock` gives the server's time in ms (for the last tag change);
    // `pageSize` the changes one page of a pull brings at most.
    explicit SyncModule(ServerState& state, std::function<qint64()> clock = {}, int pageSize = kDefaultPageSize);
    ~SyncModule() override;
    SyncModule(const SyncModule&) = delete;
    SyncModule& operator=(const SyncModule&) = delete;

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

    // An import's bills, published in steps (see the class note). A job is
    // a number of newImportJob(); its bills are staged (each with its place
    // in the job) until startPublishing(), which is the point after which
    // the import happens whatever stops the server.
    qint64 newImportJob();
    void stageImportBill(qint64 job, qint64 place, const QString& uid, const nlohmann::ordered_json& bill);
    void startPublishing(qint64 job, const QString& uid);
    // Publishes staged bills of the job until `budgetMs` have passed (at
    // least one chunk); true once every bill is published and the job is
    // gone.
    bool publishImport(qint64 job, qint64 budgetMs);
    // Forgets the staged bills of a job that will not be published.
    void discardImport(qint64 job);

private:
    // A stream: a shared book (owner empty) or a user's own book.
    struct StreamKey {
        qint64 book = -1;
        QString owner;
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
    // A live bill with the stream it is in.
    struct Live {
        StreamKey stream;
        Change change;
    };

    ServerReply push(const QString& uid, const ServerRequest& request);
    ServerReply pull(const QString& uid, const ServerRequest& request);
    ServerReply seed(const QString& uid, const ServerRequest& request);

    void createTables();
    // Moves rows of the older layouts out of the generic state (see the
    // class note), in one transaction.
    void migrate();
    void migratePerUser(const std::map<QString, std::vector<nlohmann::ordered_json>>& oldBills,
                        const std::map<QString, qint64>& oldClocks);
    // Finishes what an import left when the server stopped (see the class
    // note).
    void recoverImports();
    // The stream the user reads and writes for the book; none when the user
    // may not.
    std::optional<StreamKey> streamFor(const QString& uid, qint64 book) const;
    bool visibleTo(const QString& uid, const StreamKey& key) const;
    qint64 clockOf(const StreamKey& key) const;
    void setClock(const StreamKey& key, qint64 clock);
    // Records the change as the stream's newest and keeps it.
    void record(const StreamKey& key, Change change);
    // Writes the change as it is, version and all.
    void storeRow(const StreamKey& key, const Change& change);
    // The bill's deletion in its stream; the balances are left alone.
    void bury(qint64 id);
    // The live bill of the id, whoever holds it.
    std::optional<Live> liveBill(qint64 id) const;
    // The live bill, when it is the user's.
    std::optional<Live> liveOf(const QString& uid, qint64 id) const;
    // An import's bill as a synchronised change of its book; nothing for a
    // bill already stored or a book the user may not write. An import leaves
    // the balances alone: its bills are not moved into them, and never taken
    // back out.
    void importBill(const QString& uid, nlohmann::ordered_json bill);
    // The user's seeded categories by book.
    std::map<qint64, nlohmann::ordered_json> categoriesOf(const QString& uid) const;

    ServerState& _state;
    std::function<qint64()> _clock;
    int _pageSize = kDefaultPageSize;
    std::function<void(const QString& uid)> _beforePull;
    // The prepared statement of the SQL text, made on its first use.
    sqlite3_stmt* statement(const char* sql) const;

    // Prepared statements, by their SQL text (a literal of this module).
    mutable std::map<const char*, sqlite3_stmt*> _statements;
};
