#include "sync_module.h"

#include "asset_ledger.h"
#include "book_module.h"
#include "category_module.h"
#include "json_fields.h"
#include "tag_module.h"

#include <QDateTime>
#include <algorithm>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

std::optional<Json> parseJson(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    return JsonFields::parse(text->toStdString());
}

// An id given as a JSON integer or as decimal text.
std::optional<qint64> readId(const Json& value) {
    if (value.is_number_integer()) return value.get<qint64>();
    if (value.is_string()) {
        bool ok = false;
        const qint64 id = QString::fromStdString(value.get<std::string>()).toLongLong(&ok);
        if (ok) return id;
    }
    return std::nullopt;
}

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
    const auto owner = bill.find("userid");
    if (owner == bill.end() || owner->is_null() || (owner->is_string() && owner->get<std::string>().empty()))
        bill["userid"] = uid.toStdString();
}

void stampOwnerName(Json& bill, const ServerState& state) {
    const auto name = bill.find("username");
    if (name != bill.end() && name->is_string() && !name->get<std::string>().empty()) return;
    const auto owner = bill.find("userid");
    if (owner == bill.end() || !owner->is_string()) return;
    const Json profile =
        state.value(QStringLiteral("account"), QString::fromStdString(owner->get<std::string>()), QStringLiteral("profile"));
    if (!profile.is_object()) return;
    const auto shown = profile.find("name");
    if (shown != profile.end() && shown->is_string() && !shown->get<std::string>().empty()) bill["username"] = *shown;
}

ServerReply badRequest(const QString& why) { return ServerReply::envelope(400, why); }

// The "lasttimes" entry of the place inside a book a pull stopped at.
std::string progressKey(qint64 book, qint64 joinMark) { return std::to_string(book) + '@' + std::to_string(joinMark); }

// A page's sign names the page and the time the pull gives the default book
// at its end.
QString pageSign(qint64 book, qint64 offset, qint64 defaultTime) {
    return QStringLiteral("b%1o%2t%3").arg(book).arg(offset).arg(defaultTime);
}

}  // namespace

SyncModule::SyncModule(ServerState& state, std::function<qint64()> clock, int pageSize)
    : _state(state), _clock(std::move(clock)), _pageSize(std::max(1, pageSize)) {
    load();
}

namespace {

const QString& syncModuleName() {
    static const QString name = QStringLiteral("sync");
    return name;
}

QString streamRowKey(qint64 book, qint64 id) { return QStringLiteral("b/%1/%2").arg(book).arg(id); }
QString streamClockKey(qint64 book) { return QStringLiteral("clock/%1").arg(book); }

}  // namespace

void SyncModule::load() {
    std::map<QString, std::vector<Json>> oldBills;
    std::map<QString, qint64> oldClocks;
    for (const auto& [owner, rows] : _state.users(syncModuleName())) {
        for (const auto& [key, value] : rows) {
            if (key.startsWith(QLatin1String("b/"))) {
                const StreamKey stream{value["book"].get<qint64>(), owner};
                Change change{value["id"].get<qint64>(), value["version"].get<qint64>(), value["deleted"].get<bool>(),
                              value["bill"], value.value("applied", false),
                              QString::fromStdString(value.value("user", std::string()))};
                Stream& s = _streams[stream];
                s.order[change.version] = change.id;
                if (!change.deleted) _live.insert(change.id, Live{change.user, stream});
                s.items[change.id] = std::move(change);
            } else if (key.startsWith(QLatin1String("clock/"))) {
                _streams[StreamKey{key.mid(6).toLongLong(), owner}].clock = value.get<qint64>();
            } else if (key.startsWith(QLatin1String("joined/"))) {
                _joined[owner][key.mid(7).toLongLong()] = value.get<qint64>();
            } else if (key.startsWith(QLatin1String("categories/"))) {
                _categories[owner][key.mid(11).toLongLong()] = value;
            } else if (key == QLatin1String("clock")) {
                oldClocks[owner] = value.get<qint64>();
            } else if (key.startsWith(QLatin1String("bill/"))) {
                oldBills[owner].push_back(value);
            }
        }
    }
    if (!oldBills.empty() || !oldClocks.empty()) migrate(oldBills, oldClocks);
}

