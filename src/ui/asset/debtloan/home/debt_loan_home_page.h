#pragma once

#include <QWidget>
#include <memory>

#include <qcoro/qcorotask.h>

#include "asset/asset_stat.h"
#include "asset/debt_loan_home_presenter_impl.h"
#include "core/eventbus/base_state.h"

class AssetRowModel;
class DebtLoanHeaderWidget;
class ListRowWidgets;
class EmptyListHintWidget;
class QListView;
class QStackedWidget;
class ZTRefreshIndicator;

// The user's debts (51) or loans (52), open (status 0) or finished (1): on
// the open list a summary card with the repaid ring, Sort and Help, and the
// buttons to add one and to see the finished ones; a row opens its detail
// page. Pulling the list (or F5) asks the server; the debt and loan asset
// events reload it.
class DebtLoanHomePage : public QWidget, public DebtLoanHomeView, public BaseState {
    Q_OBJECT
public:
    DebtLoanHomePage(int stype, int status, QWidget* parent = nullptr);
    ~DebtLoanHomePage() override;

    DebtLoanHomePresenterImpl& presenter() { return *_presenter; }
    const AssetStat& stat() const { return _stat; }
    QListView* listView() const { return _list; }
    AssetRowModel* model() const { return _model; }
    DebtLoanHeaderWidget* header() const { return _header; }
    EmptyListHintWidget* emptyView() const { return _empty; }
    bool _isDebt() const { return _presenter->stype() == Asset::kSTypeDebt; }
    bool _isFinishedList() const { return _presenter->status() == 1; }
    QString _getTitle() const;

    void _updateList(const AssetDao::List& list) override;
    void _autoRefresh();
    void _doRefresh();
    // A pull to refresh: straight to the server.
    QCoro::Task<> _refreshByUser();
    void forceRefresh();
    void openRow(int row);
    void openSort();
    void openHelp();
    std::optional<EventMap> initEventBus() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* _buildFAB();
    void buildContentList();

    std::unique_ptr<DebtLoanHomePresenterImpl> _presenter;
    AssetStat _stat;
    bool _force = false;
    AssetRowModel* _model = nullptr;
    QListView* _list = nullptr;
    DebtLoanHeaderWidget* _header = nullptr;
    ListRowWidgets* _rowWidgets = nullptr;
    QWidget* _bottomSpace = nullptr;
    EmptyListHintWidget* _empty = nullptr;
    QStackedWidget* _body = nullptr;
    ZTRefreshIndicator* _refresh = nullptr;
};
