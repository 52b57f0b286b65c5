/*
 * Runs the category changes as coroutines that ask the server first and stop at a refusal, then
 * mirror the accepted result into the local database. The changes end with an event on the
 * EventBus, while refresh() hands its lists straight back and renews the time marks that
 * needRefresh() reads. After an accepted call a local database error is mostly just logged,
 * because the server already holds the change. The delete is stricter: deleteWork() gives up with
 * false, and posts nothing, when its local transaction does not go through.
 */
#include "category/manage_presenter.h"

#include <nlohmann/json.hpp>

#include "account/account_manager.h"
#include "core/database/sqlite_statement.h"
#include "core/database/sqlite_transaction.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/confirmed_work.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv_keys.h"
#include "core/network/api/api_support.h"
#include "core/network/api/category_api.h"
#include "database/bill_dao.h"
#include "utils/logger.h"

namespace {

constexpr int kManagePresenterPendingStatus = 2;

void managePresenterLogWrite(const char* what, const std::exception& error) {
    logger::loge(QString::fromLatin1(what) + QStringLiteral(" failed: ") + QString::fromUtf8(error.what()));
}

}  // namespace

bool ManagePresenter::needRefresh(qint64 bookId, int type) {
    // refresh() writes its mark under this same key, so book and type must build the key alike in
    // both places.
    return functions::isExpired(KVKeys::getCategoryRefreshTime(bookId, type), kRefreshLifetimeMs);
}

QCoro::Task<QList<QList<Category>>> ManagePresenter::refresh(qint64 bookId, int type) {
    const APIResult result = co_await CategoryAPI().list(AccountManager::instance().getLoginUserId(), bookId, type);
    // Leaving before the marks are renewed keeps the data stale, so the next needRefresh() still
    // asks. The two empty lists keep indexes 0 and 1 valid for the caller.
    if (!result.isSuccess()) co_return QList<QList<Category>>{{}, {}};
    QList<Category> spending, income;
    if (const auto* list = result.dataAs<QList<Category>>()) {
        for (const Category& category : *list) {
            if (category.type == 0)
                spending.append(category);
            else if (category.type == 1)
                income.append(category);
        }
    }
    try {
        // An empty list is skipped, so a reply with three spending rows and no income replaces
        // type 0 and leaves the local rows of type 1 alone.
        if (!spending.isEmpty()) storeList(spending, 0, true);
        if (!income.isEmpty()) storeList(income, 1, true);
    } catch (const std::exception& error) {
        managePresenterLogWrite("Storing the categories", error);
    }
    // Type -1 renews the marks of 0 and 1 and gets none of its own; the last of these lines covers
    // any other type.
    if (type == -1 || type == 0) functions::recordExpire(KVKeys::getCategoryRefreshTime(bookId, 0));
    if (type == -1 || type == 1) functions::recordExpire(KVKeys::getCategoryRefreshTime(bookId, 1));
    if (type != -1 && type != 0 && type != 1) functions::recordExpire(KVKeys::getCategoryRefreshTime(bookId, type));
    co_return QList<QList<Category>>{spending, income};
}

QList<Category> ManagePresenter::loadSubList(qint64 parentId) const {
    QList<Category> subs;
    try {
        const CategoryDao::Ptr parent = _dao.findById(parentId);
        QueryOptions options;
        // The conditions below carry their own "=?", and each needs its argument at the same
        // position in args.
        options.whereEquals = false;
        options.orderCols = {{QStringLiteral("sort")}, {QStringLiteral("id")}};
        QStringList wheres{QStringLiteral("parentid=?"), QStringLiteral("level=?")};
        SqlArgs args{parentId, 2};
        // A shared book's tree is the book's, whoever added a category.
        if (!parent || parent->bookId.value_or(-1) == -1) {
            // A parent without a book, or one not found locally, falls back to the user's own
            // rows. Condition and argument are added together to keep placeholders and args equal
            // in number.
            wheres.append(QStringLiteral("userid=?"));
            args.append(localUserId());
        }
        for (const CategoryDao::Ptr& sub : _dao.listAll(wheres, args, options))
            if (sub) subs.append(*sub);
    } catch (const std::exception& error) {
        managePresenterLogWrite("Reading the subcategories", error);
    }
    return subs;
}

QCoro::Task<bool> ManagePresenter::submit(qint64 bookId, qint64 parentId, qint64 id, QString name,
                                          std::optional<QString> icon, int type) {
    const APIResult result = co_await CategoryAPI().submit(AccountManager::instance().getLoginUserId(), bookId, parentId,
                                                           id, name, icon.value_or(QString()), type);
    if (!result.isSuccess()) co_return false;
    const Category* saved = result.dataAs<Category>();
    if (!saved) co_return false;
    Category row = *saved;
    // Rows outside a book get the local user's id because loadSubList() filters those by userid; a
    // book's row keeps the id the server gave.
    if (row.bookId.value_or(-1) == -1) row.userid = localUserId();
    bool written = false;
    try {
        written = CategoryDao().insertOrReplace(row);
    } catch (const std::exception& error) {
        managePresenterLogWrite("Storing the category", error);
    }
    // Posted even when the local write failed, since the server has accepted the change; the
    // returned false reports the failed write.
    EventBus::instance().sendEvent(EventNames::categoryUpdate, row.type);
    co_return written;
}