void SyncModule::migrate(const std::map<QString, std::vector<Json>>& oldBills, const std::map<QString, qint64>& oldClocks) {
    // Each user's rows name a book; a shared book's rows of several users
    // become one stream. A stream of one user keeps that user's versions,
    // so his stored last-change times stay exact; a stream of several users
    // is numbered anew above every one of their counters, so each member
    // receives the whole book once more and misses nothing.
    struct Old {
        QString user;
        Change change;
    };
    std::map<StreamKey, std::vector<Old>> byStream;
    for (const auto& [user, rows] : oldBills) {
        for (const Json& value : rows) {
            const qint64 book = value["book"].get<qint64>();
            // A book the book module keeps is its members' stream, whoever
            // is a member now.
            const bool own = book == -1 || BookModule::accessOf(_state, book, user) == BookModule::Access::Own;
            const StreamKey key = own ? StreamKey{book, user} : StreamKey{book, QString()};
            byStream[key].push_back(Old{user, Change{value["id"].get<qint64>(), value["version"].get<qint64>(),
                                                     value["deleted"].get<bool>(), value["bill"],
                                                     value.value("applied", false), user}});
        }
    }
    _state.begin();
    for (auto& [key, olds] : byStream) {
        std::sort(olds.begin(), olds.end(), [](const Old& a, const Old& b) {
            return a.change.version != b.change.version ? a.change.version < b.change.version : a.user < b.user;
        });
        QStringList users;
        qint64 highest = 0;
        for (const Old& old : olds) {
            if (!users.contains(old.user)) users.append(old.user);
            highest = std::max(highest, old.change.version);
        }
        for (const QString& user : users) highest = std::max(highest, oldClocks.count(user) ? oldClocks.at(user) : 0);
        Stream& stream = _streams[key];
        const bool renumber = users.size() > 1;
        qint64 next = highest;
        for (Old& old : olds) {
            // Of a bill in several users' rows the latest change wins.
            if (auto it = stream.items.find(old.change.id); it != stream.items.end()) {
                stream.order.erase(it->second.version);
                _live.remove(old.change.id);
            }
            if (renumber) old.change.version = ++next;
            stream.order[old.change.version] = old.change.id;
            if (!old.change.deleted) _live.insert(old.change.id, Live{old.user, key});
            stream.items[old.change.id] = old.change;
        }
        stream.clock = std::max(stream.clock, renumber ? next : highest);
        for (const auto& [id, change] : stream.items) storeRow(key, change);
        _state.put(syncModuleName(), key.owner, streamClockKey(key.book), stream.clock);
    }
    for (const auto& [user, rows] : oldBills)
        for (const Json& value : rows)
            _state.remove(syncModuleName(), user, QStringLiteral("bill/%1").arg(value["id"].get<qint64>()));
    for (const auto& [user, clock] : oldClocks) _state.remove(syncModuleName(), user, QStringLiteral("clock"));
    _state.commit();
}

std::optional<SyncModule::StreamKey> SyncModule::streamFor(const QString& uid, qint64 book) const {
    if (book == -1) return StreamKey{-1, uid};
    switch (BookModule::accessOf(_state, book, uid)) {
    case BookModule::Access::Member: return StreamKey{book, QString()};
    case BookModule::Access::Own: return StreamKey{book, uid};
    case BookModule::Access::None: break;
    }
    return std::nullopt;
}

bool SyncModule::visibleTo(const QString& uid, const StreamKey& key) const { return streamFor(uid, key.book) == key; }

void SyncModule::storeRow(const StreamKey& key, const Change& change) {
    Json row;
    row["id"] = change.id;
    row["book"] = key.book;
    row["user"] = change.user.toStdString();
    row["version"] = change.version;
    row["deleted"] = change.deleted;
    row["bill"] = change.bill;
    if (change.applied) row["applied"] = true;
    _state.put(syncModuleName(), key.owner, streamRowKey(key.book, change.id), row);
}

