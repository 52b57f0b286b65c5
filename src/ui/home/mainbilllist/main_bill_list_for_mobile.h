#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

#include <qcoro/qcorotask.h>

#include "core/eventbus/base_state.h"
#include "home/range_bill_list_presenter_impl.h"

class BaoXiaoEntryWidget;
class BillListView;
class PageLifecycleListener;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class ZTRefreshIndicator;

// The bill list of the phone and tablet homes: the current book's bills of
// the home period under a column of header rows (month header, banner and
// sync entry or login hint, budget, weekly card, reimbursement entry, empty
// view). It loads through its presenter, follows the bill, book, category,
// account and sync events, refreshes by a pull or F5 (with a forced sync),
// and syncs on its own when the last pull is old enough: after its first
// frame, on each return of the application and after an account change.
class MainBillListForMobile : public QWidget, public BaseState, public RangeBillListView {
    Q_OBJECT
public:
    explicit MainBillListForMobile(QWidget* parent = nullptr, RangeBillListPresenterImpl::Loader loader = {});
    ~MainBillListForMobile() override;

    QCoro::Task<> refreshData();
    QCoro::Task<> refreshDataAndStartSync(bool forceSync = false);
    QCoro::Task<> startSync(bool forceSync = false);
    bool isEmpty() const;
    void onGetData(std::shared_ptr<HomePageDataList> data) override;
    std::optional<EventMap> initEventBus() override;

    // The header kinds shown now, in order.
    QList<int> headKinds() const { return _headKinds; }
    bool loaded() const { return _loaded; }
    const HomePageDataList& monthData() const { return *_monthData; }
    BillListView* billList() const { return _list; }
    QScrollArea* scrollArea() const { return _scroll; }
    RangeBillListPresenterImpl& presenter() { return *_presenter; }
    QWidget* headWidget(int kind) const { return _heads.value(kind); }
    // The application came back to the front.
    void onResumed();
    void scrollToTop();

private:
    void _build();
    void _requestRefresh();
    void _publish();
    QWidget* _headFor(int kind);
    void _onGroupClick(qint64 groupTime, bool dayGroup);

    std::shared_ptr<HomePageDataList> _monthData;
    std::unique_ptr<RangeBillListPresenterImpl> _presenter;
    std::unique_ptr<PageLifecycleListener> _pageLifecycleListener;
    bool _loaded = false;
    bool _listening = false;
    bool _refreshScheduled = false;
    QList<int> _headKinds;
    QHash<int, QPointer<QWidget>> _heads;
    ZTRefreshIndicator* _refresh = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _content = nullptr;
    QVBoxLayout* _headColumn = nullptr;
    BillListView* _list = nullptr;
    QWidget* _footer = nullptr;
};
