/*
 * Keeps the books of all users in the server state and answers the requests that list, change,
 * share, merge and clear them. Rows without a user hold what members share: the book, its member
 * list, the mark of a deleted book and the invitation codes. Rows under a user hold the personal
 * part: order, hidden books and changes to the default book. answer() serves the paths that need
 * no single book first, then finds the named book and checks membership before the rest. Bills
 * live in the sync module, which is told of joins, merges, clearings and deletions when one was
 * given.
 */
#include "book_module.h"

#include "category_module.h"
#include "default_categories.h"
#include "json_fields.h"
#include "sync_module.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace {

const QString& bookModuleName() {
    static const QString name = QStringLiteral("book");
    return name;
}

QString bookKey(qint64 id) { return QStringLiteral("book/%1").arg(id); }

// Every user has a private default book, id -1: listed first until the user
// reorders, never hidden, shared or deleted. Only what the user changed of it
// is stored; its name follows the request's language until renamed.
constexpr qint64 kBookModuleDefaultId = -1;
const QString& bookModuleDefaultKey() {
    static const QString key = QStringLiteral("default");
    return key;
}
QString bookMembersKey(qint64 id) { return QStringLiteral("members/%1").arg(id); }
// A deleted book's mark: its id is never anyone's own book.
QString bookGoneKey(qint64 id) { return QStringLiteral("gone/%1").arg(id); }

// Used for member lists: user ids are stored as text, while the order and hidden lists hold book
// ids as numbers.
nlohmann::ordered_json bookIdList(const QStringList& ids) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString& id : ids) list.push_back(id.toStdString());
    return list;
}

// The types a book can have, named in the client's language.
nlohmann::ordered_json bookTypes(bool chinese) {
    struct BookType {
        int type;
        const char* icon;
        const char* name;
        const char* desc;
        const char* chineseName;
        const char* chineseDesc;
    };
    // The numbers are what books store as "type", so renumbering an entry would give existing
    // books another type.
    static const BookType kTypes[] = {
        {1, "booktype_daily.png", "Daily", "Everyday spending and income", "日常", "记录日常收支"},
        {2, "booktype_travel.png", "Travel", "One trip's costs", "旅行", "记录一次旅行的花费"},
        {3, "booktype_business.png", "Business", "A small business", "生意", "记录小生意的收支"},
        {4, "booktype_family.png", "Family", "Shared household costs", "家庭", "记录家庭的共同开支"},
    };
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const BookType& t : kTypes)
        list.push_back({{"type", t.type},
                        {"name", chinese ? t.chineseName : t.name},
                        {"desc", chinese ? t.chineseDesc : t.desc},
                        {"icon", t.icon},
                        {"range", nullptr}});
    return list;
}

// A book given a type takes the type's name, which the book's pages show.
void bookTakeTypeName(nlohmann::ordered_json& book, bool chinese) {
    // Without an integer type, or with one outside the table, "typename" stays as it was. The name
    // is stored in the language of the request that set it and does not follow later requests.
    if (!book.contains("type") || !book["type"].is_number_integer()) return;
    for (const auto& type : bookTypes(chinese))
        if (type["type"] == book["type"]) book["typename"] = type["name"];
}

// Entries that are not integers are passed over, as reading them as a number could throw.
bool bookListHas(const nlohmann::ordered_json& list, qint64 id) {
    for (const auto& entry : list)
        if (entry.is_number_integer() && entry.get<qint64>() == id) return true;
    return false;
}

}  // namespace

// Each row names a path, the fields it requires and, where given, the optional ones. Members are
// initialised in the order of their declaration, so _clock must stay declared before _limits,
// which is built from it.
BookModule::BookModule(ServerState& state, std::function<qint64()> clock, SyncModule* bills)
    : EndpointModule(state, {
                                {"book/list", "uid t"},
                                {"book/submit", "uid v"},
                                {"book/config", "uid did v"},
                                {"book/copy", "uid v"},
                                {"book/delete", "uid bookid"},
                                {"book/visible", "uid bookid", "v"},
                                {"book/reorder", "uid v"},
                                {"book/members", "uid bookid"},
                                {"book/quit", "uid bookid v"},
                                {"book/invitecode", "uid bookid"},
                                {"book/infobycode", "uid v"},
                                {"book/addbycode", "uid v"},
                                {"book/typeList", ""},
                                {"settings/headimages", ""},
                                {"data/clearbook", "uid bookid start end"},
                                {"data/mergebook", "uid bookid did"},
                            }),
      _clock(std::move(clock)),
      _bills(bills),
      _limits(state, _clock) {}