void SyncModule::record(const StreamKey& key, Change change) {
    Stream& stream = _streams[key];
    if (auto it = stream.items.find(change.id); it != stream.items.end()) stream.order.erase(it->second.version);
    // The default book's last-change time is also the time of the last pull
    // in seconds ("-1" of the client's times), so its changes are numbered
    // after the current second.
    change.version = key.book == -1 ? std::max(stream.clock, QDateTime::currentSecsSinceEpoch()) + 1 : stream.clock + 1;
    stream.clock = change.version;
    stream.order[change.version] = change.id;
    if (!change.deleted) {
        _live.insert(change.id, Live{change.user, key});
    } else if (auto live = _live.find(change.id); live != _live.end() && live->stream == key) {
        _live.erase(live);
    }
    storeRow(key, change);
    _state.put(syncModuleName(), key.owner, streamClockKey(key.book), stream.clock);
    stream.items[change.id] = std::move(change);
}

void SyncModule::bury(qint64 id) {
    const auto live = _live.constFind(id);
    if (live == _live.constEnd()) return;
    const Live where = *live;
    record(where.stream, Change{id, 0, true, nullptr, false, where.user});
}

const SyncModule::Live* SyncModule::liveOf(const QString& uid, qint64 id) const {
    const auto live = _live.constFind(id);
    if (live == _live.constEnd() || live->user != uid) return nullptr;
    return &*live;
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
    return {QStringLiteral("uid"), QStringLiteral("v")};
}

void SyncModule::reset() {
    _streams.clear();
    _live.clear();
    _categories.clear();
    _joined.clear();
}

ServerReply SyncModule::handle(const ServerRequest& request) {
    const auto uid = request.field(QStringLiteral("uid"));
    if (!uid || uid->isEmpty()) return badRequest(QStringLiteral("uid missing"));
    if (request.path == QLatin1String("bill/syncall")) return push(*uid, request);
    if (request.path == QLatin1String("syncv2/pull")) {
        if (_beforePull) _beforePull(*uid);
        return pull(*uid, request);
    }
    if (request.path == QLatin1String("testsync/seed")) return seed(*uid, request);
    // tag/list: the complete list unless the client has seen the last change.
    nlohmann::ordered_json data;
    const qint64 lastTime = request.field(QStringLiteral("lasttime")).value_or(QString()).toLongLong();
    const std::optional<qint64> changed = TagModule::lastChange(_state, *uid);
    const bool complete = lastTime <= 0 || !changed || lastTime <= *changed;
    data["list"] = complete ? _state.value(QStringLiteral("tag"), *uid, QStringLiteral("groups"), Json::array())
                            : Json::array();
    return ServerReply::envelope(200, QString(), data);
}

void SyncModule::bookBill(const QString& uid, nlohmann::ordered_json bill) {
    const auto id = bill.contains("id") ? readId(bill["id"]) : std::nullopt;
    if (!id) return;
    const Live* live = _live.contains(*id) ? &*_live.constFind(*id) : nullptr;
    if (live && live->user != uid) return;
    if (!bill.contains("bookid")) {
        // A bill booked for a category lands in the category's book.
        bill["bookid"] = -1;
        const auto cateId = bill.contains("cateid") ? readId(bill["cateid"]) : std::nullopt;
        for (const auto& [bookId, list] : _categories.value(uid)) {
            for (const Json& category : list) {
                if (cateId && category.is_object() && category.contains("id") && readId(category["id"]) == cateId)
                    bill["bookid"] = bookId;
            }
        }
    }
    const auto key = streamFor(uid, readId(bill["bookid"]).value_or(-1));
    if (!key) return;  // a book the user has left: nothing to book into
    if (live && !(live->stream == *key)) bury(*id);
    bill["status"] = 1;
    record(*key, Change{*id, 0, false, std::move(bill), true, uid});
}

