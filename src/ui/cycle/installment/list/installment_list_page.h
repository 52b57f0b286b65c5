#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "core/eventbus/base_state.h"
#include "cycle/installment/installment_list_presenter_impl.h"

class InstallmentItemWidget;
class InstallmentListModel;
class QListView;
class QPushButton;
class QToolButton;
class ScrollHideViewWrapper;

// The user's installment plans: a card per plan, the tips after the last,
// and a bottom bar with the sort button (from 4 plans) and "+ Add". A card
// opens the plan's detail page; its debt note explains itself.
//
// The page is the installments tab of the installments and recurring-bills
// page, which gives it a parent and a callback run after every list update
// (to stop its refresh spinner) and calls startRefresh() from its refresh
// button. With `withAppBar` it stands alone as a full page with its own
// title and refresh button (open()).
class InstallmentListPage : public QWidget, public InstallmentListView, public BaseState {
    Q_OBJECT
public:
    // The delay before the first load after the page starts.
    static constexpr int kStartDelayMs = 250;
    // The sort button shows from this many plans.
    static constexpr int kSortButtonMinPlans = 4;

    explicit InstallmentListPage(QWidget* parent = nullptr, std::function<void()> onListUpdated = {},
                                 bool withAppBar = false);
    ~InstallmentListPage() override;

    // Pushes the page on its own, with its app bar.
    static void open(QWidget* context);

    void onGetList(const std::optional<QList<Installment>>& list) override;
    std::optional<EventMap> initEventBus() override;

    // The refresh road of the presenter.
    QCoro::Task<> startRefresh();
    // Opens the add wizard.
    void startAdd();
    void showSortMenu();
    void openPlan(int row);
    void showNoteDialog();

    bool started() const { return _presenter != nullptr; }
    InstallmentListPresenterImpl* presenter() const { return _presenter.get(); }
    QListView* listView() const { return _list; }
    InstallmentListModel* model() const { return _model; }
    QToolButton* sortButton() const { return _sortButton; }
    QPushButton* addButton() const { return _addButton; }
    QWidget* bottomBar() const { return _bottomBar; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();
    void placeBottomBar();
    void setBottomBarVisible(bool visible);

    std::function<void()> _onListUpdated;
    std::unique_ptr<InstallmentListPresenterImpl> _presenter;
    QWidget* _body = nullptr;
    QListView* _list = nullptr;
    InstallmentListModel* _model = nullptr;
    InstallmentItemWidget* _delegate = nullptr;
    QWidget* _bottomBar = nullptr;
    QToolButton* _sortButton = nullptr;
    QPushButton* _addButton = nullptr;
    ScrollHideViewWrapper* _scrollHide = nullptr;
    bool _barVisible = true;
    double _barOffset = 0;  // 0 shown, 1 slid out
};