// Tells how a user stands to a book id. A stored book gives Member to those on its list, the owner
// included, and None to others. A deleted one gives None. An id the server has never stored counts
// as the user's own, as does the default book.
BookModule::Access BookModule::accessOf(const ServerState& state, qint64 book, const QString& uid) {
    if (book == kBookModuleDefaultId) return Access::Own;
    if (const Json* b = state.find(bookModuleName(), QString(), bookKey(book)); b && b->is_object()) {
        const Json* list = state.find(bookModuleName(), QString(), bookMembersKey(book));
        if (list && list->is_array())
            for (const Json& member : *list)
                if (member.is_string() && member.get<std::string>() == uid.toStdString()) return Access::Member;
        return Access::None;
    }
    if (state.find(bookModuleName(), QString(), bookGoneKey(book))) return Access::None;
    return Access::Own;
}

// Needs both the owner's id in the book and a place on the member list. An id that is not stored
// is not owned here, although accessOf() answers Own for it.
bool BookModule::ownsBook(qint64 id, const QString& uid) const {
    if (id == kBookModuleDefaultId) return true;
    const Json b = book(id);
    return b.is_object() && isMember(id, uid) && JsonFields::storedText(b, "userid") == uid.toStdString();
}

// Adds the users who are not yet members and appends the book to the order of each; those already
// in are skipped, so neither list gets the book or user twice here. The member list is written
// once at the end, so memberJoined() runs before the stored list names the new user.
void BookModule::addMembers(qint64 bookId, const QStringList& joining) {
    QStringList all = members(bookId);
    for (const QString& uid : joining) {
        if (all.contains(uid)) continue;
        all.append(uid);
        if (_bills) _bills->memberJoined(uid, bookId);
        Json order = collection(bookModuleName(), uid, QStringLiteral("order"));
        order.push_back(bookId);
        setCollection(bookModuleName(), uid, QStringLiteral("order"), order);
    }
    _state.put(bookModuleName(), QString(), bookMembersKey(bookId), bookIdList(all));
}

// Copies the source's category tree into the target under new ids and returns the map from old to
// new, which mergeBook() uses to convert the bills. A missing or empty source tree gives an empty
// map and leaves the target untouched.
std::map<qint64, qint64> BookModule::copyCategories(const QString& uid, qint64 source, qint64 target, bool chinese) {
    // The category module keeps a shared book's tree without a user and
    // each user's default book tree under the user.
    static const QString categories = QStringLiteral("category");
    const auto ownerOf = [&uid](qint64 book) { return book > 0 ? QString() : uid; };
    const auto keyOf = [](qint64 book) { return QStringLiteral("book/%1").arg(book); };
    std::map<qint64, qint64> copies;
    const Json* from = _state.find(categories, ownerOf(source), keyOf(source));
    if (!from || !from->is_array() || from->empty()) return copies;
    Json into = _state.value(categories, ownerOf(target), keyOf(target));
    // A target without a stored tree is filled with the default categories first; storing only the
    // copies would leave it without them.
    if (!into.is_array()) into = DefaultCategories::build(uid, target, chinese, [this] { return newId(); });
    // All new ids are given out before any category is copied, so a child listed ahead of its
    // parent still finds the parent's new id. If 10 becomes 501 and its child 11 becomes 502, the
    // copy of 11 gets 501 as "parentid".
    for (const Json& category : *from)
        if (category.is_object() && category.contains("id") && readJsonId(category["id"]))
            copies[*readJsonId(category["id"])] = newId();
    for (const Json& category : *from) {
        if (!category.is_object() || !category.contains("id") || !readJsonId(category["id"])) continue;
        Json copy = category;
        copy["id"] = copies[*readJsonId(category["id"])];
        const auto parent = readJsonId(category.value("parentid", Json(-1)));
        // A parent that was not copied, such as the -1 of a top category, is kept as it is.
        if (parent && copies.count(*parent)) copy["parentid"] = copies[*parent];
        copy["bookid"] = target;
        // The target keeps its own default categories.
        copy["editable"] = 1;
        into.push_back(copy);
    }
    CategoryModule::storeTree(_state, uid, target, into);
    return copies;
}

