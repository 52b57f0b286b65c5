#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/filter/sort_filter.h"
#include "bean/installment.h"

// The view of the installment list.
class InstallmentListView {
public:
    virtual ~InstallmentListView() = default;
    // The plans to show in order, or none after a failed server load (the
    // shown list stays). Called after every load.
    virtual void onGetList(const std::optional<QList<Installment>>& list) = 0;
};

// The logged-in user's installment plans: the local table first, the
// server when that is empty or its last load ("installment_ref_time_") is
// more than two hours old, and the server on every later refresh. The sort
// order is kept in the user preference "installment_sort".
class InstallmentListPresenterImpl {
public:
    static constexpr qint64 kRefreshLifetimeMs = 7200000;
    static constexpr const char* kRefreshKey = "installment_ref_time_";
    static constexpr const char* kSortKey = "installment_sort";

    // Sort types: 0 creation (the default and any unknown type), 1 status,
    // 2 principal, 3 remaining principal, 4 start, 5 remaining periods.
    static constexpr int kSortTypeCount = 6;
    // The column of a sort type; empty for the remaining periods, which
    // are ordered after the query.
    static QString sortColumn(int type);

    explicit InstallmentListPresenterImpl(InstallmentListView* view);
    ~InstallmentListPresenterImpl();
    InstallmentListPresenterImpl(const InstallmentListPresenterImpl&) = delete;
    InstallmentListPresenterImpl& operator=(const InstallmentListPresenterImpl&) = delete;

    const SortFilter& sortFilter() const { return _sort; }
    bool localShown() const { return _localShown; }

    QCoro::Task<> loadList();
    // The user's plans in the sort order, with their category and tags.
    QList<Installment> loadFromDB() const;
    QCoro::Task<> loadFromAPI();
    // After a plan changed elsewhere: the table again, the server at the
    // next refresh only when the mark says so.
    void refreshLocal();
    // Another order: shown from the table at once and kept.
    void sort(int type, bool asc);

private:
    void report(const std::optional<QList<Installment>>& list);

    InstallmentListView* _view;
    SortFilter _sort;
    bool _localShown = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