void SyncModule::dropBill(const QString& uid, qint64 id) {
    if (liveOf(uid, id)) bury(id);
}

std::optional<Json> SyncModule::findBill(const QString& uid, qint64 id) const {
    const Live* live = liveOf(uid, id);
    if (!live) return std::nullopt;
    return _streams.at(live->stream).items.at(id).bill;
}

std::vector<Json> SyncModule::billsOf(const QString& uid) const {
    std::vector<Json> out;
    for (auto it = _live.cbegin(); it != _live.cend(); ++it)
        if (it->user == uid) out.push_back(_streams.at(it->stream).items.at(it.key()).bill);
    return out;
}

QStringList SyncModule::billUsers() const {
    QStringList users;
    for (const auto& [key, stream] : _streams)
        for (const auto& [id, change] : stream.items)
            if (!users.contains(change.user)) users.append(change.user);
    return users;
}

void SyncModule::changeBill(const QString& uid, Json bill) {
    const auto id = bill.contains("id") ? readId(bill["id"]) : std::nullopt;
    if (!id) return;
    const auto found = _live.constFind(*id);
    if (found != _live.constEnd() && found->user != uid) return;
    // The server's own edit of a bill that stays in its book (a category or
    // an asset of it removed) needs no right of the user in the book.
    const qint64 book = bill.contains("bookid") ? readId(bill["bookid"]).value_or(-1) : -1;
    const std::optional<StreamKey> key =
        found != _live.constEnd() && found->stream.book == book ? std::optional<StreamKey>(found->stream) : streamFor(uid, book);
    if (!key) return;
    AssetLedger ledger(_state, uid);
    if (found != _live.constEnd()) {
        const Live live = *found;
        const Change& old = _streams.at(live.stream).items.at(*id);
        if (old.applied) ledger.apply(ledger.movesOf(old.bill), -1);
        if (!(live.stream == *key)) bury(*id);
    }
    bill["status"] = 1;
    ledger.apply(ledger.movesOf(bill), 1);
    record(*key, Change{*id, 0, false, std::move(bill), true, uid});
    ledger.save();
}

bool SyncModule::removeBill(const QString& uid, qint64 id) {
    const Live* live = liveOf(uid, id);
    if (!live) return false;
    AssetLedger ledger(_state, uid);
    const Change& old = _streams.at(live->stream).items.at(id);
    if (old.applied) ledger.apply(ledger.movesOf(old.bill), -1);
    bury(id);
    ledger.save();
    return true;
}

void SyncModule::importBills(const QString& uid, const std::vector<Json>& bills) {
    for (Json bill : bills) {
        const auto id = bill.contains("id") ? readId(bill["id"]) : std::nullopt;
        if (!id || _live.contains(*id)) continue;
        const auto key = streamFor(uid, bill.contains("bookid") ? readId(bill["bookid"]).value_or(-1) : -1);
        if (!key) continue;
        bill["status"] = 1;
        record(*key, Change{*id, 0, false, std::move(bill), false, uid});
    }
}

int SyncModule::dropPack(const QString& uid, qint64 packId) {
    if (packId <= 0) return 0;
    std::vector<qint64> ids;
    for (auto it = _live.cbegin(); it != _live.cend(); ++it) {
        if (it->user != uid) continue;
        const Json& bill = _streams.at(it->stream).items.at(it.key()).bill;
        if (!bill.is_object()) continue;
        const auto pack = bill.contains("packid") ? readId(bill["packid"]) : std::nullopt;
        if (pack == packId) ids.push_back(it.key());
    }
    std::sort(ids.begin(), ids.end());
    AssetLedger ledger(_state, uid);
    for (const qint64 id : ids) {
        const Change& change = _streams.at(_live.value(id).stream).items.at(id);
        if (change.applied) ledger.apply(ledger.movesOf(change.bill), -1);
        bury(id);
    }
    ledger.save();
    return int(ids.size());
}