// The order matters: both books are checked, the categories are copied, the members join the
// target, and only then do the bills move, because they need the new category ids. The source book
// itself stays, without its bills.
ServerReply BookModule::mergeBook(const QString& uid, const ServerRequest& request, bool chinese) {
    const qint64 source = intField(request, "bookid").value_or(0);
    const qint64 target = intField(request, "did").value_or(0);
    if (source == target) return refuse(QStringLiteral("The source and the target book must differ"));
    // Both books pass the checks before anything changes. A user who is not a member gets the same
    // answer as for a book that does not exist.
    for (const qint64 id : {source, target}) {
        if (id != kBookModuleDefaultId && (!book(id).is_object() || !isMember(id, uid)))
            return notFound(QStringLiteral("book"));
        if (!ownsBook(id, uid)) return refuse(QStringLiteral("Only the book's owner may move its bills"));
    }
    const std::map<qint64, qint64> copies = copyCategories(uid, source, target, chinese);
    // The default book is private and has no member list, so members are carried over only between
    // two stored books.
    if (source != kBookModuleDefaultId && target != kBookModuleDefaultId) addMembers(target, members(source));
    if (_bills) {
        _bills->moveBookBills(uid, source, target, [&copies](Json& bill) {
            // A bill whose category has no copy, or that has none, keeps its "cateid".
            const auto category = readJsonId(bill.value("cateid", Json()));
            if (category && copies.count(*category)) bill["cateid"] = copies.at(*category);
        });
    }
    return ok();
}

// Only the owner may clear a book, and the default book belongs to each user. The bounds are
// handed on as a pair; equal ones pass, and a missing one counts as 0.
ServerReply BookModule::clearBook(const QString& uid, const ServerRequest& request) {
    const qint64 id = intField(request, "bookid").value_or(0);
    if (id != kBookModuleDefaultId && (!book(id).is_object() || !isMember(id, uid))) return notFound(QStringLiteral("book"));
    if (!ownsBook(id, uid)) return refuse(QStringLiteral("Only the book's owner may clear it"));
    const qint64 start = intField(request, "start").value_or(0);
    const qint64 end = intField(request, "end").value_or(0);
    if (start > end) return refuse(QStringLiteral("start must not follow end"));
    if (_bills) _bills->removeBookBills(uid, id, std::make_pair(start, end));
    return ok();
}

// Finds the book a code leads to. An unknown code reads as expiring at 0 and so counts as expired,
// and a code is already invalid at the very moment it expires.
std::optional<qint64> BookModule::bookOfCode(const QString& code) const {
    const Json entry = _state.value(bookModuleName(), QString(), QStringLiteral("code/") + code);
    const qint64 expires = JsonFields::storedInt(entry, "expires", 0);
    const qint64 id = JsonFields::storedInt(entry, "book", 0);
    if (_clock() >= expires) return std::nullopt;
    // Deleting a book leaves its code rows in place, so a code can outlive its book.
    if (!book(id).is_object()) return std::nullopt;
    return id;
}

// Serves both code paths: "book/infobycode" only shows the book, "book/addbycode" also joins it.
// Wrong codes on either path count towards the same limit.
ServerReply BookModule::answerCode(const QString& path, const QString& uid, const ServerRequest& request) {
    // Counted for the user who types them, never for the client address
    // that every user of a local server shares.
    const QString user = QStringLiteral("user/") + uid;
    // Tested before the lookup, so during the wait even a right code is refused.
    if (const qint64 wait = _limits.waitMs(TryLimits::kWrongInvitationsPerUser, user); wait > 0) return refuse(QStringLiteral("Too many wrong invitation codes. ") + TryLimits::tryAgainIn(wait));
    // Codes are made of capitals and digits, so spaces around the input and small letters are
    // forgiven.
    const QString code = textField(request, "v").trimmed().toUpper();
    // Overlong input is not looked up but still counts as a wrong try.
    const std::optional<qint64> found = code.size() > 64 ? std::nullopt : bookOfCode(code);
    if (!found) {
        _limits.count(TryLimits::kWrongInvitationsPerUser, user);
        ServerReply reply = refuse(QStringLiteral("The invitation code is not valid or has expired"));
        reply.keepChanges = true;  // the try counts
        return reply;
    }
    _limits.clear(TryLimits::kWrongInvitationsPerUser, user);
    const qint64 bookId = *found;
    if (path == QLatin1String("book/addbycode")) {
        // For a user who is already a member this changes nothing, yet the code is used up all the
        // same.
        addMembers(bookId, {uid});
        // A code lets one user in.
        _state.remove(bookModuleName(), QString(), QStringLiteral("code/") + code);
    }
    return ok(Json{{"v", bookFor(uid, bookId)}});
}

