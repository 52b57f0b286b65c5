/*
 * Maps the categories used by ownerless bills to categories of the account that takes the bills
 * over. For each used pair of book and category it looks up the local row, reads the account's
 * tree of that book once, and matches by type and name, going through the parent for a
 * subcategory. What has no match is submitted to the server, stored locally and added to the tree
 * in memory, so later pairs can find it. The result is a list of moves for the caller to apply;
 * the bills are not changed here.
 */
#include "account/guest_categories.h"

#include <QHash>
#include <QSet>

#include "core/network/api/category_api.h"
#include "database/category_dao.h"
#include "utils/logger.h"

namespace guest_categories {
namespace {

void guestCategoriesLog(const QString& text) { logger::logd(QStringLiteral("Guest categories: ") + text); }

// The account's tree of one book as the server gave it, kept up to date with
// what is made here.
struct AccountTree {
    QList<Category> tops;

    // The first match wins. The pointer leads into `tops`, so an append to that list can make it
    // invalid.
    Category* top(int type, const QString& name) {
        for (Category& c : tops)
            if (c.type == type && c.name.value_or(QString()) == name) return &c;
        return nullptr;
    }
};

// Local-book rows are told apart by their user: the account's, whatever the
// server wrote on them.
Category ownedBy(Category category, const QString& userId) {
    // A missing book id counts as the local book, -1. Rows of other books keep the user the server
    // gave them.
    if (category.bookId.value_or(-1) == -1) {
        category.userid = userId;
        if (category.subList)
            for (Category& sub : *category.subList) sub.userid = userId;
    }
    return category;
}

QCoro::Task<std::optional<AccountTree>> readTree(const QString& userId, qint64 bookId) {
    const APIResult result = co_await CategoryAPI().list(userId, bookId, -1);
    const auto* list = result.isSuccess() ? result.dataAs<QList<Category>>() : nullptr;
    if (!list) {
        guestCategoriesLog(QStringLiteral("the tree of book %1 was not read").arg(bookId));
        co_return std::nullopt;
    }
    AccountTree tree;
    CategoryDao::List rows;
    for (const Category& category : *list) {
        tree.tops.append(ownedBy(category, userId));
        rows.append(std::make_shared<Category>(tree.tops.last()));
    }
    // An empty tree is a valid answer, but nothing is stored for it; only a failed read gives
    // none.
    if (!rows.isEmpty()) CategoryDao().saveNewList(userId, rows, -1, false);
    co_return tree;
}

// Makes the category on the server and stores what it returned.
QCoro::Task<std::optional<Category>> make(const QString& userId, qint64 bookId, qint64 parentId, const Category& like) {
    const APIResult result = co_await CategoryAPI().submit(userId, bookId, parentId, 0, like.name.value_or(QString()),
                                                           like.icon.value_or(QString()), like.type);
    const Category* made = result.isSuccess() ? result.dataAs<Category>() : nullptr;
    // A reply without an id is a failure too, because the bills need an id to point to.
    if (!made || !made->id) {
        guestCategoriesLog(QStringLiteral("\"%1\" was not made").arg(like.name.value_or(QString())));
        co_return std::nullopt;
    }
    Category row = ownedBy(*made, userId);
    CategoryDao().insertOrReplace(row);
    co_return row;
}

}  // namespace

// An empty user gives an empty list, which means nothing to move; none means the takeover must
// wait. Categories made before a failure are not undone.
QCoro::Task<std::optional<QList<BillCategoryMove>>> prepare(QString userId) {
    QList<BillCategoryMove> moves;
    if (userId.isEmpty()) co_return moves;
    try {
        const QList<std::pair<qint64, qint64>> uses = BillDao().ownerlessCategories();
        QHash<qint64, AccountTree> trees;
        for (const auto& [bookId, categoryId] : uses) {
            const CategoryDao::Ptr guest = CategoryDao().findById(categoryId);
            // A category this device never held stays as it is.
            if (!guest || !guest->id) continue;
            // Several uses of one book share a single read, and with it the categories added
            // during this run.
            if (!trees.contains(bookId)) {
                std::optional<AccountTree> tree = co_await readTree(userId, bookId);
                if (!tree) co_return std::nullopt;
                trees.insert(bookId, std::move(*tree));
            }
            // Looked up afresh for each use, after the insert, because growing a QHash can move
            // its values.
            AccountTree& tree = trees[bookId];
            // The account already knows this id, so the bills can keep it.
            if (categoryTreeHolds(tree.tops, categoryId)) continue;

            // The top-level category: the guest's own, or its parent.
            CategoryDao::Ptr guestTop = guest;
            // A row without a level counts as top-level. A subcategory whose parent is gone
            // locally is skipped and gets no move.
            if (guest->level.value_or(1) == 2) {
                guestTop = CategoryDao().findById(guest->parentId.value_or(-1));
                if (!guestTop) continue;
            }
            const QString topName = guestTop->name.value_or(QString());
            Category* top = tree.top(guest->type, topName);
            if (!top) {
                std::optional<Category> made = co_await make(userId, bookId, -1, *guestTop);
                if (!made) co_return std::nullopt;
                tree.tops.append(std::move(*made));
                // Taken again from the list, since the append may have moved its elements.
                top = &tree.tops.last();
            }
            qint64 target = *top->id;
            // The pointers differ only when a parent was looked up above, that is, for a
            // subcategory.
            if (guest != guestTop) {
                const QString subName = guest->name.value_or(QString());
                // With several subcategories of the same name the last one wins, unlike the
                // top-level search.
                std::optional<qint64> found;
                if (top->subList)
                    for (const Category& sub : *top->subList)
                        if (sub.name.value_or(QString()) == subName) found = sub.id;
                if (!found) {
                    const qint64 topId = *top->id;
                    std::optional<Category> made = co_await make(userId, bookId, topId, *guest);
                    if (!made) co_return std::nullopt;
                    // The list may have grown meanwhile: find the parent again.
                    Category* parent = nullptr;
                    for (Category& c : tree.tops)
                        if (c.id == topId) parent = &c;
                    if (parent) {
                        // Kept in memory so a name is made once: if guest ids 5 and 9 are both
                        // "Tea" under the same "Food", the first makes it and the second finds it,
                        // and both move to one id.
                        if (!parent->subList) parent->subList.emplace();
                        parent->subList->append(*made);
                    }
                    found = made->id;
                }
                target = *found;
            }
            moves.append({bookId, categoryId, target});
        }
    } catch (const std::exception& error) {
        guestCategoriesLog(QStringLiteral("failed: ") + QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
    if (!moves.isEmpty()) guestCategoriesLog(QStringLiteral("%1 category(ies) of the account taken").arg(moves.size()));
    co_return moves;
}

}  // namespace guest_categories
