#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "bean/category.h"
#include "database/category_dao.h"

// The local category tree of one book and type: read from the table and
// written back. Local rows belong to the logged-in user, or to the fixed
// id "u10001" while nobody is logged in (rows stored under the empty id by
// earlier versions are taken over the first time).
class BasePresenter {
public:
    // The id for local reads and writes.
    static QString localUserId();
    static constexpr const char* kLoggedOutUserId = "u10001";

    // The top-level categories of the book and type, each with its
    // subcategories, by level, sort and id; for book -1 only the user's.
    QList<Category> loadList(qint64 bookId, int type) const;
    // Writes the categories and their subcategories in one transaction; with
    // clearFirst the rows of the first one's book and the type go first
    // (book -1: only the user's). A clearing write of no category does
    // nothing.
    void saveList(const QList<Category>& list, int type, bool clearFirst) const { storeList(list, type, clearFirst); }
    // The same without a presenter (for steps that resume after a wait).
    static void storeList(const QList<Category>& list, int type, bool clearFirst);

protected:
    CategoryDao _dao;
};