// Removes the codes of one book, or of all books when none is given; `all` includes those still
// valid. The keys are collected first and removed afterwards, so no row goes away during the walk.
void BookModule::dropCodes(std::optional<qint64> book, bool all) {
    const qint64 now = _clock();
    QStringList dropped;
    for (const auto& [key, entry] : _state.rows(bookModuleName(), QString(), QStringLiteral("code/"))) {
        if (book && JsonFields::storedInt(entry, "book", 0) != *book) continue;
        if (all || now >= JsonFields::storedInt(entry, "expires", 0)) dropped.append(key);
    }
    for (const QString& key : dropped) _state.remove(bookModuleName(), QString(), key);
}

// Returns the refusal, or nothing if the settings may be stored. An empty object passes, and a
// range may have up to 64 characters.
std::optional<ServerReply> BookModule::refuseConfig(const Json& config) {
    for (auto it = config.begin(); it != config.end(); ++it)
        if (it.key() != "range") return refuse(QStringLiteral("v may hold only the range"));
    const auto range = JsonFields::text(config, "range");
    if (range && range->size() > 64) return refuse(QStringLiteral("The range is too long"));
    return std::nullopt;
}

EndpointModule::Json BookModule::book(qint64 id) const { return _state.value(bookModuleName(), QString(), bookKey(id)); }

// A book without a stored list has no members, so isMember() is false for unknown and deleted
// books.
QStringList BookModule::members(qint64 id) const {
    QStringList out;
    for (const Json& uid : _state.value(bookModuleName(), QString(), bookMembersKey(id), Json::array()))
        if (uid.is_string()) out.append(QString::fromStdString(uid.get<std::string>()));
    return out;
}

bool BookModule::isMember(qint64 id, const QString& uid) const { return members(id).contains(uid); }

// The name and avatar come from the account's profile at the time of the request; both are null
// when there is no profile.
EndpointModule::Json BookModule::memberEntry(const QString& member, qint64 bookId) const {
    const Json profile = _state.value(QStringLiteral("account"), member, QStringLiteral("profile"));
    return {{"id", member.toStdString()},
            {"bookid", bookId},
            {"name", profile.is_object() ? profile.value("name", Json()) : Json()},
            {"avatar", profile.is_object() ? profile.value("avatar", Json()) : Json()}};
}

// Builds the default book from fixed values and whatever the user has changed. It has no shared
// row, so book() and bookFor() cannot supply it.
EndpointModule::Json BookModule::defaultBookFor(const QString& uid, bool chinese) const {
    const Json stored = _state.value(bookModuleName(), uid, bookModuleDefaultKey(), Json::object());
    Json b;
    b["bookid"] = kBookModuleDefaultId;
    b["userid"] = uid.toStdString();
    b["name"] = stored.contains("name") ? stored["name"] : Json(chinese ? "初始账本" : "Initial Book");
    b["cover"] = stored.contains("cover") ? stored["cover"] : Json();
    b["createtime"] = 0;
    b["sort"] = 0;
    b["type"] = stored.contains("type") ? stored["type"] : Json();
    b["typename"] = stored.contains("typename") ? stored["typename"] : Json();
    // The config is JSON kept as text, hence the string "{}" and not an empty object.
    b["config"] = stored.contains("config") ? stored["config"] : Json("{}");
    b["visible"] = 1;
    b["membercount"] = 1;
    b["memberid"] = uid.toStdString();
    return b;
}

// Adds the fields that differ by user to the shared book. They are worked out for each reply, so
// one member hiding a book does not hide it for the others.
EndpointModule::Json BookModule::bookFor(const QString& uid, qint64 id) const {
    Json b = book(id);
    // Null tells book/list to skip an id that is still in the user's order although its book is
    // gone.
    if (!b.is_object()) return nullptr;
    const Json hidden = collection(bookModuleName(), uid, QStringLiteral("hidden"));
    b["visible"] = bookListHas(hidden, id) ? 0 : 1;
    b["membercount"] = int(members(id).size());
    b["memberid"] = uid.toStdString();
    return b;
}

