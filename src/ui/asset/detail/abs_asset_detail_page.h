#pragma once

#include <QWidget>
#include <memory>

#include "asset/asset_detail_presenter_impl.h"
#include "core/eventbus/base_state.h"

class BillListView;
class QLabel;
class QVBoxLayout;

// The base of the asset detail pages: the app bar with the asset's name and
// its settings action, a header (each page's own), the asset's bills in the
// page's grouped list, and the bottom buttons. Reloads from the local
// database on the bill and asset events; a newer copy of the asset replaces
// the page's.
class AbsAssetDetailPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    ~AbsAssetDetailPage() override;

    AssetDetailPresenterImpl& state() { return *_presenter; }
    const Asset& asset() const { return _presenter->asset(); }
    qint64 getAssetId() const { return _presenter->getAssetId(); }
    BillListView* billListView() const { return _list; }
    // How many times the bills were loaded.
    int refreshCount() const { return _refreshes; }

    std::optional<EventMap> initEventBus() override;
    void doRefresh();

protected:
    explicit AbsAssetDetailPage(const Asset& asset, QWidget* parent = nullptr);
    // Builds the header into `header`; runs again on every refresh.
    virtual void buildHeader(QVBoxLayout* header);
    // The buttons under the list: "Add a new bill" by default.
    virtual void buildBottom(QHBoxLayout* bottom);
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Builds the page after the subclass is constructed.
    void start();

private:
    void rebuildHeader();

    std::unique_ptr<AssetDetailPresenterImpl> _presenter;
    QLabel* _title = nullptr;
    QWidget* _header = nullptr;
    BillListView* _list = nullptr;
    int _refreshes = 0;
};

// Cash, recharge and investment accounts: bills by month.
class CommonAssetDetailPage : public AbsAssetDetailPage {
    Q_OBJECT
public:
    explicit CommonAssetDetailPage(const Asset& asset, QWidget* parent = nullptr);
};

// Credit cards: bills by statement period, with "Repayment".
class CreditAssetDetailPage : public AbsAssetDetailPage {
    Q_OBJECT
public:
    explicit CreditAssetDetailPage(const Asset& asset, QWidget* parent = nullptr);

protected:
    void buildBottom(QHBoxLayout* bottom) override;
};

// Debts and loans: the debt header with Edit, Append and Repay.
class DebtAssetDetailPage : public AbsAssetDetailPage {
    Q_OBJECT
public:
    explicit DebtAssetDetailPage(const Asset& asset, QWidget* parent = nullptr);

protected:
    void buildHeader(QVBoxLayout* header) override;
    void buildBottom(QHBoxLayout* bottom) override;
};
