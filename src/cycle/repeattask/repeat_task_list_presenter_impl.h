#pragma once

#include <QString>
#include <memory>

#include "bean/filter/sort_filter.h"
#include "cycle/repeattask/repeat_task_list_contract.h"

// The recurring bill list: the local table first, the server when the table
// is empty or the last server load ("repeat_ref_time_") is over 2 hours old,
// and straight to the server on later refreshes. The sort order is kept in
// the user's "repeattask_sort".
class RepeatTaskListPresenterImpl : public RepeatTaskListPresenter {
public:
    static constexpr qint64 kRefreshLifetimeMs = 7200000;
    static constexpr const char* kRefreshKey = "repeat_ref_time_";
    static constexpr const char* kSortKey = "repeattask_sort";
    // The sort columns: create time, status, run count, bill type.
    static constexpr int kSortColumns = 4;

    explicit RepeatTaskListPresenterImpl(RepeatTaskListView* view);
    ~RepeatTaskListPresenterImpl() override;
    RepeatTaskListPresenterImpl(const RepeatTaskListPresenterImpl&) = delete;
    RepeatTaskListPresenterImpl& operator=(const RepeatTaskListPresenterImpl&) = delete;

    QCoro::Task<> startRefresh() override;
    QCoro::Task<> refreshLocal() override;
    QCoro::Task<> sort(int column, bool asc) override;

    const SortFilter& sortFilter() const { return _sortFilter; }
    bool loadedLocally() const { return _loadedLocally; }
    // The table column of a sort column; createtime for any unknown one.
    static QString sortColumnName(int column);
    // The order a tap on a menu column gives: the current column flips its
    // direction, another keeps it.
    static SortFilter nextSort(const SortFilter& current, int column);

    // The logged-in user's stored tasks in the order.
    static QList<RepeatTask> loadFromDB(const SortFilter& sortFilter);

private:
    QCoro::Task<> _loadFromAPI();
    void _hand(const std::optional<QList<RepeatTask>>& tasks);

    RepeatTaskListView* _view;
    SortFilter _sortFilter;
    bool _loadedLocally = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