// Makes a new book owned by the user, who is its only member. The source is either the "v" of a
// request or an existing book being copied; a copy takes over its look, type and config, but no
// bills, categories or members.
EndpointModule::Json BookModule::createBook(const QString& uid, const Json& source, bool chinese) {
    const qint64 id = newId();
    Json b;
    b["bookid"] = id;
    b["userid"] = uid.toStdString();
    b["name"] = JsonFields::text(source, "name", QStringLiteral("Book")).toStdString();
    b["cover"] = source.contains("cover") ? source["cover"] : Json();
    b["createtime"] = QDateTime::currentSecsSinceEpoch();
    b["sort"] = 0;
    b["type"] = source.contains("type") ? source["type"] : Json();
    b["typename"] = source.contains("typename") ? source["typename"] : Json();
    bookTakeTypeName(b, chinese);
    Json config = Json::object();
    // A request brings "range", an existing book brings "config"; the range wins if both are
    // there.
    if (source.contains("range") && !source["range"].is_null()) config["range"] = source["range"];
    else if (source.contains("config")) config = source["config"];
    // A config that is already text is kept, since dumping it again would wrap the JSON in a
    // second layer of quotes.
    b["config"] = config.is_string() ? config : Json(config.dump());
    _state.put(bookModuleName(), QString(), bookKey(id), b);
    _state.put(bookModuleName(), QString(), bookMembersKey(id), bookIdList({uid}));
    Json order = collection(bookModuleName(), uid, QStringLiteral("order"));
    order.push_back(id);
    setCollection(bookModuleName(), uid, QStringLiteral("order"), order);
    return bookFor(uid, id);
}

