#include "sync_module.h"

#include "asset_ledger.h"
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

ServerReply badRequest(const QString& why) { return ServerReply::envelope(400, why); }

QString pageSign(qint64 book, qint64 offset) { return QStringLiteral("b%1o%2").arg(book).arg(offset); }

}  // namespace

SyncModule::SyncModule(ServerState& state, std::function<qint64()> clock) : _state(state), _clock(std::move(clock)) {
    for (const auto& [uid, rows] : _state.users(QStringLiteral("sync"))) {
        UserData& user = _users[uid];
        for (const auto& [key, value] : rows) {
            if (key == QLatin1String("clock")) {
                user.clock = value.get<qint64>();
            } else if (key.startsWith(QLatin1String("bill/"))) {
                Change change{value["id"].get<qint64>(), value["version"].get<qint64>(), value["deleted"].get<bool>(),
                              value["bill"], value.value("applied", false)};
                user.books[value["book"].get<qint64>()][change.id] = change;
                if (!change.deleted) _owners.insert(change.id, uid);
            } else if (key.startsWith(QLatin1String("categories/"))) {
                const qint64 book = key.mid(11).toLongLong();
                user.categories[book] = value;
                user.books[book];
            }
        }
    }
}

void SyncModule::store(const QString& uid, const Change& change, qint64 book) {
    Json row;
    row["id"] = change.id;
    row["book"] = book;
    row["version"] = change.version;
    row["deleted"] = change.deleted;
    row["bill"] = change.bill;
    if (change.applied) row["applied"] = true;
    _state.put(QStringLiteral("sync"), uid, QStringLiteral("bill/%1").arg(change.id), row);
}

QStringList SyncModule::paths() const {
    return {QStringLiteral("bill/syncall"), QStringLiteral("syncv2/pull"), QStringLiteral("tag/list"),
            QStringLiteral("testsync/seed")};
}

void SyncModule::reset() {
    _users.clear();
    _owners.clear();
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
    UserData& user = _users[uid];
    for (auto& [book, items] : user.books) items.erase(*id);
    if (!bill.contains("bookid")) {
        // A bill booked for a category lands in the category's book.
        bill["bookid"] = -1;
        const auto cateId = bill.contains("cateid") ? readId(bill["cateid"]) : std::nullopt;
        for (const auto& [bookId, list] : user.categories) {
            for (const Json& category : list) {
                if (cateId && category.is_object() && category.contains("id") && readId(category["id"]) == cateId)
                    bill["bookid"] = bookId;
            }
        }
    }
    const qint64 book = readId(bill["bookid"]).value_or(-1);
    bill["status"] = 1;
    user.books[book][*id] = Change{*id, ++user.clock, false, bill, true};
    store(uid, user.books[book][*id], book);
    _owners.insert(*id, uid);
    _state.put(QStringLiteral("sync"), uid, QStringLiteral("clock"), user.clock);
}

void SyncModule::dropBill(const QString& uid, qint64 id) {
    if (_owners.value(id) != uid) return;
    UserData& user = _users[uid];
    for (auto& [book, items] : user.books) {
        auto it = items.find(id);
        if (it == items.end() || it->second.deleted) continue;
        it->second = Change{id, ++user.clock, true, nullptr};
        store(uid, it->second, book);
        _owners.remove(id);
        _state.put(QStringLiteral("sync"), uid, QStringLiteral("clock"), user.clock);
        return;
    }
}

std::optional<Json> SyncModule::findBill(const QString& uid, qint64 id) const {
    if (_owners.value(id) != uid) return std::nullopt;
    const auto user = _users.constFind(uid);
    if (user == _users.constEnd()) return std::nullopt;
    for (const auto& [book, items] : user->books) {
        const auto it = items.find(id);
        if (it != items.end() && !it->second.deleted) return it->second.bill;
    }
    return std::nullopt;
}

