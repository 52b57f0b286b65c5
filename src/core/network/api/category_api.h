#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/network/api/api_result.h"

class CategoryIcon;

// The category module ("category/..."): the category tree of a book, its
// icons, and changes to it. Make one per call.
class CategoryAPI {
public:
    // "category/listv2": type 0 spending, 1 income, -1 both (no "t"); the
    // data is a QList<Category> of top-level categories with their
    // subcategories.
    QCoro::Task<APIResult> list(const QString& userId, qint64 bookId, int type);
    // "category/iconlist": the data is a QList<CategoryIcon>.
    QCoro::Task<APIResult> iconList();
    // "category/submitv2": categoryId above 0 edits it; parentId above 0
    // makes a subcategory. The data is the Category.
    QCoro::Task<APIResult> submit(const QString& userId, std::optional<qint64> bookId, qint64 parentId,
                                  qint64 categoryId, const QString& name, const QString& icon, int type);
    // "category/submitmultiple": one category per icon (icon groups are
    // left out); the data is a QList<Category>, the json holds "repeats".
    QCoro::Task<APIResult> submitMultiple(const QString& userId, std::optional<qint64> bookId, qint64 parentId,
                                          const QList<CategoryIcon>& icons, int type);
    // "category/deletecheckv2": the data is a DeleteCategoryCheckResult.
    QCoro::Task<APIResult> deleteCheck(const QString& userId, qint64 categoryId);
    // "category/deletev2": newCategoryId above 0 takes over the bills; the
    // data is 1 when the category was deleted.
    QCoro::Task<APIResult> remove(const QString& userId, qint64 categoryId, qint64 newCategoryId);
    // "category/movesubcate" and "category/changelevel" (parentId 0 or
    // below: becomes top-level): the data is the Category.
    QCoro::Task<APIResult> moveSubCategory(const QString& userId, qint64 categoryId, qint64 parentId);
    QCoro::Task<APIResult> changeLevel(const QString& userId, qint64 categoryId, qint64 parentId);
    // "category/reorder2": idsJson is the JSON text of the ids in order.
    QCoro::Task<APIResult> reorder(const QString& userId, const QString& idsJson);
};
