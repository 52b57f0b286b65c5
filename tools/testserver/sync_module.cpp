/*
 * Keeps the users' bills as numbered changes in SQLite tables and answers the devices' requests to
 * send and fetch them. Changes lie in streams, one per book and owner, the owner being empty for a
 * shared book; each stream has a clock that rises with its changes. Pushed, booked, imported and
 * moved bills go through record(), which takes the next number, and bury() records a deletion the
 * same way. pull() walks the user's books in order of id and gives page by page what is numbered
 * above the times the client sends. Changes to asset balances go through AssetLedger, guided by
 * each bill's `applied` flag.
 */
#include "sync_module.h"

#include "asset_ledger.h"
#include "book_module.h"
#include "category_module.h"
#include "json_fields.h"
#include "tag_module.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <sqlite3.h>
#include <stdexcept>
#include <set>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

std::optional<Json> parseJson(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    return JsonFields::parse(text->toStdString());
}

// An id given as a JSON integer or as decimal text.
std::optional<qint64> readId(const Json& value) {
    // 12 and "12" both give 12. A number with a fraction part such as 12.0, or text such as "12a",
    // gives nothing.
    if (value.is_number_integer()) return value.get<qint64>();
    if (value.is_string()) {
        bool ok = false;
        const qint64 id = QString::fromStdString(value.get<std::string>()).toLongLong(&ok);
        if (ok) return id;
    }
    return std::nullopt;
}

// A missing field and one that is not a whole number look the same to the caller: no value.
std::optional<qint64> readFormInt(const ServerRequest& request, const char* name) {
    const auto text = request.field(QString::fromLatin1(name));
    if (!text) return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// A bill without its owner (one recorded before its user logged in) is the
// bill of the user who sends it.
void stampOwner(Json& bill, const QString& uid) {
    // Missing, null and empty text count as no owner; a value of another type is left as it is.
    const auto owner = bill.find("userid");
    if (owner == bill.end() || owner->is_null() || (owner->is_string() && owner->get<std::string>().empty()))
        bill["userid"] = uid.toStdString();
}

// The shown names of the users, read once each for a page of bills.
using ShownNames = std::map<std::string, std::optional<std::string>>;

void stampOwnerName(Json& bill, const ServerState& state, ShownNames& names) {
    const auto name = bill.find("username");
    if (name != bill.end() && name->is_string() && !name->get<std::string>().empty()) return;
    const auto owner = bill.find("userid");
    if (owner == bill.end() || !owner->is_string()) return;
    const std::string& uid = owner->get_ref<const std::string&>();
    // A user without a shown name is remembered too, as an empty optional, so the state is asked
    // once per user and page whatever the outcome.
    auto known = names.find(uid);
    if (known == names.end()) {
        std::optional<std::string> shown;
        const Json profile = state.value(QStringLiteral("account"), QString::fromStdString(uid), QStringLiteral("profile"));
        if (profile.is_object()) {
            const auto text = profile.find("name");
            if (text != profile.end() && text->is_string() && !text->get<std::string>().empty())
                shown = text->get<std::string>();
        }
        known = names.emplace(uid, std::move(shown)).first;
    }
    // `uid` refers into the bill, and ordered_json holds its members in a vector: adding one may
    // move that string. So `uid` must not be used after this line.
    if (known->second) bill["username"] = *known->second;
}

ServerReply badRequest(const QString& why) { return ServerReply::envelope(400, why); }

// The "lasttimes" entry of the place inside a book a pull stopped at.
std::string progressKey(qint64 book, qint64 joinMark) { return std::to_string(book) + '@' + std::to_string(joinMark); }

// A page's sign names the page and the time the pull gives the default book
// at its end.
QString pageSign(qint64 book, qint64 offset, qint64 defaultTime) {
    // Book 5, offset 120 and time 1700000000 give "b5o120t1700000000". pull() compares the part up
    // to the "t" with the request and reads the time from the rest, so the two must change
    // together.
    return QStringLiteral("b%1o%2t%3").arg(book).arg(offset).arg(defaultTime);
}

}  // namespace

namespace {

const QString& syncModuleName() {
    static const QString name = QStringLiteral("sync");
    return name;
}

// The place of an older row: "b/<book>/<id>", "clock/<book>" and so on.
qint64 keyNumber(const QString& key, qsizetype from) { return key.mid(from).toLongLong(); }

// The result fills the row's own pack column, by which dropPack() finds the bills without parsing
// them.
std::optional<qint64> packOf(const Json& bill) {
    if (!bill.is_object()) return std::nullopt;
    const auto pack = bill.find("packid");
    return pack == bill.end() ? std::nullopt : readId(*pack);
}

// A prepared statement of the module, bound and stepped; reset when done,
// so that it is ready for the next use.
class Query {
public:
    // The statement is borrowed from the module's cache and shared by the uses of the same SQL.
    // Two Query objects on one statement must not live at once: the inner one would reset the
    // outer one's reading. That is why lists are read to the end inside a block of their own
    // before rows are written.
    explicit Query(sqlite3_stmt* statement) : _statement(statement) {}
    ~Query() {
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Parameters are counted from 1, the columns read below from 0.
    Query& bind(int index, qint64 value) {
        sqlite3_bind_int64(_statement, index, value);
        return *this;
    }
    Query& bind(int index, const QString& text) { return bind(index, text.toStdString()); }
    Query& bind(int index, const std::string& utf8) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once. The overload for QString passes a
        // temporary string that is gone before the statement is stepped.
        sqlite3_bind_text64(_statement, index, utf8.data(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        return *this;
    }
    Query& bindNull(int index) {
        sqlite3_bind_null(_statement, index);
        return *this;
    }
    // The next row; false at the end. A failure throws, so that the request
    // is refused and every change of it undone.
    bool step() {
        const int result = sqlite3_step(_statement);
        if (result == SQLITE_ROW) return true;
        if (result == SQLITE_DONE) return false;
        throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(_statement)));
    }
    void run() { step(); }
    qint64 integer(int column) const { return sqlite3_column_int64(_statement, column); }
    bool isNull(int column) const { return sqlite3_column_type(_statement, column) == SQLITE_NULL; }
    // The view points into SQLite's row and ends with the next step or the reset; whoever keeps
    // the text must copy it, as pull() does. The length is asked after the text, because fetching
    // the text may convert the value.
    std::string_view text(int column) const {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(_statement, column));
        return data ? std::string_view(data, size_t(sqlite3_column_bytes(_statement, column))) : std::string_view();
    }
    QString qtext(int column) const {
        const std::string_view t = text(column);
        return QString::fromUtf8(t.data(), qsizetype(t.size()));
    }
    // A NULL column and text that does not parse both come back as a JSON null, so callers check
    // the type before they look for members.
    Json json(int column) const {
        if (isNull(column)) return Json();
        return JsonFields::parse(text(column)).value_or(Json());
    }

private:
    sqlite3_stmt* _statement;
};