std::vector<Json> SyncModule::billsOf(const QString& uid) const {
    std::vector<Json> out;
    const auto user = _users.constFind(uid);
    if (user == _users.constEnd()) return out;
    for (const auto& [book, items] : user->books)
        for (const auto& [id, change] : items)
            if (!change.deleted) out.push_back(change.bill);
    return out;
}

void SyncModule::changeBill(const QString& uid, Json bill) {
    const auto id = bill.contains("id") ? readId(bill["id"]) : std::nullopt;
    if (!id) return;
    const QString owner = _owners.value(*id);
    if (!owner.isEmpty() && owner != uid) return;
    UserData& user = _users[uid];
    AssetLedger ledger(_state, uid);
    for (auto& [book, items] : user.books) {
        const auto it = items.find(*id);
        if (it == items.end()) continue;
        if (!it->second.deleted && it->second.applied) ledger.apply(ledger.movesOf(it->second.bill), -1);
        items.erase(it);
    }
    const qint64 book = bill.contains("bookid") ? readId(bill["bookid"]).value_or(-1) : -1;
    bill["status"] = 1;
    ledger.apply(ledger.movesOf(bill), 1);
    user.books[book][*id] = Change{*id, ++user.clock, false, bill, true};
    store(uid, user.books[book][*id], book);
    _owners.insert(*id, uid);
    ledger.save();
    _state.put(QStringLiteral("sync"), uid, QStringLiteral("clock"), user.clock);
}

bool SyncModule::removeBill(const QString& uid, qint64 id) {
    if (_owners.value(id) != uid) return false;
    UserData& user = _users[uid];
    for (auto& [book, items] : user.books) {
        auto it = items.find(id);
        if (it == items.end() || it->second.deleted) continue;
        AssetLedger ledger(_state, uid);
        if (it->second.applied) ledger.apply(ledger.movesOf(it->second.bill), -1);
        it->second = Change{id, ++user.clock, true, nullptr};
        store(uid, it->second, book);
        _owners.remove(id);
        ledger.save();
        _state.put(QStringLiteral("sync"), uid, QStringLiteral("clock"), user.clock);
        return true;
    }
    return false;
}

void SyncModule::importBills(const QString& uid, const std::vector<Json>& bills) {
    UserData& user = _users[uid];
    for (Json bill : bills) {
        const auto id = bill.contains("id") ? readId(bill["id"]) : std::nullopt;
        if (!id || _owners.contains(*id)) continue;
        const qint64 book = bill.contains("bookid") ? readId(bill["bookid"]).value_or(-1) : -1;
        bill["status"] = 1;
        Change& change = user.books[book][*id];
        change = Change{*id, ++user.clock, false, std::move(bill), false};
        store(uid, change, book);
        _owners.insert(*id, uid);
    }
    _state.put(QStringLiteral("sync"), uid, QStringLiteral("clock"), user.clock);
}

int SyncModule::dropPack(const QString& uid, qint64 packId) {
    const auto found = _users.find(uid);
    if (found == _users.end() || packId <= 0) return 0;
    UserData& user = *found;
    AssetLedger ledger(_state, uid);
    int removed = 0;
    for (auto& [book, items] : user.books) {
        for (auto& [id, change] : items) {
            if (change.deleted || !change.bill.is_object()) continue;
            const auto pack = change.bill.contains("packid") ? readId(change.bill["packid"]) : std::nullopt;
            if (pack != packId) continue;
            if (change.applied) ledger.apply(ledger.movesOf(change.bill), -1);
            change = Change{id, ++user.clock, true, nullptr};
            store(uid, change, book);
            _owners.remove(id);
            ++removed;
        }
    }
    ledger.save();
    _state.put(QStringLiteral("sync"), uid, QStringLiteral("clock"), user.clock);
    return removed;
}

QStringList SyncModule::usersOfBook(const QString& uid, qint64 book) const {
    if (book == -1) return {uid};
    QStringList out;
    for (auto it = _users.cbegin(); it != _users.cend(); ++it)
        if (it->books.count(book)) out.append(it.key());
    return out;
}

