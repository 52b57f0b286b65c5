/*
 * Reads and writes category rows under the id that localUserId picks: the account's own or the
 * fixed logged-out one. loadList takes over the older logged-out rows before it queries, and
 * storeList puts the same id on rows of the local book before saving, so a later load by the same
 * user finds them.
 */
#include "category/base_presenter.h"

#include "account/account_manager.h"
#include "core/kv/kv.h"
#include "utils/logger.h"

namespace {

// Set once the rows of the empty user id were moved to the logged-out id.
const QString& basePresenterAdoptedKey() {
    static const QString key = QStringLiteral("category_logged_out_rows_adopted");
    return key;
}

void basePresenterAdoptLoggedOutRows(const CategoryDao& dao) {
    if (KV::getSysBool(basePresenterAdoptedKey(), false)) return;
    try {
        dao.updateFieldsBy({QStringLiteral("userid")}, {QString()},
                           {{QStringLiteral("userid"), QString::fromLatin1(BasePresenter::kLoggedOutUserId)}});
        // Set only after the update went through, so a failed takeover is tried again at the next
        // logged-out load.
        KV::saveSysBool(basePresenterAdoptedKey(), true);
    } catch (const std::exception& error) {
        logger::loge(QStringLiteral("Taking over the logged-out categories failed: ") + QString::fromUtf8(error.what()));
    }
}

}  // namespace

QString BasePresenter::localUserId() {
    const AccountManager& account = AccountManager::instance();
    if (account.isLogin()) return account.getLoginUserId();
    return QString::fromLatin1(kLoggedOutUserId);
}

QList<Category> BasePresenter::loadList(qint64 bookId, int type) const {
    const QString userId = localUserId();
    // Must run before the query below, which asks for the new id only and would miss rows not yet
    // moved.
    if (!AccountManager::instance().isLogin()) basePresenterAdoptLoggedOutRows(_dao);
    QList<Category> list;
    for (const CategoryDao::Ptr& category : _dao.getListByType(userId, bookId, type))
        if (category) list.append(*category);
    return list;
}

void BasePresenter::storeList(const QList<Category>& list, int type, bool clearFirst) {
    // The book to clear is taken from the first category, so an empty list cannot say which rows
    // should go.
    if (clearFirst && list.isEmpty()) return;
    const QString userId = localUserId();
    CategoryDao::List rows;
    rows.reserve(list.size());
    for (const Category& category : list) {
        auto row = std::make_shared<Category>(category);
        // The local book's rows are told apart by user: they are the local
        // user's, whatever id the server wrote on them.
        if (row->bookId.value_or(-1) == -1) {
            row->userid = userId;
            if (row->subList)
                for (Category& sub : *row->subList) sub.userid = userId;
        }
        rows.append(std::move(row));
    }
    // This method is static and has no _dao to use, hence a CategoryDao of its own.
    CategoryDao().saveNewList(userId, rows, type, clearFirst);
}