int SyncModule::moveBookBills(const QString& uid, qint64 source, qint64 target,
                              const std::function<void(Json& bill)>& edit) {
    if (source == target) return 0;
    const auto from = streamFor(uid, source);
    const auto into = streamFor(uid, target);
    if (!from || !into) return 0;
    const auto stream = _streams.find(*from);
    if (stream == _streams.end()) return 0;
    // A deletion stays where it was; only live bills move.
    std::vector<Change> live;
    for (const auto& [id, change] : stream->second.items)
        if (!change.deleted) live.push_back(change);
    for (Change& change : live) {
        bury(change.id);
        change.bill["bookid"] = target;
        if (edit) edit(change.bill);
        change.deleted = false;
        record(*into, std::move(change));
    }
    return int(live.size());
}

int SyncModule::removeBookBills(const QString& uid, qint64 book, std::optional<std::pair<qint64, qint64>> range) {
    const auto key = streamFor(uid, book);
    if (!key) return 0;
    const auto stream = _streams.find(*key);
    if (stream == _streams.end()) return 0;
    std::vector<qint64> ids;
    for (const auto& [id, change] : stream->second.items) {
        if (change.deleted) continue;
        if (range) {
            const qint64 time = readId(change.bill.value("time", Json())).value_or(0);
            if (time < range->first || time > range->second) continue;
        }
        ids.push_back(id);
    }
    for (const qint64 id : ids) bury(id);
    return int(ids.size());
}

void SyncModule::forgetBook(qint64 book) {
    const StreamKey key{book, QString()};
    const auto stream = _streams.find(key);
    if (stream != _streams.end()) {
        for (const auto& [id, change] : stream->second.items) {
            if (auto live = _live.find(id); live != _live.end() && live->stream == key) _live.erase(live);
            _state.remove(syncModuleName(), QString(), streamRowKey(book, id));
        }
        _streams.erase(stream);
    }
    _state.remove(syncModuleName(), QString(), streamClockKey(book));
    for (auto it = _joined.begin(); it != _joined.end(); ++it) {
        if (it->erase(book)) _state.remove(syncModuleName(), it.key(), QStringLiteral("joined/%1").arg(book));
    }
}