ServerReply BookModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    const bool chinese = DefaultCategories::wantsChinese(request.header(QStringLiteral("Clang")));
    if (path == QLatin1String("book/typeList")) {
        return ok(listData(bookTypes(chinese)));
    }
    if (path == QLatin1String("settings/headimages")) {
        Json list = Json::array();
        // These are the names BookCoverModule draws, so the 8 has to stay in step with its kCount.
        for (int i = 1; i <= 8; ++i) list.push_back(QStringLiteral("bookcover_%1.png").arg(i).toStdString());
        return ok(listData(list));
    }
    if (path == QLatin1String("book/list")) {
        // -1, also used when "t" cannot be read, lists shown and hidden books alike.
        const qint64 visibility = intField(request, "t").value_or(-1);
        Json order = collection(bookModuleName(), uid, QStringLiteral("order"));
        // The default book is put in front for this reply only; it enters the stored order with
        // the first reorder.
        if (!bookListHas(order, kBookModuleDefaultId)) order.insert(order.begin(), kBookModuleDefaultId);
        Json list = Json::array();
        int position = 0;
        for (const Json& id : order) {
            if (!id.is_number_integer()) continue;
            const qint64 bookId = id.get<qint64>();
            Json b = bookId == kBookModuleDefaultId ? defaultBookFor(uid, chinese) : bookFor(uid, bookId);
            // Deleting or leaving a book does not take it out of the stored orders, so stale ids
            // are dropped here.
            if (!b.is_object() || (bookId != kBookModuleDefaultId && !isMember(bookId, uid))) continue;
            // The user's own order, as "book/reorder" left it.
            b["sort"] = position++;
            // Filtered after the position was counted, so "sort" is the same for every "t": of
            // three books with the middle one hidden, the shown ones carry 0 and 2.
            if (visibility != -1 && JsonFields::storedInt(b, "visible", 1) != visibility) continue;
            list.push_back(b);
        }
        return ok(listData(list));
    }
    if (path == QLatin1String("book/submit")) {
        const auto v = jsonField(request, "v");
        if (!v || !v->is_object()) return refuse(QStringLiteral("v must be a JSON object"));
        JsonFields::check(*v, {{"name", "s"}, {"cover", "s"}, {"type", "i"}, {"typename", "s"}}, "v");
        const auto id = v->contains("bookid") ? readJsonId((*v)["bookid"]) : std::nullopt;
        // -1 edits the default book and a positive id edits a stored one; anything else, a missing
        // or unreadable id included, creates a new book.
        if (id && *id == kBookModuleDefaultId) {
            Json stored = _state.value(bookModuleName(), uid, bookModuleDefaultKey(), Json::object());
            for (const char* key : {"name", "cover", "type", "typename"})
                if (v->contains(key)) stored[key] = (*v)[key];
            bookTakeTypeName(stored, chinese);
            // A new range replaces the whole config, not just one entry of it.
            if (v->contains("range")) stored["config"] = Json{{"range", (*v)["range"]}}.dump();
            _state.put(bookModuleName(), uid, bookModuleDefaultKey(), stored);
            return ok(Json{{"v", defaultBookFor(uid, chinese)}});
        }
        if (!id || *id <= 0) return ok(Json{{"v", createBook(uid, *v, chinese)}});
        // A missing book and a foreign one are answered differently here: only the owner gets past
        // the next two checks, so no separate membership test is made.
        Json b = book(*id);
        if (!b.is_object()) return notFound(QStringLiteral("book"));
        if (JsonFields::storedText(b, "userid") != uid.toStdString())
            return refuse(QStringLiteral("Only the book's owner may change it"));
        for (const char* key : {"name", "cover", "type", "typename"})
            if (v->contains(key)) b[key] = (*v)[key];
        bookTakeTypeName(b, chinese);
        if (v->contains("range")) b["config"] = Json{{"range", (*v)["range"]}}.dump();
        _state.put(bookModuleName(), QString(), bookKey(*id), b);
        return ok(Json{{"v", bookFor(uid, *id)}});
    }
    if (path == QLatin1String("book/reorder")) {
        const auto ids = jsonField(request, "v");
        if (!ids || !ids->is_array()) return refuse(QStringLiteral("v must be a list of ids"));
        Json order = collection(bookModuleName(), uid, QStringLiteral("order"));
        // Added before sorting, so the default book can be moved like the others and its place is
        // stored.
        if (!bookListHas(order, kBookModuleDefaultId)) order.insert(order.begin(), kBookModuleDefaultId);
        Json objects = Json::array();
        // reordered() works on objects with an "id", so the bare ids are wrapped for it and
        // unwrapped again below.
        for (const Json& id : order) objects.push_back({{"id", id}});
        Json sorted = Json::array();
        for (const Json& entry : reordered(objects, *ids)) sorted.push_back(entry["id"]);
        setCollection(bookModuleName(), uid, QStringLiteral("order"), sorted);
        return ok();
    }
    if (path == QLatin1String("book/infobycode") || path == QLatin1String("book/addbycode"))
        return answerCode(path, uid, request);

    if (path == QLatin1String("data/mergebook")) return mergeBook(uid, request, chinese);
    if (path == QLatin1String("data/clearbook")) return clearBook(uid, request);

    // The rest name one book the user must be a member of.
    const char* idField = path == QLatin1String("book/config") ? "did" : path == QLatin1String("book/copy") ? "v" : "bookid";
    // A missing or unreadable id becomes 0, which then has to pass as a stored book like any
    // other.
    const qint64 id = intField(request, idField).value_or(0);
    // Must come before the lookup: the default book has no shared row or member list and would be
    // reported as not found.
    if (id == kBookModuleDefaultId) return answerDefaultBook(path, uid, request, chinese);
    Json b = book(id);
    if (!b.is_object() || !isMember(id, uid)) return notFound(QStringLiteral("book"));
    const bool owner = JsonFields::storedText(b, "userid") == uid.toStdString();

    if (path == QLatin1String("book/config")) {
        const auto v = jsonField(request, "v");
        if (!v || !v->is_object()) return refuse(QStringLiteral("v must be a JSON object"));
        if (!owner) return refuse(QStringLiteral("Only the book's owner may change its settings"));
        if (auto refused = refuseConfig(*v)) return *refused;
        b["config"] = v->dump();
        _state.put(bookModuleName(), QString(), bookKey(id), b);
        return ok();
    }
    // Any member may copy the book; the copy belongs to the one who asked.
    if (path == QLatin1String("book/copy")) return ok(Json{{"v", createBook(uid, b, chinese)}});
    if (path == QLatin1String("book/delete")) {
        if (!owner) return refuse(QStringLiteral("Only the book's owner may delete it"));
        _state.remove(bookModuleName(), QString(), bookKey(id));
        _state.remove(bookModuleName(), QString(), bookMembersKey(id));
        // Without this mark accessOf() would take the id for one never stored and answer Own to
        // every user.
        _state.put(bookModuleName(), QString(), bookGoneKey(id), true);
        // No member pulls the book any more; each device removes its copy.
        if (_bills) _bills->forgetBook(id);
        return ok();
    }
    if (path == QLatin1String("book/visible")) {
        Json hidden = collection(bookModuleName(), uid, QStringLiteral("hidden"));
        Json next = Json::array();
        for (const Json& entry : hidden)
            if (!(entry.is_number_integer() && entry.get<qint64>() == id)) next.push_back(entry);
        // The rebuilt list leaves out this book, so being shorter means that the book was hidden.
        const bool wasHidden = next.size() != hidden.size();
        const std::optional<qint64> wanted = intField(request, "v");
        if (wanted && *wanted != 0 && *wanted != 1) return refuse(QStringLiteral("v must be 0 or 1"));
        // "v" names the wanted state, 1 shown and 0 hidden; without it the state flips. Asking for
        // the current state again changes nothing.
        const bool hide = wanted ? *wanted == 0 : !wasHidden;
        if (hide) next.push_back(id);
        setCollection(bookModuleName(), uid, QStringLiteral("hidden"), next);
        return ok();
    }
    if (path == QLatin1String("book/members")) {
        Json list = Json::array();
        for (const QString& member : members(id)) list.push_back(memberEntry(member, id));
        return ok(listData(list));
    }
    if (path == QLatin1String("book/quit")) {
        const QString leaving = textField(request, "v");
        const bool ownerLeaving = leaving.toStdString() == JsonFields::storedText(b, "userid");
        // The owner can remove anyone but himself, and other members only themselves. The book
        // thus keeps its owner on the member list.
        if (ownerLeaving || (!owner && leaving != uid) || !isMember(id, leaving))
            return refuse(QStringLiteral("This member cannot be removed"));
        QStringList all = members(id);
        all.removeAll(leaving);
        _state.put(bookModuleName(), QString(), bookMembersKey(id), bookIdList(all));
        // A removed member cannot come back with a code he has seen.
        if (leaving != uid) dropCodes(id, true);
        return ok();
    }
    if (path == QLatin1String("book/invitecode")) {
        if (!owner) return refuse(QStringLiteral("Only the book's owner may invite"));
        // Making a code also sweeps out the expired ones of all books, so they do not pile up.
        dropCodes(std::nullopt, false);
        // The alphabet has 32 characters and leaves out I, O, 0 and 1, which are easily confused.
        // The bound of 32 below must match its length.
        static const char kLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
        QString code;
        for (int i = 0; i < 8; ++i) code.append(QLatin1Char(kLetters[QRandomGenerator::system()->bounded(32)]));
        _state.put(bookModuleName(), QString(), QStringLiteral("code/") + code,
                   Json{{"book", id}, {"expires", _clock() + kInviteCodeLifetimeMs}});
        return ok(Json{{"v", code.toStdString()}});
    }
    return notFound(QStringLiteral("path"));
}

