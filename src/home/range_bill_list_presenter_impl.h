#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/billlist/home_page_data_list.h"
#include "bean/filter/date_filter.h"

struct HomeDataSource;

// The view of the home's bill list: it is handed each loaded list.
class RangeBillListView {
public:
    virtual ~RangeBillListView() = default;
    virtual void onGetData(std::shared_ptr<HomePageDataList> data) = 0;
};

// Loads the home period's bills for its view.
class RangeBillListPresenter {
public:
    virtual ~RangeBillListPresenter() = default;
    virtual QCoro::Task<> loadData(DateFilter filter) = 0;
    virtual void detachView() = 0;
};

// The current book's bills of a period, grouped for the home (by month for
// a year, else by day): the logged-in user's id, the current book alone and
// its configuration, deleted bills left out. `source`, when given, is told
// what the bills were read with (left alone without a current book).
std::shared_ptr<HomePageDataList> loadHomePageData(const DateFilter& filter, std::optional<HomeDataSource>* source = nullptr);

// Loads are numbered: only the newest load's list reaches the view, so a slow
// earlier load never replaces a later one (last month's bills never show
// under this month's header).
class RangeBillListPresenterImpl final : public RangeBillListPresenter {
public:
    using Loader = std::function<QCoro::Task<std::shared_ptr<HomePageDataList>>(DateFilter)>;

    // `loader` replaces the database read (tests); none reads the database.
    explicit RangeBillListPresenterImpl(RangeBillListView* view, Loader loader = {});
    ~RangeBillListPresenterImpl() override { *_alive = false; }
    RangeBillListPresenterImpl(const RangeBillListPresenterImpl&) = delete;
    RangeBillListPresenterImpl& operator=(const RangeBillListPresenterImpl&) = delete;

    QCoro::Task<> loadData(DateFilter filter) override;
    // The view is going away: no result reaches it any more.
    void detachView() override { *_alive = false; }
    // Loads started so far.
    quint64 loadsStarted() const { return _latest; }

private:
    QCoro::Task<std::shared_ptr<HomePageDataList>> _loadFromDB(DateFilter filter);

    RangeBillListView* _view;
    Loader _loader;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    quint64 _latest = 0;
};
