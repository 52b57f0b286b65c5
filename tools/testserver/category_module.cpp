/*
 * Answers the category requests from flat lists of records, one list for each book, and nests them
 * only for the listing reply. A request that names just a category id goes through locate, which
 * looks in the user's own lists first and then in shared books' lists found by an index from id to
 * books. Changed lists go back through storeTree, which brings that index up to date before it
 * writes the list; reordering writes directly because it changes no ids. Deleting also reads and
 * moves bills in the sync module's store.
 */
#include "category_module.h"

#include <algorithm>
#include <vector>

#include "json_fields.h"

#include "default_categories.h"
#include "sync_module.h"

namespace {

const QString& categoryModuleName() {
    static const QString name = QStringLiteral("category");
    return name;
}

// The number starts after the five characters of "book/", and every key.mid(5) here relies on
// that: "book/12" gives 12 and "book/-1" gives -1. A change of the prefix has to change those
// places too.
QString categoryBookKey(qint64 book) { return QStringLiteral("book/%1").arg(book); }

// Which shared books' trees hold a category: rows of their own user, by
// the category's id, each the sorted list of the books' ids. A request
// finds a category of a shared book through them, not by reading every
// shared book's tree; "indexed" marks a store whose older trees are in it.
const QString& categoryIdsUser() {
    static const QString user = QStringLiteral("ids");
    return user;
}

QString categoryIdsKey(qint64 id) { return QString::number(id); }

// Lies among the id rows of the same user; those keys are plain numbers, so this word cannot clash
// with one.
const QString& categoryIndexedKey() {
    static const QString key = QStringLiteral("indexed");
    return key;
}

// Whose rows hold a book's tree: the local book -1 is each user's own, any
// other book's tree is one for all of its members (stored without a user).
QString categoryTreeOwner(const QString& uid, qint64 book) { return book > 0 ? QString() : uid; }

// The members of a book as the book module keeps them; none when the book
// module does not know the book.
std::optional<QStringList> categoryBookMembers(const ServerState& state, qint64 book) {
    const nlohmann::ordered_json* members =
        state.find(QStringLiteral("book"), QString(), QStringLiteral("members/%1").arg(book));
    // No list and an empty list mean different things to mayUse: the first admits everyone, the
    // second nobody.
    if (!members || !members->is_array()) return std::nullopt;
    QStringList out;
    for (const auto& uid : *members)
        if (uid.is_string()) out.append(QString::fromStdString(uid.get<std::string>()));
    return out;
}

// The categories in their order: by "sort", then as stored.
std::vector<nlohmann::ordered_json> categoriesInOrder(std::vector<nlohmann::ordered_json> list) {
    // A category without "sort" counts as 0. The sort has to be stable, or categories with equal
    // numbers could change places.
    std::stable_sort(list.begin(), list.end(), [](const nlohmann::ordered_json& a, const nlohmann::ordered_json& b) {
        return a.value("sort", 0) < b.value("sort", 0);
    });
    return list;
}

// Top-level categories (of the type, when given), each with its "sublist",
// each level in its order.
nlohmann::ordered_json categoryTree(const nlohmann::ordered_json& flat, std::optional<qint64> type) {
    std::vector<nlohmann::ordered_json> tops;
    for (const auto& c : flat) {
        // A record without a level counts as top-level. Subcategories are reached only through
        // their parent below, so one whose parent is not among the tops is left out of the reply.
        if (c.value("level", 1) != 1) continue;
        if (type && c.value("type", 0) != *type) continue;
        tops.push_back(c);
    }
    nlohmann::ordered_json tree = nlohmann::ordered_json::array();
    for (nlohmann::ordered_json top : categoriesInOrder(std::move(tops))) {
        std::vector<nlohmann::ordered_json> subs;
        // The type filter is not applied here: a subcategory comes along with its parent. The
        // differing defaults, -1 and 0, keep a record without "parentid" from matching a parent
        // without "id".
        for (const auto& sub : flat)
            if (sub.value("level", 1) == 2 && sub.value("parentid", qint64(-1)) == top.value("id", qint64(0)))
                subs.push_back(sub);
        top["sublist"] = nlohmann::ordered_json::array();
        for (const auto& sub : categoriesInOrder(std::move(subs))) top["sublist"].push_back(sub);
        tree.push_back(std::move(top));
    }
    return tree;
}

}  // namespace

