#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "bean/category.h"

// The rules of the management page without its widgets: what a delete or
// a change of level may do, when a tab asks the server, the rows of the
// option dialogs, and the two changes made from the page.
class CategoryManageRules {
public:
    enum class DeleteRule {
        HasSubCategories,  // toast: a parent with subcategories stays
        Confirm,           // ask, then the delete check
        DefaultCategory,   // toast: the built-in category stays
    };
    enum class LevelChange {
        HasSubCategories,  // toast: cannot become a subcategory
        ChooseParent,      // a top-level one picks its new parent
        ConfirmTopLevel,   // a subcategory becomes top-level after a question
        Nothing,
    };
    enum class Option { Edit, Sort, Delete, ToLevel2, ToLevel1, MoveToOtherParent, Statistics };

    static bool isTopLevel(const Category& category);
    static bool isSubCategory(const Category& category);

    static DeleteRule deleteRule(const Category& category);
    static LevelChange levelChange(const Category& category);
    // A tab asks the server when forced, for a shared book (two or more
    // members) and otherwise once its mark went stale.
    static bool shouldRefresh(bool force, int memberCount, qint64 bookId, int type);
    // The option rows of a top-level category, and of a subcategory under
    // its parent (the cancel row is the dialog's own).
    static QList<Option> parentOptions();
    static QList<Option> subOptions(const Category& parent);

    // "category/changelevel" (parentId -1: top-level) and
    // "category/movesubcate": on success the returned category is stored and
    // "category.update" posted with its type; false when refused.
    static QCoro::Task<bool> changeLevel(Category category, qint64 parentId);
    static QCoro::Task<bool> moveSubCategory(Category category, qint64 parentId);

    // The option dialog titles of a change of parent.
    static QString chooseNewParentTitle(const QString& name);
    static QString chooseParentTitle(const QString& name);
};