// Answers the single-book paths for id -1, whose changes are kept in the user's own row. No owner
// check is needed, as each user reaches only his own.
ServerReply BookModule::answerDefaultBook(const QString& path, const QString& uid, const ServerRequest& request,
                                          bool chinese) {
    if (path == QLatin1String("book/config")) {
        const auto v = jsonField(request, "v");
        if (!v || !v->is_object()) return refuse(QStringLiteral("v must be a JSON object"));
        if (auto refused = refuseConfig(*v)) return *refused;
        Json stored = _state.value(bookModuleName(), uid, bookModuleDefaultKey(), Json::object());
        stored["config"] = v->dump();
        _state.put(bookModuleName(), uid, bookModuleDefaultKey(), stored);
        return ok();
    }
    // The copy is an ordinary stored book with an id of its own, so unlike the default book it can
    // be shared, hidden and deleted. Unless renamed, it keeps the default name in the language of
    // this request.
    if (path == QLatin1String("book/copy")) return ok(Json{{"v", createBook(uid, defaultBookFor(uid, chinese), chinese)}});
    if (path == QLatin1String("book/members")) {
        return ok(listData(Json::array({memberEntry(uid, kBookModuleDefaultId)})));
    }
    // book/delete, book/visible, book/quit, book/invitecode
    return refuse(QStringLiteral("The default book cannot be hidden, shared or deleted"));
}