// The primary key allows one row per bill in a stream, so a stream holds the latest state of a
// bill and not its history. Deleted rows stay, because they tell devices to drop their copy. The
// partial indexes cover live rows, the ones looked up by id, user and pack.
const char* const kCreateTables[] = {
    "CREATE TABLE IF NOT EXISTS sync_changes (owner TEXT NOT NULL, book INTEGER NOT NULL, id INTEGER NOT NULL, "
    "version INTEGER NOT NULL, deleted INTEGER NOT NULL, applied INTEGER NOT NULL, user TEXT NOT NULL, "
    "pack INTEGER, bill TEXT, PRIMARY KEY (owner, book, id))",
    "CREATE INDEX IF NOT EXISTS sync_changes_order ON sync_changes (owner, book, version)",
    "CREATE INDEX IF NOT EXISTS sync_changes_live ON sync_changes (id) WHERE deleted = 0",
    "CREATE INDEX IF NOT EXISTS sync_changes_user ON sync_changes (user, pack) WHERE deleted = 0",
    "CREATE TABLE IF NOT EXISTS sync_clocks (owner TEXT NOT NULL, book INTEGER NOT NULL, clock INTEGER NOT NULL, "
    "PRIMARY KEY (owner, book))",
    "CREATE TABLE IF NOT EXISTS sync_joined (user TEXT NOT NULL, book INTEGER NOT NULL, mark INTEGER NOT NULL, "
    "PRIMARY KEY (user, book))",
    "CREATE TABLE IF NOT EXISTS sync_categories (user TEXT NOT NULL, book INTEGER NOT NULL, list TEXT NOT NULL, "
    "PRIMARY KEY (user, book))",
    // An import's bills before they are published, and the imports being
    // published.
    "CREATE TABLE IF NOT EXISTS sync_staged (job INTEGER NOT NULL, place INTEGER NOT NULL, user TEXT NOT NULL, "
    "bill TEXT NOT NULL, PRIMARY KEY (job, place))",
    "CREATE TABLE IF NOT EXISTS sync_publishing (job INTEGER PRIMARY KEY, user TEXT NOT NULL)",
};

const char* const kLiveById =
    "SELECT owner, book, version, applied, user, bill FROM sync_changes WHERE id = ? AND deleted = 0 LIMIT 1";
// Replaces the bill's earlier row in the same stream: bill 7 stored at version 3 and again at
// version 9 leaves one row, at 9. In another stream the old row stays and has to be buried.
const char* const kStoreRow =
    "INSERT OR REPLACE INTO sync_changes (owner, book, id, version, deleted, applied, user, pack, bill) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char* const kClockOf = "SELECT clock FROM sync_clocks WHERE owner = ? AND book = ?";
const char* const kSetClock = "INSERT OR REPLACE INTO sync_clocks (owner, book, clock) VALUES (?, ?, ?)";

}  // namespace

// The order matters: migrate() writes into the tables, and recoverImports() numbers its bills
// after the clocks that the migration has set. A page holds at least one change; with a size of 0,
// pull() would give empty pages and announce more without end.
SyncModule::SyncModule(ServerState& state, std::function<qint64()> clock, int pageSize)
    : _state(state), _clock(std::move(clock)), _pageSize(std::max(1, pageSize)) {
    createTables();
    migrate();
    recoverImports();
}

SyncModule::~SyncModule() {
    // The statements belong to the state's database, which must still be open at this point.
    for (const auto& [sql, statement] : _statements) sqlite3_finalize(statement);
}

sqlite3_stmt* SyncModule::statement(const char* sql) const {
    if (const auto known = _statements.find(sql); known != _statements.end()) return known->second;
    sqlite3_stmt* made = nullptr;
    if (sqlite3_prepare_v3(_state.database(), sql, -1, SQLITE_PREPARE_PERSISTENT, &made, nullptr) != SQLITE_OK) {
        // Finalizing a null pointer does nothing, so this fits whether or not a statement was
        // made.
        sqlite3_finalize(made);
        throw std::runtime_error(sqlite3_errmsg(_state.database()));
    }
    _statements.emplace(sql, made);
    return made;
}