int SyncModule::moveBookBills(const QString& uid, qint64 source, qint64 target,
                              const std::function<void(Json& bill)>& edit) {
    if (source == target) return 0;
    int moved = 0;
    for (const QString& user : usersOfBook(uid, source)) {
        UserData& data = _users[user];
        auto from = data.books.find(source);
        if (from == data.books.end()) continue;
        std::vector<Change> live;
        for (auto it = from->second.begin(); it != from->second.end();) {
            // A deletion stays where it was; only live bills move.
            if (it->second.deleted) {
                ++it;
                continue;
            }
            live.push_back(it->second);
            it = from->second.erase(it);
        }
        for (Change& change : live) {
            for (auto& [book, items] : data.books) items.erase(change.id);
            change.bill["bookid"] = target;
            if (edit) edit(change.bill);
            change.version = ++data.clock;
            data.books[target][change.id] = change;
            store(user, change, target);
            ++moved;
        }
        if (!live.empty()) _state.put(QStringLiteral("sync"), user, QStringLiteral("clock"), data.clock);
    }
    return moved;
}

int SyncModule::removeBookBills(const QString& uid, qint64 book, std::optional<std::pair<qint64, qint64>> range) {
    int removed = 0;
    for (const QString& user : usersOfBook(uid, book)) {
        UserData& data = _users[user];
        auto items = data.books.find(book);
        if (items == data.books.end()) continue;
        bool changed = false;
        for (auto& [id, change] : items->second) {
            if (change.deleted) continue;
            if (range) {
                const qint64 time = readId(change.bill.value("time", Json())).value_or(0);
                if (time < range->first || time > range->second) continue;
            }
            change = Change{id, ++data.clock, true, nullptr};
            store(user, change, book);
            _owners.remove(id);
            changed = true;
            ++removed;
        }
        if (changed) _state.put(QStringLiteral("sync"), user, QStringLiteral("clock"), data.clock);
    }
    return removed;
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

    UserData& user = _users[uid];
    // Takes the bill's live change out of its book, and its moves out of the
    // balances.
    AssetLedger ledger(_state, uid);
    auto removeFromBooks = [&user, &ledger](qint64 id) -> std::optional<qint64> {
        for (auto& [book, items] : user.books) {
            auto it = items.find(id);
            if (it != items.end() && !it->second.deleted) {
                if (it->second.applied) ledger.apply(ledger.movesOf(it->second.bill), -1);
                items.erase(it);
                return book;
            }
        }
        return std::nullopt;
    };

    Json newIds = Json::array(), updateIds = Json::array(), confIds = Json::array(), delIds = Json::array();
    for (auto& [id, bill] : changes) {
        const QString owner = _owners.value(id);
        if (!owner.isEmpty() && owner != uid) {
            confIds.push_back(id);
            continue;
        }
        (owner.isEmpty() ? newIds : updateIds).push_back(id);
        removeFromBooks(id);
        for (auto& [book, items] : user.books) items.erase(id);  // an earlier deletion of the id
        const qint64 book = bill.contains("bookid") ? readId(bill["bookid"]).value_or(-1) : -1;
        bill["status"] = 1;
        ledger.apply(ledger.movesOf(bill), 1);
        user.books[book][id] = Change{id, ++user.clock, false, bill, true};
        store(uid, user.books[book][id], book);
        _owners.insert(id, uid);
    }
    for (qint64 id : deletes) {
        delIds.push_back(id);
        if (_owners.value(id) != uid) continue;  // unknown, or not this user's bill: nothing to remove
        const auto book = removeFromBooks(id);
        if (book) {
            user.books[*book][id] = Change{id, ++user.clock, true, nullptr};
            store(uid, user.books[*book][id], *book);
        }
        _owners.remove(id);
    }
    ledger.save();
    _state.put(QStringLiteral("sync"), uid, QStringLiteral("clock"), user.clock);

    Json set;
    set["new_ids"] = newIds;
    set["update_ids"] = updateIds;
    set["conf_ids"] = confIds;
    set["del_ids"] = delIds;
    set["has_failed"] = false;
    Json data;
    data["sync_result"]["bill"] = set;
    return ServerReply::envelope(200, QString(), data);
}

