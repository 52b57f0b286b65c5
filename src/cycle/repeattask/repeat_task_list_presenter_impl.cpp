/*
 * Feeds the recurring bill list from the local table and the server. Both sources end in the same
 * path: a server reply is first written to the table, then loadFromDB reads it back in the chosen
 * order and _hand passes it to the view. _loadedLocally decides which source startRefresh begins
 * with; refreshLocal only clears it, so the caller has to call startRefresh afterwards.
 */
#include "cycle/repeattask/repeat_task_list_presenter_impl.h"

#include "account/account_manager.h"
#include "core/database/db_error.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "core/network/api/repeat_task_api.h"
#include "database/repeat_task_dao.h"
#include "utils/logger.h"

namespace {

// Only these names ever reach the ORDER BY clause.
const char* const kRepeatTaskSortColumns[RepeatTaskListPresenterImpl::kSortColumns] = {"createtime", "status",
                                                                                        "count", "type"};

}  // namespace

RepeatTaskListPresenterImpl::RepeatTaskListPresenterImpl(RepeatTaskListView* view) : _view(view) {
    if (const auto stored = KV::getUserString(QString::fromLatin1(kSortKey)))
        _sortFilter = SortFilter::parse(*stored);
}

// Tells a _loadFromAPI still waiting for its reply that the members are gone; it holds its own
// share of the flag.
RepeatTaskListPresenterImpl::~RepeatTaskListPresenterImpl() { *_alive = false; }

QString RepeatTaskListPresenterImpl::sortColumnName(int column) {
    if (column < 0 || column >= kSortColumns) column = 0;
    return QString::fromLatin1(kRepeatTaskSortColumns[column]);
}

SortFilter RepeatTaskListPresenterImpl::nextSort(const SortFilter& current, int column) {
    if (column == current.type) return SortFilter(column, !current.asc);
    return SortFilter(column, current.asc);
}

QList<RepeatTask> RepeatTaskListPresenterImpl::loadFromDB(const SortFilter& sortFilter) {
    QList<RepeatTask> tasks;
    QueryOptions options;
    options.orderCols = {{sortColumnName(sortFilter.type), sortFilter.asc}};
    try {
        for (const RepeatTaskDao::Ptr& row :
             RepeatTaskDao().listAll({QStringLiteral("userid")}, {AccountManager::instance().getLoginUserId()}, options))
            if (row) tasks.append(*row);
    } catch (const DbError& error) {
        // A failed read gives an empty list, which startRefresh treats like an empty table and so
        // asks the server.
        logger::loge(QStringLiteral("RepeatTaskListPresenterImpl: the tasks cannot be read: ") +
                     QString::fromUtf8(error.what()));
    }
    return tasks;
}

void RepeatTaskListPresenterImpl::_hand(const std::optional<QList<RepeatTask>>& tasks) {
    if (_view) _view->onGetList(tasks);
}

QCoro::Task<> RepeatTaskListPresenterImpl::startRefresh() {
    if (!_loadedLocally) {
        const QList<RepeatTask> tasks = loadFromDB(_sortFilter);
        _hand(tasks);
        _loadedLocally = true;
        // The rows just shown are enough while the refresh record has not expired; an empty table
        // goes to the server whatever the record says.
        if (!tasks.isEmpty() && !functions::isExpired(QString::fromLatin1(kRefreshKey), kRefreshLifetimeMs)) co_return;
    }
    co_await _loadFromAPI();
}

QCoro::Task<> RepeatTaskListPresenterImpl::refreshLocal() {
    _loadedLocally = false;
    co_return;
}

QCoro::Task<> RepeatTaskListPresenterImpl::sort(int column, bool asc) {
    _sortFilter = SortFilter(column, asc);
    _hand(loadFromDB(_sortFilter));
    KV::saveUserString(QString::fromLatin1(kSortKey), _sortFilter.getValue());
    co_return;
}

QCoro::Task<> RepeatTaskListPresenterImpl::_loadFromAPI() {
    // These copies live in the coroutine and stay valid if the presenter is destroyed during the
    // wait; after it no member may be touched before the flag is checked.
    const std::shared_ptr<bool> alive = _alive;
    const QString userId = AccountManager::instance().getLoginUserId();
    const SortFilter sortFilter = _sortFilter;
    const APIResult result = co_await RepeatTaskAPI().list(userId, sortFilter);
    if (!*alive) co_return;
    const QList<RepeatTask>* fetched = result.isSuccess() ? result.dataAs<QList<RepeatTask>>() : nullptr;
    bool stored = false;
    if (fetched) {
        RepeatTaskDao::List rows;
        rows.reserve(fetched->size());
        for (const RepeatTask& task : *fetched) {
            auto row = std::make_shared<RepeatTask>(task);
            // The table is the user's: a task the reply names for no one is theirs.
            if (!row->userId || row->userId->isEmpty()) row->userId = userId;
            // A row that names another user is dropped, so the list saved for this user holds no
            // one else's tasks.
            if (*row->userId == userId) rows.append(row);
        }
        try {
            RepeatTaskDao().saveUserList(userId, rows);
            stored = true;
        } catch (const DbError& error) {
            logger::loge(QStringLiteral("RepeatTaskListPresenterImpl: the tasks cannot be stored: ") +
                         QString::fromUtf8(error.what()));
        }
        // Recorded only once the rows are stored, so a failed load or write leaves the old record
        // and does not pass for a fresh one.
        if (stored) functions::recordExpire(QString::fromLatin1(kRefreshKey));
    }
    if (!stored) {
        _hand(std::nullopt);
        co_return;
    }
    // Reads the current _sortFilter, not the copy sent with the request, so an order picked during
    // the wait is kept.
    _hand(loadFromDB(_sortFilter));
}