CategoryModule::CategoryModule(ServerState& state, SyncModule* bills)
    : EndpointModule(state, {
                                {"category/listv2", "", "uid bookid t"},
                                {"category/iconlist", ""},
                                {"category/submitv2", "uid v t", "parentid did bookid icon"},
                                {"category/submitmultiple", "uid v t", "parentid did bookid"},
                                {"category/deletecheckv2", "uid did"},
                                {"category/deletev2", "uid did", "newcateid"},
                                {"category/movesubcate", "uid did parentid"},
                                {"category/changelevel", "uid did", "parentid"},
                                {"category/reorder2", "uid v"},
                            }),
      _bills(bills) {
    // Has to run before the first request, because shared trees are found by category id only
    // through the index.
    indexStoredTrees();
}

void CategoryModule::indexStoredTrees() {
    if (_state.find(categoryModuleName(), categoryIdsUser(), categoryIndexedKey())) return;
    // Once, in one transaction.
    _state.begin();
    for (const auto& [key, list] : _state.rows(categoryModuleName(), QString(), QStringLiteral("book/"))) {
        const qint64 book = key.mid(5).toLongLong();
        // The null says that nothing was indexed before, so every id of the tree is added. The
        // overload without it would compare the stored tree with itself, find no difference and
        // index nothing.
        if (book > 0) storeTree(_state, QString(), book, list, nullptr);
    }
    // Written even when there were no shared trees, and inside the same transaction as the rows it
    // vouches for.
    _state.put(categoryModuleName(), categoryIdsUser(), categoryIndexedKey(), true);
    _state.commit();
}

// Anything but an array gives an empty set, and items without a readable id are passed over. An id
// that occurs twice counts once.
std::set<qint64> CategoryModule::idsOf(const Json& list) {
    std::set<qint64> ids;
    if (!list.is_array()) return ids;
    for (const Json& item : list)
        if (item.is_object() && item.contains("id"))
            if (const auto id = readJsonId(item["id"])) ids.insert(*id);
    return ids;
}

// Membership is not checked here; callers ask mayUse for each tree. The set of books makes a tree
// that holds several of the ids appear once, and a book that has no stored tree is skipped.
ServerState::Rows CategoryModule::sharedTreesWith(const std::vector<qint64>& ids) const {
    std::set<qint64> books;
    for (const qint64 id : ids)
        for (const Json& book : _state.value(categoryModuleName(), categoryIdsUser(), categoryIdsKey(id), Json::array()))
            if (book.is_number_integer()) books.insert(book.get<qint64>());
    ServerState::Rows trees;
    for (const qint64 book : books)
        if (const Json* tree = _state.find(categoryModuleName(), QString(), categoryBookKey(book)))
            trees.emplace(categoryBookKey(book), *tree);
    return trees;
}

CategoryModule::Json CategoryModule::bookCategories(const QString& uid, qint64 book, const ServerRequest& request) {
    const bool chinese = DefaultCategories::wantsChinese(request.header(QStringLiteral("Clang")));
    // Without a user nothing is saved and no new ids are drawn; the null in place of the id maker
    // leaves the default tree its fixed ids.
    if (uid.isEmpty()) return DefaultCategories::build(QString(), -1, chinese, nullptr);
    // A stored list that is empty still counts as stored, so it is not replaced by the defaults.
    if (const Json* stored = storedTree(_state, uid, book)) return *stored;
    Json list = DefaultCategories::build(uid, book, chinese, [this] { return newId(); });
    // Saved at once, even for a mere listing, so that the ids just handed out are still valid in
    // the user's next request.
    save(uid, book, list);
    return list;
}