ServerReply SyncModule::pull(const QString& uid, const ServerRequest& request) {
    const auto bookId = readFormInt(request, "bookid");
    const auto offset = readFormInt(request, "pageoffset");
    const auto lastTimes = parseJson(request.field(QStringLiteral("lasttimes")));
    if (!bookId || !offset || *offset < 0) return badRequest(QStringLiteral("bookid and pageoffset expected"));
    if (!lastTimes || !lastTimes->is_object()) return badRequest(QStringLiteral("lasttimes must be a JSON object"));
    const auto sign = request.field(QStringLiteral("pagesign"));
    const bool firstRequest = *bookId == -1 && *offset == 0;
    if (!firstRequest && sign != pageSign(*bookId, *offset))
        return badRequest(QStringLiteral("pagesign does not match the page"));

    UserData& user = _users[uid];
    auto since = [&lastTimes](qint64 book) -> qint64 {
        const std::string key = std::to_string(book);
        if (!lastTimes->contains(key)) return 0;
        return readId((*lastTimes)[key]).value_or(0);
    };
    // The changes of a book after its last-change time, oldest first.
    auto pending = [&](qint64 book) {
        std::vector<const Change*> out;
        for (const auto& [id, change] : user.books[book])
            if (change.version > since(book)) out.push_back(&change);
        std::sort(out.begin(), out.end(), [](const Change* a, const Change* b) { return a->version < b->version; });
        return out;
    };
    auto nextBook = [&](qint64 from, bool inclusive) -> std::optional<qint64> {
        for (const auto& [book, items] : user.books) {
            if (book < from || (!inclusive && book == from)) continue;
            if (!pending(book).empty() || user.categories.count(book)) return book;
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
        const qint64 start = *current == *bookId ? *offset : 0;
        const auto items = pending(*current);
        for (qint64 i = start; i < qint64(items.size()) && count < kPageSize; ++i, ++count) {
            const Change* change = items[size_t(i)];
            if (change->deleted) data["deletes"].push_back(change->id);
            else data["changes"].push_back(change->bill);
        }
        if (start == 0 && user.categories.count(*current)) data["categories"] = user.categories[*current];
        if (start + count < qint64(items.size())) {
            next = *current;
            nextOffset = start + count;
        } else {
            qint64 latest = since(*current);
            for (const auto& [id, change] : user.books[*current]) latest = std::max(latest, change.version);
            times[std::to_string(*current)] = latest;
            next = nextBook(*current, false);
        }
    }
    const bool hasMore = next.has_value();
    if (!hasMore) times["-1"] = QDateTime::currentSecsSinceEpoch();
    data["bookid"] = hasMore ? *next : qint64(-1);
    data["pageoffset"] = hasMore ? nextOffset : 0;
    data["hasmore"] = hasMore ? 1 : 0;
    if (hasMore) data["pagesign"] = pageSign(*next, nextOffset).toStdString();
    data["count"] = count;
    data["lasttimes"] = times;
    return ServerReply::envelope(200, QString(), data);
}

ServerReply SyncModule::seed(const QString& uid, const ServerRequest& request) {
    const auto v = parseJson(request.field(QStringLiteral("v")));
    if (!v || !v->is_object()) return badRequest(QStringLiteral("v must be a JSON object"));
    UserData& user = _users[uid];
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
            user.categories[book] = categories;
            _state.put(QStringLiteral("sync"), uid, QStringLiteral("categories/%1").arg(book), categories);
            user.books[book];  // the book is known to the pull
        }
    }
    if (v->contains("taggroups")) {
        if (!(*v)["taggroups"].is_array()) return badRequest(QStringLiteral("taggroups must be a list"));
        _state.put(QStringLiteral("tag"), uid, QStringLiteral("groups"), (*v)["taggroups"]);
        TagModule::markChanged(_state, uid, _clock ? _clock() : QDateTime::currentMSecsSinceEpoch());
    }
    return ServerReply::envelope(200, QString());
}
