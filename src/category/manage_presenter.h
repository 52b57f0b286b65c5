#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "basics/pair.h"
#include "bean/category.h"
#include "bean/category_icon.h"
#include "category/base_presenter.h"
#include "core/network/parser/delete_category_check_result_parser.h"

// The changes of the category trees. Each goes to the server first; only
// what the server accepted is stored locally, then an event tells the open
// pages ("category.update", "category.reorder"; a delete that moved bills
// also "bill.main_refresh_local"). A refused call changes nothing locally
// and shows the server's message through the request layer.
class Presenter : public BasePresenter {
public:
    using SubmitMultipleResult = Pair<bool, std::optional<QList<CategoryIcon>>>;

    virtual ~Presenter() = default;
    // [spending, income] of the book; type -1 asks for both.
    virtual QCoro::Task<QList<QList<Category>>> refresh(qint64 bookId, int type) = 0;
    virtual QList<Category> loadSubList(qint64 parentId) const = 0;
    virtual QCoro::Task<bool> submit(qint64 bookId, qint64 parentId, qint64 id, QString name, std::optional<QString> icon,
                                     int type) = 0;
    virtual QCoro::Task<SubmitMultipleResult> submitMultiple(qint64 bookId, qint64 parentId, QList<CategoryIcon> icons,
                                                             int type) = 0;
    virtual QCoro::Task<bool> reOrder(QList<Category> list, int type, bool isParent) = 0;
    virtual QCoro::Task<bool> deleteCategory(qint64 id, qint64 newCateId) = 0;
    virtual QCoro::Task<std::optional<DeleteCategoryCheckResult>> deleteCheck(qint64 id) = 0;
};

class ManagePresenter : public Presenter {
public:
    static constexpr qint64 kRefreshLifetimeMs = 86400000;

    // True when the book and type were never refreshed, or longer ago than
    // a day (a mark exactly a day old is still fresh).
    static bool needRefresh(qint64 bookId, int type);

    // Spending to the first list, income to the second, other types
    // nowhere; each non-empty list replaces the local rows of its type, and
    // the marks of the asked types are renewed on every accepted reply. Two
    // empty lists when the server refused.
    QCoro::Task<QList<QList<Category>>> refresh(qint64 bookId, int type) override;
    // The subcategories of the parent by sort, then id (for the local book
    // only the local user's).
    QList<Category> loadSubList(qint64 parentId) const override;
    // parentId and id -1 when not given; icon none for no icon.
    QCoro::Task<bool> submit(qint64 bookId, qint64 parentId, qint64 id, QString name, std::optional<QString> icon,
                             int type) override;
    // (saved, the icons the book already had, when the server named any).
    QCoro::Task<SubmitMultipleResult> submitMultiple(qint64 bookId, qint64 parentId, QList<CategoryIcon> icons,
                                                     int type) override;
    // One level in its new order: each sort becomes its index. A top level
    // (isParent) replaces the book's rows of the type, tree and all; a
    // sub-list is written over its rows.
    QCoro::Task<bool> reOrder(QList<Category> list, int type, bool isParent) override;
    // Deletes on the server, then the local row, then gives every local bill
    // of the category the replacement's id (-1: none), in one transaction.
    // False, with nothing touched, when the server refused or the local row
    // was missing. Then "bill.main_refresh_local" and "category.delete"
    // with [id, type]. The work runs to its end when the page that asked
    // is closed meanwhile.
    QCoro::Task<bool> deleteCategory(qint64 id, qint64 newCateId) override;
    // The server's count of the bills in the category, with the local bills
    // of it that wait for the push; none when the server refused.
    QCoro::Task<std::optional<DeleteCategoryCheckResult>> deleteCheck(qint64 id) override;

    // The local bills of the category that the server has not seen yet.
    static int pendingBillCount(qint64 categoryId);

private:
    static QCoro::Task<bool> deleteWork(QString userId, qint64 id, qint64 newCateId);
};