void CategoryModule::save(const QString& uid, qint64 book, const Json& list) { storeTree(_state, uid, book, list); }

const CategoryModule::Json* CategoryModule::storedTree(const ServerState& state, const QString& uid, qint64 book) {
    return state.find(categoryModuleName(), categoryTreeOwner(uid, book), categoryBookKey(book));
}

void CategoryModule::storeTree(ServerState& state, const QString& uid, qint64 book, const Json& list) {
    storeTree(state, uid, book, list, storedTree(state, uid, book));
}

// Only ids that entered or left the tree touch the index. With {5, 6} before and {6, 7} now, the
// book leaves the row of 5, joins the row of 7, and the row of 6 is not written.
void CategoryModule::storeTree(ServerState& state, const QString& uid, qint64 book, const Json& list,
                               const Json* before) {
    if (book > 0) {
        // Both id sets are taken before anything is written, since "before" may point at the
        // stored tree that the last line replaces.
        const std::set<qint64> was = before ? idsOf(*before) : std::set<qint64>();
        const std::set<qint64> is = idsOf(list);
        // Rebuilds one id's list of books in ascending order. Adding book 5 to [3, 9] gives [3, 5,
        // 9], and taking it out again gives [3, 9]. The book's own old entry is dropped first, so
        // it cannot appear twice.
        const auto update = [&state, book](qint64 id, bool holds) {
            const QString key = categoryIdsKey(id);
            Json books = state.value(categoryModuleName(), categoryIdsUser(), key, Json::array());
            if (!books.is_array()) books = Json::array();
            Json next = Json::array();
            bool placed = false;
            for (const Json& other : books) {
                if (!other.is_number_integer() || other.get<qint64>() == book) continue;
                if (holds && !placed && other.get<qint64>() > book) {
                    next.push_back(book);
                    placed = true;
                }
                next.push_back(other);
            }
            // Reached unplaced when no larger book number follows, or when the list was empty.
            if (holds && !placed) next.push_back(book);
            // An id that no shared tree holds any more loses its row instead of keeping an empty
            // list.
            if (next.empty()) state.remove(categoryModuleName(), categoryIdsUser(), key);
            else state.put(categoryModuleName(), categoryIdsUser(), key, next);
        };
        for (const qint64 id : was)
            if (!is.count(id)) update(id, false);
        for (const qint64 id : is)
            if (!was.count(id)) update(id, true);
    }
    // Books of 0 or below come straight here: their trees lie under the user and are searched
    // directly, without the index.
    state.put(categoryModuleName(), categoryTreeOwner(uid, book), categoryBookKey(book), list);
}

// Local books are open to their user. A shared book without a member list is open to every user,
// since there is nothing to check against.
bool CategoryModule::mayUse(const QString& uid, qint64 book) const {
    if (book <= 0) return true;
    const std::optional<QStringList> members = categoryBookMembers(_state, book);
    return !members || members->contains(uid);
}

// The user's own trees come first and win if an id is in both places. The index in the result is a
// position in the stored list, so it holds only until that list is changed.
std::optional<std::pair<qint64, int>> CategoryModule::locate(const QString& uid, qint64 id) const {
    for (const QString& owner : {uid, QString()}) {
        const ServerState::Rows trees = owner.isEmpty() ? sharedTreesWith({id}) : _state.rows(categoryModuleName(), owner);
        for (const auto& [key, list] : trees) {
            const qint64 book = key.mid(5).toLongLong();
            if (owner.isEmpty() && !mayUse(uid, book)) continue;
            const int index = indexById(list, id);
            if (index >= 0) return std::make_pair(book, index);
        }
    }
    return std::nullopt;
}

