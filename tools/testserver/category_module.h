#pragma once

#include <set>
#include <vector>

#include "endpoint_module.h"

class SyncModule;

// The category module: the two-level category tree of each user and book.
// A book's tree starts as the default tree (DefaultCategories) in the
// language of the request that first asks for it; a logged-out request
// (no "uid") gets the default tree with fixed ids and book -1. The local
// book -1 has a tree per user; any other book one tree for all its members.
//   category/listv2         "bookid", optional "t" -> {"list": top-level
//                           categories, each with its "sublist"}
//   category/iconlist       -> {"list": icon groups and icons}
//   category/submitv2       "v" name, "t", "icon", optional "bookid", "did"
//                           (editing), "parentid" -> the category
//   category/submitmultiple "v" icons, "t", optional "bookid", "parentid" ->
//                           {"list", "repeats": [{"name", "icon"}] already there}
//   category/deletecheckv2  "did" -> {"count": the user's bills of it,
//                           "other": everyone else's} (the sync module's
//                           bill store)
//   category/deletev2       "did", optional "newcateid" -> {"v": 1}; the
//                           bills move to "newcateid" (into its book only
//                           the user's), each a change the next pull
//                           brings; refused for the default category,
//                           for bills without a replacement, and for only
//                           others' bills with a replacement in another book
//   category/movesubcate    "uid", "did", "parentid" -> the category
//   category/changelevel    "did", optional "parentid" -> the category
//   category/reorder2       "v" ids in order
class CategoryModule final : public EndpointModule {
public:
    // `bills` is the sync module's bill store, which the delete check
    // counts in and a delete moves bills in.
    CategoryModule(ServerState& state, SyncModule* bills);

    // The book's stored tree (flat records), or null when it has none yet;
    // and its update. For the modules that add categories (the import, a
    // book's merge): a shared book's tree is stored only through it, which
    // keeps the index of its ids.
    static const Json* storedTree(const ServerState& state, const QString& uid, qint64 book);
    static void storeTree(ServerState& state, const QString& uid, qint64 book, const Json& list);

protected:
    // The update with the tree it replaces (null: none), whose ids leave
    // the index.
    static void storeTree(ServerState& state, const QString& uid, qint64 book, const Json& list, const Json* before);

    ServerReply answer(const QString& path, const ServerRequest& request) override;

private:
    // The user's categories of the book, made from the default tree on
    // first use.
    Json bookCategories(const QString& uid, qint64 book, const ServerRequest& request);
    // Where the category of the id is: book and index; none when unknown.
    std::optional<std::pair<qint64, int>> locate(const QString& uid, qint64 id) const;
    // The keys of the shared books' trees that hold any of the ids (by the
    // index), with their trees.
    ServerState::Rows sharedTreesWith(const std::vector<qint64>& ids) const;
    // The ids of a tree's categories.
    static std::set<qint64> idsOf(const Json& list);
    // Adds the shared books' trees stored before there was an index to it.
    void indexStoredTrees();
    void save(const QString& uid, qint64 book, const Json& list);
    // False for a shared book the user is no member of.
    bool mayUse(const QString& uid, qint64 book) const;
    // The bills of the category in the sync store: the user's, and everyone
    // else's.
    std::pair<qint64, qint64> billCounts(const QString& uid, qint64 id) const;
    // Gives the category's bills the replacement (and, for a replacement in
    // another book, the user's bills that book).
    void moveBills(const QString& uid, qint64 id, qint64 replacement, std::optional<qint64> newBook);

    SyncModule* _bills;
};
