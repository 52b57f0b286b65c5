#pragma once

#include <QWidget>
#include <memory>

#include "asset/asset_stat.h"
#include "asset/debt_loan_home_presenter_impl.h"
#include "core/eventbus/base_state.h"

class AssetRowModel;
class QLabel;
class QListView;

// The user's open or finished debts (51) or loans (52): the total, the rows,
// "Add" and "Finished Debt/Loan"; a row opens its detail page. Refreshes on
// the debt and loan asset events.
class DebtLoanHomePage : public QWidget, public DebtLoanHomeView, public BaseState {
    Q_OBJECT
public:
    DebtLoanHomePage(int stype, int status, QWidget* parent = nullptr);
    ~DebtLoanHomePage() override;

    DebtLoanHomePresenterImpl& presenter() { return *_presenter; }
    const AssetStat& stat() const { return _stat; }
    QListView* listView() const { return _list; }

    void _updateList(const AssetDao::List& list) override;
    void _autoRefresh();
    void _doRefresh();
    // A pull to refresh: straight to the server.
    void forceRefresh();
    std::optional<EventMap> initEventBus() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<DebtLoanHomePresenterImpl> _presenter;
    AssetStat _stat;
    bool _force = false;
    AssetRowModel* _model = nullptr;
    QListView* _list = nullptr;
    QLabel* _total = nullptr;
};