void SyncModule::memberJoined(const QString& uid, qint64 book) {
    const StreamKey key{book, QString()};
    Stream& stream = _streams[key];
    const qint64 at = ++stream.clock;
    _joined[uid][book] = at;
    _state.put(syncModuleName(), QString(), streamClockKey(book), stream.clock);
    _state.put(syncModuleName(), uid, QStringLiteral("joined/%1").arg(book), at);
}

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
            if (!item.is_number_integer()) return badRequest(QStringLiteral("dellist: ids must be integers"));
            deletes.push_back(item.get<qint64>());
        }
    }

    AssetLedger ledger(_state, uid);
    Json newIds = Json::array(), updateIds = Json::array(), confIds = Json::array(), delIds = Json::array();
    int refused = 0;
    for (auto& [id, bill] : changes) {
        const auto found = _live.constFind(id);
        if (found != _live.constEnd() && found->user != uid) {
            confIds.push_back(id);
            continue;
        }
        // Both the book the bill goes into and the one it leaves must be
        // the user's to write.
        const auto key = streamFor(uid, bill.contains("bookid") ? readId(bill["bookid"]).value_or(-1) : -1);
        if (!key || (found != _live.constEnd() && !visibleTo(uid, found->stream))) {
            ++refused;
            continue;
        }
        (found == _live.constEnd() ? newIds : updateIds).push_back(id);
        if (found != _live.constEnd()) {
            const Live live = *found;
            const Change& old = _streams.at(live.stream).items.at(id);
            if (old.applied) ledger.apply(ledger.movesOf(old.bill), -1);
            if (!(live.stream == *key)) bury(id);
        }
        bill["status"] = 1;
        stampOwner(bill, uid);
        ledger.apply(ledger.movesOf(bill), 1);
        record(*key, Change{id, 0, false, std::move(bill), true, uid});
    }
    for (qint64 id : deletes) {
        // An unknown id, another user's bill, or one in a book the user has
        // left: nothing is removed, and the device forgets its copy.
        delIds.push_back(id);
        const Live* live = liveOf(uid, id);
        if (!live) continue;
        if (!visibleTo(uid, live->stream)) {
            ++refused;
            continue;
        }
        const Change& old = _streams.at(live->stream).items.at(id);
        if (old.applied) ledger.apply(ledger.movesOf(old.bill), -1);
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

ServerReply SyncModule::pull(const QString& uid, const ServerRequest& request) {
    const auto bookId = readFormInt(request, "bookid");
    const auto offset = readFormInt(request, "pageoffset");
    const auto lastTimes = parseJson(request.field(QStringLiteral("lasttimes")));
    if (!bookId || !offset || *offset < 0) return badRequest(QStringLiteral("bookid and pageoffset expected"));
    if (!lastTimes || !lastTimes->is_object()) return badRequest(QStringLiteral("lasttimes must be a JSON object"));
    const auto sign = request.field(QStringLiteral("pagesign"));
    const bool firstRequest = *bookId == -1 && *offset == 0;
    // The default book's time at the end of the pull is taken at its start:
    // every change stored after it is numbered above it (see record()).
    qint64 defaultTime = 0;
    if (firstRequest) {
        const auto own = _streams.find(StreamKey{-1, uid});
        defaultTime = std::max(QDateTime::currentSecsSinceEpoch(), own == _streams.end() ? 0 : own->second.clock);
    } else {
        const QString prefix = pageSign(*bookId, *offset, 0).chopped(1);
        bool ok = sign && sign->startsWith(prefix);
        if (ok) defaultTime = sign->mid(prefix.size()).toLongLong(&ok);
        if (!ok) return badRequest(QStringLiteral("pagesign does not match the page"));
    }

    // The books the user reads: his own streams and the shared books he is
    // a member of, by book id.
    const std::map<qint64, Json> noCategories;
    const auto userCategories = _categories.constFind(uid);
    const std::map<qint64, Json>& categories = userCategories == _categories.constEnd() ? noCategories : *userCategories;
    std::map<qint64, StreamKey> books;
    for (const auto& [key, stream] : _streams)
        if ((key.owner.isEmpty() || key.owner == uid) && visibleTo(uid, key)) books.emplace(key.book, key);
    for (const auto& [book, list] : categories)
        if (const auto key = streamFor(uid, book)) books.emplace(book, *key);

    const auto joined = _joined.constFind(uid);
    auto joinMark = [&](qint64 book) -> qint64 {
        if (joined == _joined.constEnd()) return 0;
        const auto at = joined->find(book);
        return at == joined->end() ? 0 : at->second;
    };
    auto timeOf = [&](const std::string& key) -> qint64 {
        const auto found = lastTimes->find(key);
        return found == lastTimes->end() ? 0 : readId(*found).value_or(0);
    };
    auto since = [&](qint64 book) -> qint64 {
        qint64 time = timeOf(std::to_string(book));
        // Times from before the user joined the book say nothing of it.
        const qint64 mark = joinMark(book);
        if (mark > 0 && time < mark) time = 0;
        // Where a pull cut short stopped inside the book: its mark names
        // the membership it was made in, so one of an earlier membership
        // is no place to go on from.
        return std::max(time, timeOf(progressKey(book, mark)));
    };
    const Stream empty;
    auto streamOf = [&](qint64 book) -> const Stream& {
        const auto it = _streams.find(books.at(book));
        return it == _streams.end() ? empty : it->second;
    };
    auto hasPending = [&](qint64 book) {
        const Stream& stream = streamOf(book);
        return stream.order.upper_bound(since(book)) != stream.order.end() || categories.count(book);
    };
    auto nextBook = [&](qint64 from, bool inclusive) -> std::optional<qint64> {
        for (auto it = books.lower_bound(from); it != books.end(); ++it) {
            if (!inclusive && it->first == from) continue;
            if (hasPending(it->first)) return it->first;
        }
        return std::nullopt;
    };

    Json data;
    data["changes"] = Json::array();
    data["deletes"] = Json::array();
    Json times = Json::object();
    const auto current = nextBook(*bookId, true);
    qint64 count = 0;
    std::optional<qint64> next;
    qint64 nextOffset = 0;
    if (current) {
        // A page goes on after the last change its predecessor gave.
        const qint64 from = since(*current);
        const qint64 cursor = *current == *bookId ? std::max(from, *offset) : from;
        const Stream& stream = streamOf(*current);
        auto it = stream.order.upper_bound(cursor);
        qint64 last = cursor;
        for (; it != stream.order.end() && count < _pageSize; ++it) {
            last = it->first;
            const Change& change = stream.items.at(it->second);
            if (change.deleted) {
                // A bill that moved into another book the user reads comes
                // from there.
                const auto live = _live.constFind(change.id);
                if (live != _live.constEnd() && visibleTo(uid, live->stream)) continue;
                data["deletes"].push_back(change.id);
            } else {
                Json bill = change.bill;
                if (bill.is_object()) {
                    stampOwner(bill, change.user);
                    // A shared book's bills name the member who made them.
                    if (*current > 0) stampOwnerName(bill, _state);
                }
                data["changes"].push_back(std::move(bill));
            }
            ++count;
        }
        // The book's categories come with its first page: those seeded for
        // the user, else the book's tree, so that a member who joins sees
        // the bills under their categories.
        if (cursor == from) {
            if (categories.count(*current)) {
                data["categories"] = categories.at(*current);
            } else if (const Json* tree = CategoryModule::storedTree(_state, uid, *current);
                       tree && tree->is_array() && !tree->empty() && count > 0) {
                data["categories"] = *tree;
            }
        }
        if (it != stream.order.end()) {
            next = *current;
            nextOffset = last;
            // What this page delivered of the book, kept by the client with
            // the page: a pull that ends here goes on from this place.
            if (last > from) times[progressKey(*current, joinMark(*current))] = last;
        } else {
            times[std::to_string(*current)] = std::max(from, stream.clock);
            next = nextBook(*current, false);
        }
    }
    const bool hasMore = next.has_value();
    if (!hasMore) times["-1"] = defaultTime;
    data["bookid"] = hasMore ? *next : qint64(-1);
    data["pageoffset"] = hasMore ? nextOffset : 0;
    data["hasmore"] = hasMore ? 1 : 0;
    if (hasMore) data["pagesign"] = pageSign(*next, nextOffset, defaultTime).toStdString();
    data["count"] = count;
    data["lasttimes"] = times;
    return ServerReply::envelope(200, QString(), data);
}

ServerReply SyncModule::seed(const QString& uid, const ServerRequest& request) {
    const auto v = parseJson(request.field(QStringLiteral("v")));
    if (!v || !v->is_object()) return badRequest(QStringLiteral("v must be a JSON object"));
    if (v->contains("categories")) {
        const Json& list = (*v)["categories"];
        if (!list.is_array()) return badRequest(QStringLiteral("categories must be a list"));
        std::map<qint64, Json> byBook;
        for (const Json& category : list) {
            if (!category.is_object()) return badRequest(QStringLiteral("a category must be an object"));
            const qint64 book = category.contains("bookid") ? readId(category["bookid"]).value_or(-1) : -1;
            auto& slot = byBook[book];
            if (slot.is_null()) slot = Json::array();
            slot.push_back(category);
        }
        for (auto& [book, categories] : byBook) {
            _categories[uid][book] = categories;
            _state.put(syncModuleName(), uid, QStringLiteral("categories/%1").arg(book), categories);
        }
    }
    if (v->contains("taggroups")) {
        if (!(*v)["taggroups"].is_array()) return badRequest(QStringLiteral("taggroups must be a list"));
        _state.put(QStringLiteral("tag"), uid, QStringLiteral("groups"), (*v)["taggroups"]);
        TagModule::markChanged(_state, uid, _clock ? _clock() : QDateTime::currentMSecsSinceEpoch());
    }
    return ServerReply::envelope(200, QString());
}
