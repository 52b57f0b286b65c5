#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include <qcoro/qcorotask.h>

#include "savingplan/home/saving_plan_home_presenter_impl.h"

class QListView;
class QVBoxLayout;
class SavingPlanItemWidget;
class SavingPlanListModel;
class ZTRefreshAppBarButton;

// The user's saving plans: a list on narrow windows, a grid of compact cards
// on wide ones (arrows move, Enter opens a plan), the refresh button and
// pull-to-refresh, the add sheet of the plan modes, and the options with
// the sort page. The list reloads
// whenever another saving-plan page changed plans.
class SavingPlanHomePage : public QWidget, public SavingPlanHomeView {
    Q_OBJECT
public:
    explicit SavingPlanHomePage(QWidget* parent = nullptr);
    ~SavingPlanHomePage() override;

    static void open(QWidget* context);

    void onGetData(const QList<SavingPlan>& plans, bool finished) override;
    void onLoadFailed() override;

    SavingPlanHomePresenterImpl& presenter() { return *_presenter; }
    QListView* listView() const { return _list; }
    SavingPlanListModel* model() const { return _model; }
    bool isGrid() const { return _grid; }
    bool showsEmpty() const;

    QCoro::Task<> _onRefresh();
    void _showOptionDialog();
    // The sheet of the seven modes; a tapped one opens its form.
    void _startAddPlan();
    void _openPlan(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildAppBar();
    void layoutList();

    std::unique_ptr<SavingPlanHomePresenterImpl> _presenter;
    QVBoxLayout* _column = nullptr;
    QWidget* _appBar = nullptr;
    QPointer<ZTRefreshAppBarButton> _refresh;
    QListView* _list = nullptr;
    SavingPlanListModel* _model = nullptr;
    SavingPlanItemWidget* _listDelegate = nullptr;
    SavingPlanItemWidget* _gridDelegate = nullptr;
    QWidget* _empty = nullptr;
    bool _grid = false;
    int _listener = 0;
};