QCoro::Task<Presenter::SubmitMultipleResult> ManagePresenter::submitMultiple(qint64 bookId, qint64 parentId,
                                                                             QList<CategoryIcon> icons, int type) {
    const APIResult result = co_await CategoryAPI().submitMultiple(AccountManager::instance().getLoginUserId(), bookId,
                                                                   parentId, icons, type);
    if (!result.isSuccess()) co_return SubmitMultipleResult{false, std::nullopt};
    if (const auto* made = result.dataAs<QList<Category>>()) {
        CategoryDao::List rows;
        const QString userId = localUserId();
        // Taken by value because the reply's list is const; the copy is adjusted and then moved
        // into the shared row.
        for (Category category : *made) {
            if (category.bookId.value_or(-1) == -1) category.userid = userId;
            rows.append(std::make_shared<Category>(std::move(category)));
        }
        try {
            CategoryDao().saveAll(rows);
        } catch (const std::exception& error) {
            managePresenterLogWrite("Storing the new categories", error);
        }
    }
    EventBus::instance().sendEvent(EventNames::categoryReorder, type);
    // Stays none without a "repeats" key. With the key it is a list, possibly empty: of two items
    // where one cannot be read, the other is still returned.
    std::optional<QList<CategoryIcon>> repeats;
    // "repeats" of the reply's data, when the key is there.
    if (result.json && result.json->is_object() && result.json->contains("repeats")) {
        repeats.emplace();
        const auto& list = (*result.json)["repeats"];
        if (list.is_array()) {
            for (const auto& item : list) {
                try {
                    if (std::optional<CategoryIcon> icon = CategoryIcon::fromJson(item)) repeats->append(*icon);
                } catch (const std::exception&) {
                    // A repeat of another shape names nothing to show.
                }
            }
        }
    }
    co_return SubmitMultipleResult{true, repeats};
}

QCoro::Task<bool> ManagePresenter::reOrder(QList<Category> list, int type, bool isParent) {
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    for (int i = 0; i < list.size(); ++i) {
        // Ids 7, 3, 9 get the sorts 0, 1, 2 and go to the server as [7,3,9], so both sides hold
        // the same order. The list is this coroutine's own copy.
        list[i].sort = i;
        ids.push_back(list[i].id.value_or(-1));
    }
    const APIResult result =
        co_await CategoryAPI().reorder(AccountManager::instance().getLoginUserId(), api_support::jsonText(ids));
    if (!result.isSuccess()) co_return false;
    try {
        storeList(list, type, isParent);
    } catch (const std::exception& error) {
        managePresenterLogWrite("Storing the order", error);
    }
    EventBus::instance().sendEvent(EventNames::categoryReorder, type);
    co_return true;
}

QCoro::Task<bool> ManagePresenter::deleteCategory(qint64 id, qint64 newCateId) {
    // The user id is read now, before the work starts. deleteWork() is static and takes its
    // arguments by value, so it needs nothing from this presenter while it runs on.
    return ConfirmedWork::start(deleteWork(AccountManager::instance().getLoginUserId(), id, newCateId));
}

QCoro::Task<bool> ManagePresenter::deleteWork(QString userId, qint64 id, qint64 newCateId) {
    const APIResult result = co_await CategoryAPI().remove(userId, id, newCateId);
    if (!result.isSuccess()) co_return false;
    const qint64* value = result.dataAs<qint64>();
    // An accepted reply is not enough: the data must be exactly 1 before local rows are touched.
    if (!value || *value != 1) co_return false;
    int type = 0;
    try {
        // The row and its bills change together or not at all.
        SqliteTransaction transaction(BaseDaoCore::database());
        const CategoryDao::Ptr row = CategoryDao().findById(id);
        if (!row) co_return false;
        // Kept before the row goes, because the delete event below needs the type.
        type = row->type;
        if (!CategoryDao().deleteById(id)) co_return false;
        // A replacement of 12 moves the bills to 12; 0 or any negative id becomes -1, no category.
        BillDao().updateFieldsBy({QStringLiteral("cateid")}, {id},
                                 {{QStringLiteral("cateid"), newCateId > 0 ? newCateId : qint64(-1)}});
        transaction.commit();
    } catch (const std::exception& error) {
        managePresenterLogWrite("Deleting the category", error);
        co_return false;
    }
    // Sent after the transaction's scope has closed, so listeners that read the database find the
    // finished state.
    EventBus::instance().sendEvent(EventNames::billMainRefreshLocal);
    // The management tabs and every category picker drop it, whether the
    // page that asked is still open or not.
    EventBus::instance().sendEvent(EventNames::categoryDelete, QVariantList{id, type});
    co_return true;
}

QCoro::Task<std::optional<DeleteCategoryCheckResult>> ManagePresenter::deleteCheck(qint64 id) {
    const APIResult result = co_await CategoryAPI().deleteCheck(AccountManager::instance().getLoginUserId(), id);
    if (!result.isSuccess()) co_return std::nullopt;
    const auto* checked = result.dataAs<DeleteCategoryCheckResult>();
    if (!checked) co_return std::nullopt;
    DeleteCategoryCheckResult out = *checked;
    // Filled in from the local database, since the server cannot count bills it has not received.
    out.pending = pendingBillCount(id);
    co_return out;
}

int ManagePresenter::pendingBillCount(qint64 categoryId) {
    try {
        SqliteStatement statement(BaseDaoCore::database(),
                                  QStringLiteral("SELECT COUNT(*) FROM user_bill WHERE cateid=? AND status=?"));
        statement.bindAll({categoryId, kManagePresenterPendingStatus});
        // COUNT(*) yields one row even without matches; a database error is logged and reported as
        // 0.
        if (statement.step()) return int(statement.columnInt64(0));
    } catch (const std::exception& error) {
        managePresenterLogWrite("Counting the waiting bills", error);
    }
    return 0;
}