// The listing, reorder and submit branches return on their own. The delete, move and level
// requests fall through to the end, where they share one lookup of the category in "did".
ServerReply CategoryModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    if (path == QLatin1String("category/iconlist"))
        return ok(listData(DefaultCategories::icons(DefaultCategories::wantsChinese(request.header(QStringLiteral("Clang"))))));
    if (path == QLatin1String("category/listv2")) {
        // A request without a book means the user's local book.
        const qint64 book = intField(request, "bookid").value_or(-1);
        if (!mayUse(uid, book)) return refuse(QStringLiteral("Not a member of this book"));
        return ok(listData(categoryTree(bookCategories(uid, book, request), intField(request, "t"))));
    }
    if (path == QLatin1String("category/reorder2")) {
        const auto order = jsonField(request, "v");
        if (!order || !order->is_array()) return refuse(QStringLiteral("v must be a list of ids"));
        // Gathered ahead of the loop because the index lookup for shared trees needs the ids.
        // Entries that are not ids are skipped here, yet still take up a position below.
        std::vector<qint64> ids;
        for (const Json& entry : *order)
            if (const auto id = readJsonId(entry)) ids.push_back(*id);
        // The ids may be spread over several trees, and each tree that holds some of them is
        // updated.
        for (const QString& owner : {uid, QString()}) {
            const ServerState::Rows trees =
                owner.isEmpty() ? sharedTreesWith(ids) : _state.rows(categoryModuleName(), owner);
            for (const auto& [key, stored] : trees) {
                if (owner.isEmpty() && !mayUse(uid, key.mid(5).toLongLong())) continue;
                Json list = stored;
                bool changed = false;
                for (size_t i = 0; i < order->size(); ++i) {
                    const auto id = readJsonId((*order)[i]);
                    const int index = id ? indexById(list, *id) : -1;
                    if (index >= 0) {
                        // The number is the position in the request, not in the tree. For [40, 12,
                        // 33] with 12 in another tree, this tree gets 0 and 2; the gap does no
                        // harm, as only the order counts. Categories not named keep their number.
                        list[size_t(index)]["sort"] = int(i);
                        changed = true;
                    }
                }
                // Written past storeTree on purpose of its content: only "sort" changed, so the
                // index of ids still fits.
                if (changed) _state.put(categoryModuleName(), owner, key, list);
            }
        }
        return ok();
    }
    if (path == QLatin1String("category/submitv2") || path == QLatin1String("category/submitmultiple")) {
        qint64 type = intField(request, "t").value_or(0);
        if (type != 0 && type != 1) return refuse(QStringLiteral("t must be 0 or 1"));
        const qint64 parent = intField(request, "parentid").value_or(-1);
        const auto did = intField(request, "did");
        qint64 book = intField(request, "bookid").value_or(-1);
        // When editing, the book where the category lies replaces the "bookid" of the request, so
        // the list loaded below is the one that holds it.
        if (did && *did > 0) {
            const auto where = locate(uid, *did);
            if (!where) return notFound(QStringLiteral("category"));
            book = where->first;
        }
        if (!mayUse(uid, book)) return refuse(QStringLiteral("Not a member of this book"));
        Json list = bookCategories(uid, book, request);
        if (parent > 0) {
            // The parent is looked up in this book's list only, so a subcategory cannot hang under
            // a category of another book.
            const int parentIndex = indexById(list, parent);
            if (parentIndex < 0) return notFound(QStringLiteral("parent category"));
            // A subcategory is of its parent's type, whatever "t" said.
            type = list[size_t(parentIndex)].value("type", qint64(0));
        }
        // Works on the list as it is at the time of the call: with 30 categories the next one gets
        // "sort" 30 and, once that is appended, the following one 31. "editable" 1 is what lets
        // deletev2 remove it later.
        auto make = [&](const QString& name, const QString& icon) {
            Json c;
            c["id"] = newId();
            c["name"] = name.toStdString();
            c["type"] = type;
            c["sort"] = int(list.size());
            c["icon"] = icon.toStdString();
            c["userid"] = uid.toStdString();
            c["parentid"] = parent > 0 ? parent : -1;
            c["editable"] = 1;
            c["level"] = parent > 0 ? 2 : 1;
            c["bookid"] = book;
            return c;
        };
        if (path == QLatin1String("category/submitv2")) {
            const QString name = textField(request, "v");
            const QString icon = textField(request, "icon");
            // Two categories of one name beside each other (same type, same
            // parent) cannot be told apart in a picker: refused, as the
            // several-at-once call leaves such names out.
            const int editedIndex = did && *did > 0 ? indexById(list, *did) : -1;
            // An edit changes name and icon but not the place, so the siblings are those of the
            // stored category, whatever type or parent the request gives.
            const qint64 siblingsType = editedIndex >= 0 ? JsonFields::storedInt(list[size_t(editedIndex)], "type", 0) : type;
            const qint64 siblingsParent = editedIndex >= 0 ? JsonFields::storedInt(list[size_t(editedIndex)], "parentid", -1)
                                                           : (parent > 0 ? parent : -1);
            for (size_t i = 0; i < list.size(); ++i) {
                const Json& c = list[i];
                // The edited category is no rival to itself; otherwise a change of the icon alone
                // would be refused for its own name.
                if (int(i) == editedIndex || JsonFields::storedInt(c, "type", 0) != siblingsType ||
                    JsonFields::storedInt(c, "parentid", -1) != siblingsParent)
                    continue;
                // Outer spaces are ignored in the comparison, so "Food " collides with "Food"; the
                // name is still stored as it was sent.
                if (QString::fromStdString(JsonFields::storedText(c, "name")).trimmed() == name.trimmed())
                    return refuse(QStringLiteral("A category of this name already exists"));
            }
            Json saved;
            if (did && *did > 0) {
                // The id is in this list, because locate found it in this book above. An empty
                // icon leaves the stored one.
                const int index = indexById(list, *did);
                list[size_t(index)]["name"] = name.toStdString();
                if (!icon.isEmpty()) list[size_t(index)]["icon"] = icon.toStdString();
                saved = list[size_t(index)];
            } else {
                saved = make(name, icon);
                list.push_back(saved);
            }
            save(uid, book, list);
            return ok(saved);
        }
        const auto icons = jsonField(request, "v");
        if (!icons || !icons->is_array()) return refuse(QStringLiteral("v must be a list of icons"));
        Json made = Json::array(), repeats = Json::array();
        for (const Json& icon : *icons) {
            if (!icon.is_object()) continue;
            JsonFields::check(icon, {{"name", "s"}, {"icon", "s"}}, QStringLiteral("v[]"));
            const QString name = JsonFields::text(icon, "name", QString());
            bool present = false;
            // The list already includes the categories made earlier in this loop, so a name given
            // twice in one request is made once and reported once in "repeats".
            for (const Json& c : list)
                if (JsonFields::storedInt(c, "type", 0) == type &&
                    JsonFields::storedInt(c, "parentid", -1) == (parent > 0 ? parent : -1) &&
                    JsonFields::storedText(c, "name") == name.toStdString())
                    present = true;
            if (present) {
                repeats.push_back(Json{{"name", name.toStdString()},
                                       {"icon", JsonFields::text(icon, "icon", QString()).toStdString()}});
                continue;
            }
            Json c = make(name, JsonFields::text(icon, "icon", QString()));
            list.push_back(c);
            made.push_back(c);
        }
        // One write for the whole batch, after the loop.
        save(uid, book, list);
        Json data = listData(made);
        data["repeats"] = repeats;
        return ok(data);
    }

    const qint64 id = intField(request, "did").value_or(0);
    const auto where = locate(uid, id);
    if (!where) return notFound(QStringLiteral("category"));
    const auto [book, index] = *where;
    // A copy to work on. The index from locate fits it because nothing is stored in between.
    Json list = _state.value(categoryModuleName(), categoryTreeOwner(uid, book), categoryBookKey(book));
    const auto [own, others] = billCounts(uid, id);
    if (path == QLatin1String("category/deletecheckv2")) return ok(Json{{"count", own}, {"other", others}});
    if (path == QLatin1String("category/deletev2")) {
        if (list[size_t(index)].value("editable", 1) != 1)
            return refuse(QStringLiteral("The default category cannot be deleted"));
        const qint64 replacement = intField(request, "newcateid").value_or(-1);
        std::optional<std::pair<qint64, int>> target;
        if (replacement > 0) {
            target = locate(uid, replacement);
            if (!target || replacement == id) return notFound(QStringLiteral("new category"));
        }
        // Bills of any user are enough to require a replacement; a category without bills can go
        // without one.
        if ((own > 0 || others > 0) && !target)
            return refuse(QStringLiteral("Choose a new category for the bills of this category"));
        const bool otherBook = target && target->first != book;
        // Into another book only the user's own bills can go. With own 0 and others 3 the move
        // would do nothing, so it is refused; with own 2 and others 3 it goes on and moves the
        // two.
        if (otherBook && own == 0 && others > 0)
            return refuse(QStringLiteral("Others' bills are still in this category"));
        // An empty book tells moveBills to leave "bookid" alone and to move the bills of every
        // user.
        if (target) moveBills(uid, id, replacement, otherBook ? std::optional<qint64>(target->first) : std::nullopt);
        Json kept = Json::array();
        // Its direct subcategories go with it. A record whose parent id cannot be read is kept, as
        // an absent value never equals an id.
        for (const Json& c : list)
            if (readJsonId(c["id"]) != id && readJsonId(c.value("parentid", Json(-1))) != id) kept.push_back(c);
        save(uid, book, kept);
        return ok(Json{{"v", 1}});
    }
    // movesubcate, changelevel
    const qint64 parent = intField(request, "parentid").value_or(-1);
    // A reference into the list, so the changes below are made in the list that is saved. Nothing
    // may be added to the list while it is in use.
    Json& c = list[size_t(index)];
    // The tree has two levels, and the listing would not show a child of a subcategory. So when 7
    // with its subcategory 8 goes under 3, both end up with parent 3.
    if (parent > 0) {
        const int parentIndex = indexById(list, parent);
        if (parentIndex < 0 || parent == id) return notFound(QStringLiteral("parent category"));
        c["parentid"] = parent;
        c["level"] = 2;
        c["type"] = list[size_t(parentIndex)].value("type", 0);
        // Its own subcategories move up with it.
        for (Json& other : list)
            if (readJsonId(other.value("parentid", Json(-1))) == id) other["parentid"] = parent;
    } else {
        // Without a parent the category becomes top-level and keeps the type it had.
        c["parentid"] = -1;
        c["level"] = 1;
    }
    const Json saved = c;
    save(uid, book, list);
    return ok(saved);
}

// Reads through the bills of all users for each call. Without a bill store both counts are 0, and
// a delete then asks for no replacement.
std::pair<qint64, qint64> CategoryModule::billCounts(const QString& uid, qint64 id) const {
    qint64 own = 0, others = 0;
    if (!_bills) return {own, others};
    for (const QString& user : _bills->billUsers())
        for (const Json& bill : _bills->billsOf(user))
            if (readJsonId(bill.value("cateid", Json())) == id) (user == uid ? own : others) += 1;
    return {own, others};
}

void CategoryModule::moveBills(const QString& uid, qint64 id, qint64 replacement, std::optional<qint64> newBook) {
    if (!_bills) return;
    for (const QString& user : _bills->billUsers()) {
        // Into another book only the user's own bills go; others' stay.
        if (newBook && user != uid) continue;
        // Each bill is a copy, edited here and then handed to the sync module.
        for (Json bill : _bills->billsOf(user)) {
            if (readJsonId(bill.value("cateid", Json())) != id) continue;
            bill["cateid"] = replacement;
            // Keeps the bill in the same book as its new category.
            if (newBook) bill["bookid"] = *newBook;
            // A synchronised change: every device of the user pulls it.
            _bills->changeBill(user, std::move(bill));
        }
    }
}
