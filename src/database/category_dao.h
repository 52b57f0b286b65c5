#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "bean/category.h"
#include "database/base_dao.h"

// The category table "category": a two-level tree per book and bill type,
// top-level categories (level 1, parent -1) with their subcategories
// (level 2, parent = the top-level id). Book -1 is the local default book,
// whose categories are told apart per user.
//
// Calls are synchronous; a failing statement throws DbError, so an empty
// result always means "no rows". A row that cannot be read is skipped and
// logged.
class CategoryDao : public BaseDao<Category> {
public:
    QString getTableName() const override { return QStringLiteral("category"); }
    Ptr parseFromDB(const DbRow& row) const override;

    // The top-level categories of the book and type, each with its
    // subcategories in subList; both levels ordered by sort, then id. For
    // book -1 only the user's categories, for any other book every user's.
    // Rows with a wrong level or parent, and subcategories whose parent is
    // missing, are left out.
    List getListByType(const QString& userId, qint64 bookId, int type) const;
    // The user's subcategories of a parent, by sort, then id.
    List getSubList(const QString& userId, qint64 parentId) const;
    // The ids of a parent's subcategories, by sort, then id.
    QList<qint64> getSubListIds(qint64 parentId) const;
    // The book's built-in default category of the type (the first
    // non-editable one); for book -1 the user's. Null when there is none.
    Ptr findDefaultCategory(const QString& userId, qint64 bookId, int type) const;
    // Saves the categories and their subcategories, in one transaction.
    // With clearFirst the categories of the first one's book and the type
    // (for book -1 only the user's) are deleted first, in the same
    // transaction; clearing with an empty list is refused (DbError), as it
    // names no book.
    void saveNewList(const QString& userId, const List& categories, int type, bool clearFirst) const;
};
