/*
 * Converts between flat category rows and a two-level tree. Listing builds the tree from rows
 * sorted by level, and saving flattens parents and children back into one list. Book -1 is shared
 * by all local users, so its rows are narrowed by user id, while other books are read whole.
 * Listing and clearing both take their conditions from bookScope, so a clearing save deletes the
 * same rows that listing that book and type would read.
 */
#include "database/category_dao.h"

#include <QHash>

#include "core/database/db_error.h"
#include "core/database/sqlite_statement.h"
#include "core/database/sqlite_transaction.h"
#include "utils/logger.h"

namespace {

constexpr qint64 kLocalBook = -1;

QList<OrderByCol> sortThenId() { return {{QStringLiteral("sort")}, {QStringLiteral("id")}}; }

void logLoaded(qsizetype count) { logger::logd(QString::fromUtf8("加载db完毕 res=") + QString::number(count)); }

// The conditions of one book's categories of one type: for the local
// default book only the user's.
struct BookScope {
    QStringList wheres;
    SqlArgs args;
};

// The order of the conditions must match the order of the arguments, as the placeholders are bound
// by position. Without a user condition for shared books, clearing one deletes the rows of all its
// members for that type.
BookScope bookScope(const QString& userId, qint64 bookId, int type) {
    if (bookId == kLocalBook) {
        return {{QStringLiteral("userid=?"), QStringLiteral("bookid=?"), QStringLiteral("type=?")},
                {userId, kLocalBook, type}};
    }
    return {{QStringLiteral("bookid=?"), QStringLiteral("type=?")}, {bookId, type}};
}

}  // namespace

CategoryDao::Ptr CategoryDao::parseFromDB(const DbRow& row) const {
    std::optional<Category> category = Category::fromJson(row);
    return category ? std::make_shared<Category>(std::move(*category)) : nullptr;
}

CategoryDao::List CategoryDao::getListByType(const QString& userId, qint64 bookId, int type) const {
    const BookScope scope = bookScope(userId, bookId, type);
    QueryOptions options;
    options.whereEquals = false;
    options.orderCols = {{QStringLiteral("level")}, {QStringLiteral("sort")}, {QStringLiteral("id")}};
    const QList<DbRow> rows = listAllRaw(scope.wheres, scope.args, options);
    if (rows.isEmpty()) return {};
    // Counts the raw rows, including those that parseDB or the level checks below leave out.
    logLoaded(rows.size());

    // Rows come level by level, so every parent is filed before its
    // children.
    List result;
    // Top-level categories by id, sharing their objects with result, so a child added through this
    // map shows up in the returned list. For example, row 5 (level 1, parent -1) is filed under 5,
    // and row 9 (level 2, parent 5) then lands in its subList.
    QHash<qint64, Ptr> parents;
    for (const Ptr& category : parseDB(rows)) {
        // A missing level or parent counts as 0, which fits neither branch below, so such a row is
        // logged and dropped.
        const int level = category->level.value_or(0);
        const qint64 parentId = category->parentId.value_or(0);
        if (level == 1 && parentId == -1) {
            result.append(category);
            parents.insert(*category->id, category);
        } else if (level == 2 && parentId > 0) {
            const Ptr parent = parents.value(parentId);
            // A child whose parent is not in this book and type is dropped without a log line.
            if (!parent) continue;
            // subList stays unset for a parent without children; it is created with the first
            // child.
            if (!parent->subList) parent->subList.emplace();
            // Stored as a copy, since subList holds values and not shared pointers.
            parent->subList->append(*category);
        } else {
            logger::logd(QStringLiteral("==============WRONG CATEGORY:") + category->toString());
        }
    }
    return result;
}

CategoryDao::List CategoryDao::getSubList(const QString& userId, qint64 parentId) const {
    QueryOptions options;
    options.whereEquals = false;
    options.orderCols = sortThenId();
    const QList<DbRow> rows = listAllRaw({QStringLiteral("userid=?"), QStringLiteral("parentid=?"),
                                          QStringLiteral("level=?")},
                                         {userId, parentId, 2}, options);
    if (rows.isEmpty()) return {};
    logLoaded(rows.size());
    return parseDB(rows);
}

// Unlike getSubList this does not filter by user, and it reads the id column alone, so no Category
// objects are built.
QList<qint64> CategoryDao::getSubListIds(qint64 parentId) const {
    SqliteStatement statement(database(),
                              QStringLiteral("SELECT id FROM category WHERE parentid=? AND level=? ORDER BY sort,id"));
    statement.bindAll({parentId, 2});
    QList<qint64> ids;
    while (statement.step()) {
        if (!statement.columnIsNull(0)) ids.append(statement.columnInt64(0));
    }
    if (!ids.isEmpty()) logLoaded(ids.size());
    return ids;
}

CategoryDao::Ptr CategoryDao::findDefaultCategory(const QString& userId, qint64 bookId, int type) const {
    QStringList wheres;
    SqlArgs args;
    if (bookId == kLocalBook) {
        // Bare column names suffice here because whereEquals keeps its default, unlike in the
        // listings above, which write out each "=?".
        wheres = {QStringLiteral("bookid"), QStringLiteral("userid"), QStringLiteral("editable"), QStringLiteral("type")};
        args = {kLocalBook, userId, 0, type};
    } else {
        wheres = {QStringLiteral("bookid"), QStringLiteral("editable"), QStringLiteral("type")};
        args = {bookId, 0, type};
    }
    QueryOptions options;
    options.limit = 1;
    const List found = listAll(wheres, args, options);
    return found.isEmpty() ? nullptr : found.first();
}

void CategoryDao::saveNewList(const QString& userId, const List& categories, int type, bool clearFirst) const {
    List flat;
    flat.reserve(categories.size());
    for (const Ptr& category : categories) {
        if (!category) continue;
        flat.append(category);
        if (category->getSubListCount() > 0) {
            // Children are copied into records of their own, as the base class saves shared
            // pointers. A parent with three children followed by one with none gives five entries.
            for (const Category& sub : *category->subList) flat.append(std::make_shared<Category>(sub));
        }
    }
    if (!clearFirst) {
        // Without clearing, stored categories that are not in the list stay.
        saveAll(flat);
        return;
    }
    // Checked after flattening, so a list holding nothing but nulls is refused as well, before
    // anything is deleted.
    if (flat.isEmpty()) {
        throw DbError::misuse(QStringLiteral("Replacing categories needs at least one category to name the book"));
    }

    // The first category speaks for the whole list, and one without a book id means the local
    // book. Callers must pass categories of a single book and of the given type, because rows of
    // another book or type would be saved without their old ones being cleared.
    const qint64 bookId = flat.first()->bookId.value_or(kLocalBook);
    const BookScope scope = bookScope(userId, bookId, type);
    // Covers both the delete and the save, so the old categories are not given up unless the new
    // ones are stored.
    SqliteTransaction transaction(database());
    const int count = deleteAll(scope.wheres, scope.args, false);
    logger::logd(QString::fromUtf8("删除 count=") + QString::number(count) + QStringLiteral(" userId=") + userId +
                 QStringLiteral(" bookId=") + QString::number(bookId) + QStringLiteral(" type=") +
                 QString::number(type));
    saveAll(flat);
    transaction.commit();
}