// A failure is printed and the next table tried; a missing table then shows itself when
// statement() cannot prepare against it and throws.
void SyncModule::createTables() {
    for (const char* sql : kCreateTables) {
        char* message = nullptr;
        if (sqlite3_exec(_state.database(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
            std::fprintf(stderr, "zelto-server: %s: %s\n", sql, message ? message : "?");
            sqlite3_free(message);
        }
    }
}

// Moves rows kept in the general state into the tables, in one transaction. After a failure the
// rollback leaves the old rows where they were, so that the next start tries again.
void SyncModule::migrate() {
    std::vector<std::pair<QString, QString>> moved;
    std::map<QString, std::vector<Json>> oldBills;
    std::map<QString, qint64> oldClocks;
    // Read once: an older file holds every bill here.
    const std::map<QString, ServerState::Rows> old = _state.users(syncModuleName());
    // A completed move removes the old rows, so later starts normally end here.
    if (old.empty()) return;
    _state.begin();
    try {
        for (const auto& [owner, rows] : old) {
            for (const auto& [key, value] : rows) {
                // Noted before the key is looked at, so a row that no branch below knows is
                // removed as well.
                moved.emplace_back(owner, key);
                if (key.startsWith(QLatin1String("b/"))) {
                    const StreamKey stream{value["book"].get<qint64>(), owner};
                    storeRow(stream, Change{value["id"].get<qint64>(), value["version"].get<qint64>(),
                                            value["deleted"].get<bool>(), value["bill"], value.value("applied", false),
                                            QString::fromStdString(value.value("user", std::string()))});
                } else if (key.startsWith(QLatin1String("clock/"))) {
                    // The number begins after the prefix: "clock/" has 6 characters, so "clock/12"
                    // gives book 12. The offsets 7 and 11 below fit "joined/" and "categories/" in
                    // the same way.
                    const StreamKey stream{keyNumber(key, 6), owner};
                    setClock(stream, std::max(clockOf(stream), value.get<qint64>()));
                } else if (key.startsWith(QLatin1String("joined/"))) {
                    Query(statement("INSERT OR REPLACE INTO sync_joined (user, book, mark) VALUES (?, ?, ?)"))
                        .bind(1, owner)
                        .bind(2, keyNumber(key, 7))
                        .bind(3, value.get<qint64>())
                        .run();
                } else if (key.startsWith(QLatin1String("categories/"))) {
                    Query(statement("INSERT OR REPLACE INTO sync_categories (user, book, list) VALUES (?, ?, ?)"))
                        .bind(1, owner)
                        .bind(2, keyNumber(key, 11))
                        .bind(3, value.dump())
                        .run();
                } else if (key == QLatin1String("clock")) {
                    // Keys without a book belong to a layout with one counter per user. Such rows
                    // are collected first, since those of several users may have to become one
                    // stream.
                    oldClocks[owner] = value.get<qint64>();
                } else if (key.startsWith(QLatin1String("bill/"))) {
                    oldBills[owner].push_back(value);
                }
            }
        }
        if (!oldBills.empty() || !oldClocks.empty()) migratePerUser(oldBills, oldClocks);
        for (const auto& [owner, key] : moved) _state.remove(syncModuleName(), owner, key);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zelto-server: the bills could not be moved into their tables: %s\n", error.what());
        _state.rollback();
        return;
    }
    _state.commit();
}

void SyncModule::migratePerUser(const std::map<QString, std::vector<Json>>& oldBills,
                                const std::map<QString, qint64>& oldClocks) {
    // Each user's rows name a book; a shared book's rows of several users
    // become one stream. A stream of one user keeps that user's versions,
    // so his stored last-change times stay exact; a stream of several users
    // is numbered anew above every one of their counters, so each member
    // receives the whole book once more and misses nothing.
    struct Old {
        QString user;
        Change change;
    };
    std::map<std::pair<qint64, QString>, std::vector<Old>> byStream;
    for (const auto& [user, rows] : oldBills) {
        for (const Json& value : rows) {
            const qint64 book = value["book"].get<qint64>();
            // A book the book module keeps is its members' stream, whoever
            // is a member now.
            const bool own = book == -1 || BookModule::accessOf(_state, book, user) == BookModule::Access::Own;
            // An empty owner brings the rows of different users for a shared book under one key; a
            // book of the user's own stays apart by his name.
            byStream[{book, own ? user : QString()}].push_back(
                Old{user, Change{value["id"].get<qint64>(), value["version"].get<qint64>(), value["deleted"].get<bool>(),
                                 value["bill"], value.value("applied", false), user}});
        }
    }
    for (auto& [place, olds] : byStream) {
        const StreamKey key{place.first, place.second};
        // Equal versions of different users are ordered by name, so the outcome does not depend on
        // the order of reading.
        std::sort(olds.begin(), olds.end(), [](const Old& a, const Old& b) {
            return a.change.version != b.change.version ? a.change.version < b.change.version : a.user < b.user;
        });
        QStringList users;
        qint64 highest = 0;
        for (const Old& old : olds) {
            if (!users.contains(old.user)) users.append(old.user);
            highest = std::max(highest, old.change.version);
        }
        // A user's counter may stand above his highest row, so both are taken into account.
        for (const QString& user : users) highest = std::max(highest, oldClocks.count(user) ? oldClocks.at(user) : 0);
        const bool renumber = users.size() > 1;
        qint64 next = highest;
        // Of a bill in several users' rows the latest change wins: it is
        // written last.
        for (Old& old : olds) {
            // Two users with counters at 40 and 45 and three rows between them get versions 46, 47
            // and 48, and the clock becomes 48. With a single user nothing is renumbered.
            if (renumber) old.change.version = ++next;
            storeRow(key, old.change);
        }
        setClock(key, std::max(clockOf(key), renumber ? next : highest));
    }
}

// Settles what an interrupted run left of its imports. An import marked in sync_publishing is
// completed, and staged bills without that mark are thrown away. It is one transaction: after a
// failure the staged rows are there again for the next start.
void SyncModule::recoverImports() {
    _state.begin();
    try {
        // The jobs are read in full first, because publishImport() deletes from the table being
        // read. Its 1000 ms do not limit the import here; the loop calls it until it reports the
        // end.
        std::vector<qint64> jobs;
        {
            Query list(statement("SELECT job FROM sync_publishing ORDER BY job"));
            while (list.step()) jobs.push_back(list.integer(0));
        }
        // Publishing had begun: the import happens.
        for (const qint64 job : jobs)
            while (!publishImport(job, 1000)) {
            }
        // Staged before the import was kept: it never happened.
        Query(statement("DELETE FROM sync_staged")).run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zelto-server: an import could not be finished: %s\n", error.what());
        _state.rollback();
        return;
    }
    _state.commit();
}

// Decides where a user's bills for a book lie, and so whether he may use the book. Book -1 exists
// once per user, under his own name. Another book gives the shared stream to a member and a stream
// under the user's name when it is his own. No value means no access, which callers must treat as
// a refusal.
std::optional<SyncModule::StreamKey> SyncModule::streamFor(const QString& uid, qint64 book) const {
    if (book == -1) return StreamKey{-1, uid};
    switch (BookModule::accessOf(_state, book, uid)) {
    case BookModule::Access::Member: return StreamKey{book, QString()};
    case BookModule::Access::Own: return StreamKey{book, uid};
    case BookModule::Access::None: break;
    }
    return std::nullopt;
}

// No stream at all is unequal to each key, so a book the user has left is not visible. Nor is a
// stream under his own name once the book has become a shared one.
bool SyncModule::visibleTo(const QString& uid, const StreamKey& key) const { return streamFor(uid, key.book) == key; }

qint64 SyncModule::clockOf(const StreamKey& key) const {
    Query query(statement(kClockOf));
    query.bind(1, key.owner).bind(2, key.book);
    // A stream without a clock counts as 0. The first change of a book other than -1 thus gets
    // version 1, above the 0 that pull() assumes for a book the client has no time for.
    return query.step() ? query.integer(0) : 0;
}

// Writes the value without comparing it with the stored one. Callers must never pass a lower one:
// numbers would be given twice, and devices would miss changes below the time they hold.
void SyncModule::setClock(const StreamKey& key, qint64 clock) {
    Query(statement(kSetClock)).bind(1, key.owner).bind(2, key.book).bind(3, clock).run();
}

// Stores the row under the version it carries and leaves the clock alone; record() and the
// migrations set the clock themselves.
void SyncModule::storeRow(const StreamKey& key, const Change& change) {
    // A bill without its owner goes out as the bill of the user it is kept
    // for: stamped once, when it is stored.
    std::optional<Json> stamped;
    if (!change.deleted && change.bill.is_object()) {
        const auto owner = change.bill.find("userid");
        if (owner == change.bill.end() || owner->is_null() || (owner->is_string() && owner->get<std::string>().empty())) {
            stamped = change.bill;
            stampOwner(*stamped, change.user);
        }
    }
    const Json& bill = stamped ? *stamped : change.bill;
    Query query(statement(kStoreRow));
    query.bind(1, key.owner)
        .bind(2, key.book)
        .bind(3, change.id)
        .bind(4, change.version)
        .bind(5, change.deleted ? 1 : 0)
        .bind(6, change.applied ? 1 : 0)
        .bind(7, change.user);
    // A deletion keeps neither pack nor bill, so a buried bill no longer counts as part of its
    // pack.
    const auto pack = change.deleted ? std::nullopt : packOf(bill);
    if (pack) query.bind(8, *pack);
    else query.bindNull(8);
    if (change.deleted || bill.is_null()) query.bindNull(9);
    else query.bind(9, bill.dump());
    query.run();
}

// The way for new changes into a stream. The version passed in is overwritten, which is why
// callers give 0.
void SyncModule::record(const StreamKey& key, Change change) {
    // The default book's last-change time is also the time of the last pull
    // in seconds ("-1" of the client's times), so its changes are numbered
    // after the current second.
    const qint64 clock = clockOf(key);
    // With the default book's clock at 100 and the time at 1700000000 the change gets 1700000001,
    // and a second one within the same second 1700000002. A shared book at 41 goes to 42 whatever
    // the time is.
    change.version = key.book == -1 ? std::max(clock, QDateTime::currentSecsSinceEpoch()) + 1 : clock + 1;
    storeRow(key, change);
    setClock(key, change.version);
}

// Searches the streams of all users, so the caller must compare the user or the stream before
// acting on the result. Taking one row relies on a bill being live in one stream at a time, for
// which moves bury the old row first.
std::optional<SyncModule::Live> SyncModule::liveBill(qint64 id) const {
    Query query(statement(kLiveById));
    query.bind(1, id);
    if (!query.step()) return std::nullopt;
    return Live{StreamKey{query.integer(1), query.qtext(0)},
                Change{id, query.integer(2), false, query.json(5), query.integer(3) != 0, query.qtext(4)}};
}

// An unknown bill and another user's bill give the same answer: none.
std::optional<SyncModule::Live> SyncModule::liveOf(const QString& uid, qint64 id) const {
    auto live = liveBill(id);
    if (!live || live->change.user != uid) return std::nullopt;
    return live;
}

// Turns the live row into a deletion with a new number, so that devices which have the bill learn
// of it with their next pull. The balances are not touched; callers that must take back the bill's
// effect do so themselves. For a bill that is not live nothing happens, and the clock does not
// move.
void SyncModule::bury(qint64 id) {
    const auto live = liveBill(id);
    if (!live) return;
    record(live->stream, Change{id, 0, true, nullptr, false, live->change.user});
}

std::map<qint64, Json> SyncModule::categoriesOf(const QString& uid) const {
    std::map<qint64, Json> out;
    Query query(statement("SELECT book, list FROM sync_categories WHERE user = ?"));
    query.bind(1, uid);
    while (query.step()) out[query.integer(0)] = query.json(1);
    return out;
}

QStringList SyncModule::paths() const {
    return {QStringLiteral("bill/syncall"), QStringLiteral("syncv2/pull"), QStringLiteral("tag/list"),
            QStringLiteral("testsync/seed")};
}

QStringList SyncModule::fieldsOf(const QString& path) const {
    if (path == QLatin1String("syncv2/pull"))
        return {QStringLiteral("uid"), QStringLiteral("bookid"), QStringLiteral("lasttimes"), QStringLiteral("pageoffset"),
                QStringLiteral("pagesign")};
    if (path == QLatin1String("tag/list")) return {QStringLiteral("uid"), QStringLiteral("status"), QStringLiteral("lasttime")};
    // bill/syncall and testsync/seed both carry their content as JSON text in "v".
    return {QStringLiteral("uid"), QStringLiteral("v")};
}

void SyncModule::reset() {
    // The state's reset has emptied the tables; a statement made before
    // stays valid.
}

// The bill is stored as applied, but the balances are not changed here, unlike in changeBill().
// Its effect must therefore be brought about by the caller, since a later removeBill() takes it
// back.
void SyncModule::bookBill(const QString& uid, nlohmann::ordered_json bill) {
    const auto id = bill.contains("id") ? readId(bill["id"]) : std::nullopt;
    if (!id) return;
    const auto live = liveBill(*id);
    if (live && live->change.user != uid) return;
    if (!bill.contains("bookid")) {
        // A bill booked for a category lands in the category's book.
        bill["bookid"] = -1;
        const auto cateId = bill.contains("cateid") ? readId(bill["cateid"]) : std::nullopt;
        for (const auto& [bookId, list] : categoriesOf(uid)) {
            for (const Json& category : list) {
                // `cateId` is tested first because two unreadable ids would compare as equal. The
                // search does not stop at a hit, so with the category in several books the one
                // with the highest id is taken; without a hit the bill stays in book -1.
                if (cateId && category.is_object() && category.contains("id") && readId(category["id"]) == cateId)
                    bill["bookid"] = bookId;
            }
        }
    }
    const auto key = streamFor(uid, readId(bill["bookid"]).value_or(-1));
    if (!key) return;  // a book the user has left: nothing to book into
    // Within the same stream the new row replaces the old one. In another stream the old one has
    // to become a deletion, or the bill would be live twice.
    if (live && !(live->stream == *key)) bury(*id);
    bill["status"] = 1;
    record(*key, Change{*id, 0, false, std::move(bill), true, uid});
}

// Leaves the balances as they are, even for an applied bill; removeBill() is the one that takes
// its effect back.
void SyncModule::dropBill(const QString& uid, qint64 id) {
    if (liveOf(uid, id)) bury(id);
}

std::optional<Json> SyncModule::findBill(const QString& uid, qint64 id) const {
    auto live = liveOf(uid, id);
    if (!live) return std::nullopt;
    return std::move(live->change.bill);
}

std::vector<Json> SyncModule::billsOf(const QString& uid) const {
    std::vector<Json> out;
    Query query(statement("SELECT bill FROM sync_changes WHERE user = ? AND deleted = 0"));
    query.bind(1, uid);
    while (query.step()) out.push_back(query.json(0));
    return out;
}

QStringList SyncModule::billUsers() const {
    QStringList users;
    // Deleted rows count too, so a user whose bills are all gone is still listed.
    Query query(statement("SELECT DISTINCT user FROM sync_changes"));
    while (query.step()) users.append(query.qtext(0));
    return users;
}

// Stores a bill and brings the balances in line with it. An unknown id is stored as a new bill;
// one that belongs to another user is left alone without a message.
void SyncModule::changeBill(const QString& uid, Json bill) {
    const auto id = bill.contains("id") ? readId(bill["id"]) : std::nullopt;
    if (!id) return;
    const auto found = liveBill(*id);
    if (found && found->change.user != uid) return;
    // The server's own edit of a bill that stays in its book (a category or
    // an asset of it removed) needs no right of the user in the book.
    const qint64 book = bill.contains("bookid") ? readId(bill["bookid"]).value_or(-1) : -1;
    const std::optional<StreamKey> key =
        found && found->stream.book == book ? std::optional<StreamKey>(found->stream) : streamFor(uid, book);
    if (!key) return;
    AssetLedger ledger(_state, uid);
    if (found) {
        // The old version's effect is taken back before the new one is applied, or the bill would
        // count twice. An imported bill never had an effect, so there is nothing to take back.
        if (found->change.applied) ledger.apply(ledger.movesOf(found->change.bill), -1);
        if (!(found->stream == *key)) bury(*id);
    }
    bill["status"] = 1;
    // Must come before record(), which moves the bill's content away.
    ledger.apply(ledger.movesOf(bill), 1);
    record(*key, Change{*id, 0, false, std::move(bill), true, uid});
    ledger.save();
}

// False means that nothing was changed: the bill is unknown, already deleted or another user's.
bool SyncModule::removeBill(const QString& uid, qint64 id) {
    const auto live = liveOf(uid, id);
    if (!live) return false;
    AssetLedger ledger(_state, uid);
    if (live->change.applied) ledger.apply(ledger.movesOf(live->change.bill), -1);
    bury(id);
    ledger.save();
    return true;
}

// Stores a bill as not applied: the balances stay as they are now and also when the bill is
// removed later. An id that is already live, with whichever user, is skipped, so importing the
// same bill again does not overwrite edits made since.
void SyncModule::importBill(const QString& uid, Json bill) {
    const auto id = bill.contains("id") ? readId(bill["id"]) : std::nullopt;
    if (!id || liveBill(*id)) return;
    const auto key = streamFor(uid, bill.contains("bookid") ? readId(bill["bookid"]).value_or(-1) : -1);
    if (!key) return;
    bill["status"] = 1;
    record(*key, Change{*id, 0, false, std::move(bill), false, uid});
}

qint64 SyncModule::newImportJob() { return _state.nextNumber(QStringLiteral("sync-import-job")); }

// Staged bills lie outside sync_changes, so pulls do not see them. The place gives the order of
// publishing, and staging the same place again replaces the bill there.
void SyncModule::stageImportBill(qint64 job, qint64 place, const QString& uid, const Json& bill) {
    Query(statement("INSERT OR REPLACE INTO sync_staged (job, place, user, bill) VALUES (?, ?, ?, ?)"))
        .bind(1, job)
        .bind(2, place)
        .bind(3, uid)
        .bind(4, bill.dump())
        .run();
}

// The turning point of an import: with this mark a restart completes it, without it a restart
// discards the staged bills.
void SyncModule::startPublishing(qint64 job, const QString& uid) {
    Query(statement("INSERT OR REPLACE INTO sync_publishing (job, user) VALUES (?, ?)")).bind(1, job).bind(2, uid).run();
}

// Publishes staged bills until the budget is spent. False means call again, true that nothing is
// left and the mark is removed. Even a budget of 0 handles one chunk, so repeated calls get to the
// end. Twenty bills go as 8, 8 and 4, and the empty read after them ends the job.
bool SyncModule::publishImport(qint64 job, qint64 budgetMs) {
    // A chunk small enough that a slow machine ends it well within the
    // budget; chunks follow while the budget lasts.
    constexpr int kChunk = 8;
    QElapsedTimer spent;
    spent.start();
    do {
        std::vector<std::pair<QString, Json>> bills;
        qint64 last = 0;
        {
            Query staged(statement("SELECT place, user, bill FROM sync_staged WHERE job = ? ORDER BY place LIMIT ?"));
            staged.bind(1, job).bind(2, kChunk);
            while (staged.step()) {
                last = staged.integer(0);
                bills.emplace_back(staged.qtext(1), staged.json(2));
            }
        }
        if (bills.empty()) {
            Query(statement("DELETE FROM sync_publishing WHERE job = ?")).bind(1, job).run();
            return true;
        }
        for (auto& [uid, bill] : bills) importBill(uid, std::move(bill));
        // Deletes by place and not by success: bills that importBill() skipped go too, or they
        // would be read again in each round.
        Query(statement("DELETE FROM sync_staged WHERE job = ? AND place <= ?")).bind(1, job).bind(2, last).run();
    } while (spent.elapsed() < budgetMs);
    return false;
}

// Removes what is still waiting. Bills that publishImport() has already stored stay; dropPack()
// can remove those that carry a pack id.
void SyncModule::discardImport(qint64 job) {
    Query(statement("DELETE FROM sync_staged WHERE job = ?")).bind(1, job).run();
    Query(statement("DELETE FROM sync_publishing WHERE job = ?")).bind(1, job).run();
}

// Buries the user's live bills of one pack and returns their number. Ids of 0 and below are
// refused before anything is read.
int SyncModule::dropPack(const QString& uid, qint64 packId) {
    if (packId <= 0) return 0;
    std::vector<std::pair<qint64, Json>> applied;
    std::vector<qint64> ids;
    {
        Query query(statement(
            "SELECT id, applied, bill FROM sync_changes WHERE user = ? AND pack = ? AND deleted = 0 ORDER BY id"));
        query.bind(1, uid).bind(2, packId);
        while (query.step()) {
            ids.push_back(query.integer(0));
            // Only an applied bill has an effect to take back, so the others are not even parsed.
            if (query.integer(1) != 0) applied.emplace_back(query.integer(0), query.json(2));
        }
    }
    AssetLedger ledger(_state, uid);
    for (const auto& [id, bill] : applied) ledger.apply(ledger.movesOf(bill), -1);
    for (const qint64 id : ids) bury(id);
    ledger.save();
    return int(ids.size());
}

// Moves the live bills of a whole stream, in a shared book those of other members too. User and
// applied flag travel with each bill and the balances stay unchanged. Returns 0 when the books are
// the same or the user lacks access to one of them.
int SyncModule::moveBookBills(const QString& uid, qint64 source, qint64 target,
                              const std::function<void(Json& bill)>& edit) {
    if (source == target) return 0;
    const auto from = streamFor(uid, source);
    const auto into = streamFor(uid, target);
    if (!from || !into) return 0;
    // A deletion stays where it was; only live bills move.
    std::vector<Change> live;
    {
        Query query(statement(
            "SELECT id, version, applied, user, bill FROM sync_changes WHERE owner = ? AND book = ? AND deleted = 0 "
            "ORDER BY id"));
        query.bind(1, from->owner).bind(2, from->book);
        while (query.step())
            live.push_back(Change{query.integer(0), query.integer(1), false, query.json(4), query.integer(2) != 0,
                                  query.qtext(3)});
    }
    for (Change& change : live) {
        // Has to come before record(): bury() looks for the bill by its id, and with a second live
        // row already in the target it could bury the wrong one.
        bury(change.id);
        change.bill["bookid"] = target;
        // Runs after the new book id is set, so the callback sees the bill as it will be stored
        // unless it changes it further.
        if (edit) edit(change.bill);
        record(*into, std::move(change));
    }
    return int(live.size());
}

// Buries the live bills of the stream, whoever made them, without changing the balances; with a
// range, just those whose time lies in it.
int SyncModule::removeBookBills(const QString& uid, qint64 book, std::optional<std::pair<qint64, qint64>> range) {
    const auto key = streamFor(uid, book);
    if (!key) return 0;
    std::vector<qint64> ids;
    {
        Query query(statement(
            "SELECT id, bill FROM sync_changes WHERE owner = ? AND book = ? AND deleted = 0 ORDER BY id"));
        query.bind(1, key->owner).bind(2, key->book);
        while (query.step()) {
            if (range) {
                const Json bill = query.json(1);
                const qint64 time = bill.is_object() ? readId(bill.value("time", Json())).value_or(0) : 0;
                // Both ends belong to the range: with 100 to 200, a bill at 200 is removed and one
                // at 201 stays. A bill without a readable time counts as 0.
                if (time < range->first || time > range->second) continue;
            }
            ids.push_back(query.integer(0));
        }
    }
    for (const qint64 id : ids) bury(id);
    return int(ids.size());
}

// Deletes the shared stream outright, with its clock and the members' marks. No deletions remain
// for devices to fetch, unlike after removeBookBills().
void SyncModule::forgetBook(qint64 book) {
    Query(statement("DELETE FROM sync_changes WHERE owner = '' AND book = ?")).bind(1, book).run();
    Query(statement("DELETE FROM sync_clocks WHERE owner = '' AND book = ?")).bind(1, book).run();
    Query(statement("DELETE FROM sync_joined WHERE book = ?")).bind(1, book).run();
}

// Takes a number of the stream for the joining itself. With the clock at 57 the mark and the clock
// become 58, and the next change gets 59. A time of at most 57 left from an earlier membership is
// below the mark, so pull() ignores it and gives the whole book.
void SyncModule::memberJoined(const QString& uid, qint64 book) {
    const StreamKey key{book, QString()};
    const qint64 at = clockOf(key) + 1;
    setClock(key, at);
    Query(statement("INSERT OR REPLACE INTO sync_joined (user, book, mark) VALUES (?, ?, ?)"))
        .bind(1, uid)
        .bind(2, book)
        .bind(3, at)
        .run();
}

ServerReply SyncModule::handle(const ServerRequest& request) {
    const auto uid = request.field(QStringLiteral("uid"));
    if (!uid || uid->isEmpty()) return badRequest(QStringLiteral("uid missing"));
    if (request.path == QLatin1String("bill/syncall")) return push(*uid, request);
    if (request.path == QLatin1String("syncv2/pull")) {
        // Runs before anything is read, so that what the callback stores for the user is part of
        // this same answer.
        if (_beforePull) _beforePull(*uid);
        return pull(*uid, request);
    }
    if (request.path == QLatin1String("testsync/seed")) return seed(*uid, request);
    // tag/list: the complete list unless the client has seen the last change.
    nlohmann::ordered_json data;
    const qint64 lastTime = request.field(QStringLiteral("lasttime")).value_or(QString()).toLongLong();
    const std::optional<qint64> changed = TagModule::lastChange(_state, *uid);
    // With the last change at 5000, a client time of 5000 still gets the full list, since the
    // change may have come later in that same millisecond; 5001 gets an empty one. Without a known
    // change the full list goes out.
    const bool complete = lastTime <= 0 || !changed || lastTime <= *changed;
    data["list"] = complete ? _state.value(QStringLiteral("tag"), *uid, QStringLiteral("groups"), Json::array())
                            : Json::array();
    return ServerReply::envelope(200, QString(), data);
}

// Takes a device's new, changed and deleted bills. Malformed input refuses the whole request
// before anything is stored. After that each bill is judged alone, and one that may not be written
// does not stop the others.
ServerReply SyncModule::push(const QString& uid, const ServerRequest& request) {
    const auto v = parseJson(request.field(QStringLiteral("v")));
    if (!v || !v->is_object() || !v->contains("bills") || !(*v)["bills"].is_object())
        return badRequest(QStringLiteral("v: {\"bills\": {...}} expected"));
    const Json& bills = (*v)["bills"];

    // Everything is checked before anything is stored.
    std::vector<std::pair<qint64, Json>> changes;
    if (bills.contains("changelist")) {
        const Json& text = bills["changelist"];
        if (!text.is_string()) return badRequest(QStringLiteral("changelist must be JSON text"));
        // Text that does not parse becomes null here and is refused by the next check.
        const Json list = JsonFields::parse(text.get<std::string>()).value_or(Json());
        if (!list.is_array()) return badRequest(QStringLiteral("changelist must hold a list"));
        for (const Json& bill : list) {
            if (!bill.is_object()) return badRequest(QStringLiteral("changelist: a bill must be an object"));
            const auto id = bill.contains("id") ? readId(bill["id"]) : std::nullopt;
            if (!id) return badRequest(QStringLiteral("changelist: a bill without an id"));
            changes.emplace_back(*id, bill);
        }
    }
    std::vector<qint64> deletes;
    if (bills.contains("dellist")) {
        const Json& list = bills["dellist"];
        if (!list.is_array()) return badRequest(QStringLiteral("dellist must be a list"));
        for (const Json& item : list) {
            // Stricter than readId(): an id given as text is refused here, while the change list
            // accepts it.
            if (!item.is_number_integer()) return badRequest(QStringLiteral("dellist: ids must be integers"));
            deletes.push_back(item.get<qint64>());
        }
    }

    AssetLedger ledger(_state, uid);
    Json newIds = Json::array(), updateIds = Json::array(), confIds = Json::array(), delIds = Json::array();
    int refused = 0;
    for (auto& [id, bill] : changes) {
        // Looked up afresh in each round, so an id that appears twice in the list is new the first
        // time and an update the second.
        const auto found = liveBill(id);
        if (found && found->change.user != uid) {
            // The id is taken by another user's bill. That bill stays as it is, and the device
            // learns of the clash from conf_ids.
            confIds.push_back(id);
            continue;
        }
        // Both the book the bill goes into and the one it leaves must be
        // the user's to write.
        const auto key = streamFor(uid, bill.contains("bookid") ? readId(bill["bookid"]).value_or(-1) : -1);
        if (!key || (found && !visibleTo(uid, found->stream))) {
            // A refused change is in none of the id lists; the client sees it through has_failed
            // and the number in the message.
            ++refused;
            continue;
        }
        (found ? updateIds : newIds).push_back(id);
        if (found) {
            // Mirrors changeBill(): the stored version's effect goes before the new one's is
            // added, so sending the same bill twice leaves the balances right.
            if (found->change.applied) ledger.apply(ledger.movesOf(found->change.bill), -1);
            if (!(found->stream == *key)) bury(id);
        }
        bill["status"] = 1;
        stampOwner(bill, uid);
        ledger.apply(ledger.movesOf(bill), 1);
        record(*key, Change{id, 0, false, std::move(bill), true, uid});
    }
    // Deletions follow the changes, so a bill of the user's that is in both lists ends up deleted.
    for (qint64 id : deletes) {
        // An unknown id, another user's bill, or one in a book the user has
        // left: nothing is removed, and the device forgets its copy.
        delIds.push_back(id);
        const auto live = liveOf(uid, id);
        if (!live) continue;
        if (!visibleTo(uid, live->stream)) {
            ++refused;
            continue;
        }
        if (live->change.applied) ledger.apply(ledger.movesOf(live->change.bill), -1);
        bury(id);
    }
    ledger.save();

    Json set;
    set["new_ids"] = newIds;
    set["update_ids"] = updateIds;
    set["conf_ids"] = confIds;
    set["del_ids"] = delIds;
    set["has_failed"] = refused > 0;
    Json data;
    data["sync_result"]["bill"] = set;
    const QString message =
        refused > 0 ? QStringLiteral("%1 bill(s) were not synced: you are not a member of their book").arg(refused)
                    : QString();
    return ServerReply::envelope(200, message, data);
}

// Gives one page of changes from at most one book. The request names the book and offset to go on
// from, and the answer names the next ones until hasmore is 0. What the client already has is told
// by its `lasttimes`; the progress of a running pull is kept in the request's own fields, not on
// the server.
ServerReply SyncModule::pull(const QString& uid, const ServerRequest& request) {
    const auto bookId = readFormInt(request, "bookid");
    const auto offset = readFormInt(request, "pageoffset");
    const auto lastTimes = parseJson(request.field(QStringLiteral("lasttimes")));
    if (!bookId || !offset || *offset < 0) return badRequest(QStringLiteral("bookid and pageoffset expected"));
    if (!lastTimes || !lastTimes->is_object()) return badRequest(QStringLiteral("lasttimes must be a JSON object"));
    const auto sign = request.field(QStringLiteral("pagesign"));
    // The request that opens a pull carries no sign, because there is no earlier page that could
    // have given one.
    const bool firstRequest = *bookId == -1 && *offset == 0;
    // The default book's time at the end of the pull is taken at its start:
    // every change stored after it is numbered above it (see record()).
    qint64 defaultTime = 0;
    if (firstRequest) {
        defaultTime = std::max(QDateTime::currentSecsSinceEpoch(), clockOf(StreamKey{-1, uid}));
    } else {
        // The sign is built with time 0 and its last digit cut off: "b5o120t0" becomes "b5o120t".
        // What follows that prefix in the client's sign must be a number, the default book's time.
        const QString prefix = pageSign(*bookId, *offset, 0).chopped(1);
        bool ok = sign && sign->startsWith(prefix);
        if (ok) defaultTime = sign->mid(prefix.size()).toLongLong(&ok);
        if (!ok) return badRequest(QStringLiteral("pagesign does not match the page"));
    }

    // The books the user reads: his own streams and the shared books he is
    // a member of, by book id.
    std::set<qint64> categories;
    {
        Query query(statement("SELECT book FROM sync_categories WHERE user = ?"));
        query.bind(1, uid);
        while (query.step()) categories.insert(query.integer(0));
    }
    // Ordered by id, and nextBook() relies on that: it goes upward from the requested book, with
    // the default book -1 ahead of the positive ids.
    std::map<qint64, StreamKey> books;
    {
        std::vector<StreamKey> streams;
        // Lists the streams that have a clock, shared ones of strangers included; visibleTo() then
        // sorts those out. A book with seeded categories but no changes has no clock yet and is
        // added after this.
        Query query(statement("SELECT owner, book FROM sync_clocks WHERE owner = '' OR owner = ?"));
        query.bind(1, uid);
        while (query.step()) streams.push_back(StreamKey{query.integer(1), query.qtext(0)});
        for (const StreamKey& key : streams)
            if (visibleTo(uid, key)) books.emplace(key.book, key);
    }
    for (const qint64 book : categories)
        if (const auto key = streamFor(uid, book)) books.emplace(book, *key);

    std::map<qint64, qint64> joined;
    {
        Query query(statement("SELECT book, mark FROM sync_joined WHERE user = ?"));
        query.bind(1, uid);
        while (query.step()) joined[query.integer(0)] = query.integer(1);
    }
    auto joinMark = [&](qint64 book) -> qint64 {
        const auto at = joined.find(book);
        return at == joined.end() ? 0 : at->second;
    };
    auto timeOf = [&](const std::string& key) -> qint64 {
        const auto found = lastTimes->find(key);
        // A missing or unreadable time counts as 0, which makes the client get the whole book.
        return found == lastTimes->end() ? 0 : readId(*found).value_or(0);
    };
    auto since = [&](qint64 book) -> qint64 {
        // Take book 5 with join mark 58. A time of 40 is from before the joining and becomes 0; a
        // time of 60 stays. An entry "5@58" of 75 raises the result to 75, while one under "5@12"
        // is not looked at.
        qint64 time = timeOf(std::to_string(book));
        // Times from before the user joined the book say nothing of it.
        const qint64 mark = joinMark(book);
        if (mark > 0 && time < mark) time = 0;
        // Where a pull cut short stopped inside the book: its mark names
        // the membership it was made in, so one of an earlier membership
        // is no place to go on from.
        return std::max(time, timeOf(progressKey(book, mark)));
    };
    auto hasPending = [&](qint64 book) {
        // A book with seeded categories always counts as pending, so its list is sent even when no
        // bill has changed.
        if (categories.count(book)) return true;
        const StreamKey& key = books.at(book);
        Query query(statement("SELECT 1 FROM sync_changes WHERE owner = ? AND book = ? AND version > ? LIMIT 1"));
        query.bind(1, key.owner).bind(2, key.book).bind(3, since(book));
        return query.step();
    };
    auto nextBook = [&](qint64 from, bool inclusive) -> std::optional<qint64> {
        // A requested book that the user can no longer read does not end the pull: with books -1,
        // 3 and 8, asking for 5 goes on with 8.
        for (auto it = books.lower_bound(from); it != books.end(); ++it) {
            if (!inclusive && it->first == from) continue;
            if (hasPending(it->first)) return it->first;
        }
        return std::nullopt;
    };

    Json data;
    // Must stay the first member: ordered_json writes members in the order they were added, and
    // the splice at the end searches for "changes" right behind the opening of "data".
    data["changes"] = Json::array();
    data["deletes"] = Json::array();
    Json times = Json::object();
    // The changes' JSON texts, put into the answer as they are.
    std::vector<std::string> changes;
    const auto current = nextBook(*bookId, true);
    qint64 count = 0;
    std::optional<qint64> next;
    qint64 nextOffset = 0;
    if (current) {
        // A page goes on after the last change its predecessor gave.
        const qint64 from = since(*current);
        // The offset is a version within the requested book. If the walk has moved on to another
        // book, it means nothing there, and reading starts at that book's own time.
        const qint64 cursor = *current == *bookId ? std::max(from, *offset) : from;
        const StreamKey& key = books.at(*current);
        // One change more than a page shows whether the book goes on.
        struct Row {
            qint64 id = 0;
            qint64 version = 0;
            bool deleted = false;
            std::string bill;  // its JSON text, as stored
        };
        std::vector<Row> page;
        {
            Query query(statement("SELECT id, version, deleted, bill FROM sync_changes "
                                  "WHERE owner = ? AND book = ? AND version > ? ORDER BY version LIMIT ?"));
            // With a page size of 100 up to 101 rows are read. The 101st only proves that the book
            // goes on; it is dropped and comes first on the next page.
            query.bind(1, key.owner).bind(2, key.book).bind(3, cursor).bind(4, qint64(_pageSize) + 1);
            while (query.step())
                page.push_back(Row{query.integer(0), query.integer(1), query.integer(2) != 0, std::string(query.text(3))});
        }
        const bool more = page.size() > size_t(_pageSize);
        if (more) page.pop_back();
        qint64 last = cursor;
        ShownNames names;
        for (Row& row : page) {
            // Set before the deletion is judged, so that a change left out of the answer is still
            // passed over for good and not read again by the next page.
            last = row.version;
            if (row.deleted) {
                // A bill that moved into another book the user reads comes
                // from there.
                const auto live = liveBill(row.id);
                // Sending this deletion could make the device drop the bill after it got it from
                // the other book, as the two arrive on different pages.
                if (live && visibleTo(uid, live->stream)) continue;
                data["deletes"].push_back(row.id);
            } else if (*current > 0) {
                // A shared book's bills name the member who made them.
                Json bill = JsonFields::parse(row.bill).value_or(Json());
                if (bill.is_object()) stampOwnerName(bill, _state, names);
                changes.push_back(bill.dump());
            } else {
                // The stored text is the bill as it goes out: it is written
                // once more only where it changes.
                changes.push_back(row.bill.empty() ? std::string("null") : std::move(row.bill));
            }
            ++count;
        }
        // The book's categories come with its first page: those seeded for
        // the user, else the book's tree, so that a member who joins sees
        // the bills under their categories.
        if (cursor == from) {
            if (categories.count(*current)) {
                Query query(statement("SELECT list FROM sync_categories WHERE user = ? AND book = ?"));
                query.bind(1, uid).bind(2, *current);
                data["categories"] = query.step() ? query.json(0) : Json::array();
            } else if (const Json* tree = CategoryModule::storedTree(_state, uid, *current);
                       tree && tree->is_array() && !tree->empty() && count > 0) {
                data["categories"] = *tree;
            }
        }
        if (more) {
            // The book is not finished: the next request names it again, with the last version of
            // this page as its offset.
            next = *current;
            nextOffset = last;
            // What this page delivered of the book, kept by the client with
            // the page: a pull that ends here goes on from this place.
            if (last > from) times[progressKey(*current, joinMark(*current))] = last;
        } else {
            // The clock is taken and not the last row's version, because memberJoined() raises the
            // clock without storing a row. With a mark of 58 and the last row at 57, a time of 57
            // would count as older than the membership, and each pull would bring the whole book
            // again.
            const qint64 reached = std::max(from, clockOf(key));
            times[std::to_string(*current)] = reached;
            // The default book's time at the end of the pull covers what
            // the pull brought of it, changes stored since its start too, so
            // that none of them comes again.
            if (*current == -1) defaultTime = std::max(defaultTime, reached);
            // The book just finished is passed over, or one with seeded categories would be chosen
            // again without end.
            next = nextBook(*current, false);
        }
    }
    const bool hasMore = next.has_value();
    // Given at the end even if the default book had nothing new or was finished pages ago; the
    // time has come along in the page signs.
    if (!hasMore) times["-1"] = defaultTime;
    // Without a next page the book and offset are -1 and 0, the values that open a new pull.
    data["bookid"] = hasMore ? *next : qint64(-1);
    data["pageoffset"] = hasMore ? nextOffset : 0;
    data["hasmore"] = hasMore ? 1 : 0;
    if (hasMore) data["pagesign"] = pageSign(*next, nextOffset, defaultTime).toStdString();
    data["count"] = count;
    data["lasttimes"] = times;
    ServerReply reply = ServerReply::envelope(200, QString(), data);
    // The stored texts are put into the finished answer so that they need not be parsed and
    // written again. Without changes the empty list is already right.
    if (!changes.empty()) {
        static const QByteArray empty = QByteArrayLiteral("\"data\":{\"changes\":[]");
        const qsizetype at = reply.body.indexOf(empty);
        // Fails loudly if the envelope is ever written in another form; otherwise the client would
        // get new times without the changes that belong to them.
        if (at < 0) throw std::logic_error("the pull's answer has no place for its changes");
        size_t size = 0;
        // One byte more for each text leaves room for the commas, so the list is allocated once.
        for (const std::string& text : changes) size += text.size() + 1;
        QByteArray list;
        list.reserve(qsizetype(size));
        for (const std::string& text : changes) {
            if (!list.isEmpty()) list.append(',');
            list.append(text.data(), qsizetype(text.size()));
        }
        // The searched text ends in "]", and its length less one leads to that bracket, so the
        // list lands between the two brackets.
        reply.body.insert(at + empty.size() - 1, list);
    }
    return reply;
}

// Puts categories and tag groups in place for a user; both are optional. The categories are
// grouped by book, and each group replaces that book's stored list, while books not named keep
// theirs.
ServerReply SyncModule::seed(const QString& uid, const ServerRequest& request) {
    const auto v = parseJson(request.field(QStringLiteral("v")));
    if (!v || !v->is_object()) return badRequest(QStringLiteral("v must be a JSON object"));
    if (v->contains("categories")) {
        const Json& list = (*v)["categories"];
        if (!list.is_array()) return badRequest(QStringLiteral("categories must be a list"));
        std::map<qint64, Json> byBook;
        for (const Json& category : list) {
            if (!category.is_object()) return badRequest(QStringLiteral("a category must be an object"));
            // A category without a readable book id belongs to the default book.
            const qint64 book = category.contains("bookid") ? readId(category["bookid"]).value_or(-1) : -1;
            auto& slot = byBook[book];
            // A book seen for the first time has a null entry in the map, which becomes a list
            // before the category is added.
            if (slot.is_null()) slot = Json::array();
            slot.push_back(category);
        }
        for (auto& [book, categories] : byBook) {
            Query(statement("INSERT OR REPLACE INTO sync_categories (user, book, list) VALUES (?, ?, ?)"))
                .bind(1, uid)
                .bind(2, book)
                .bind(3, categories.dump())
                .run();
        }
    }
    if (v->contains("taggroups")) {
        if (!(*v)["taggroups"].is_array()) return badRequest(QStringLiteral("taggroups must be a list"));
        _state.put(QStringLiteral("tag"), uid, QStringLiteral("groups"), (*v)["taggroups"]);
        // Without this mark a client with a recent `lasttime` would get an empty list from
        // tag/list and keep its old groups. The given clock is used if there is one, else the
        // system time in milliseconds.
        TagModule::markChanged(_state, uid, _clock ? _clock() : QDateTime::currentMSecsSinceEpoch());
    }
    return ServerReply::envelope(200, QString());
}
