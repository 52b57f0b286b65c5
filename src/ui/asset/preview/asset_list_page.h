#pragma once

#include <QListView>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "asset/asset_list_presenter_impl.h"
#include "core/eventbus/base_state.h"

class AssetBalanceSheetWidget;
class AssetRowModel;
class CreditGracePeriodEntry;
class ListRowWidgets;
class DebtLoanEntryWidget;
class PageLifecycleListener;
class QLabel;
class QVBoxLayout;
class ZTRefreshAppBarButton;

// The totals card of the asset list: net assets, total assets (a tap, with
// several currencies, breaks it down per currency) and total debt (a tap
// shows the card debt in it).
class AssetTopHeaderWidget : public QWidget {
    Q_OBJECT
public:
    explicit AssetTopHeaderWidget(QWidget* parent = nullptr);
    void setStat(const AssetStat* stat, bool converting);
    bool converting() const { return _converting; }
    QLabel* netLabel() const { return _net; }
    QLabel* totalLabel() const { return _total; }
    QLabel* debtLabel() const { return _debt; }
    void openTotalDetail();
    void openDebtDetail();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const AssetStat* _stat = nullptr;
    bool _converting = false;
    QLabel* _net;
    QLabel* _total;
    QLabel* _debt;
};

// The assets tab: totals, the debt and loan entry, the assets grouped by
// type (headers fold), the grace-period entry of the credit cards, and the
// row actions in a context menu. The hidden-assets page is the same view
// over the hidden assets.
class AssetListPage : public QWidget, public AssetListView, public BaseState {
    Q_OBJECT
public:
    explicit AssetListPage(QWidget* parent = nullptr);
    ~AssetListPage() override;

    AssetListState* presenter() const { return _presenter.get(); }
    QListView* listView() const { return _list; }
    AssetRowModel* model() const { return _model; }
    AssetTopHeaderWidget* topHeader() const { return _header; }
    DebtLoanEntryWidget* debtLoanEntry() const { return _debtLoan; }
    AssetBalanceSheetWidget* balanceSheetEntry() const { return _balanceSheet; }
    QLabel* emptyHint() const { return _empty; }
    PageLifecycleListener* lifecycle() const { return _lifecycle.get(); }

    void showList() override;
    void setRefreshing(bool refreshing) override;
    std::optional<EventMap> initEventBus() override;

    // A tap on the row: a header folds, an asset opens its details.
    void tapRow(int row);
    // The actions of a row's context menu, by name: "edit", "delete",
    // "hide", "sort".
    void runAction(int row, const QString& action);
    QStringList actionsOf(int row) const;
    void openHidden();
    // The help document on hidden assets.
    void _openGuide();
    void addAsset();
    void _onSortAsset(const Asset& asset);
    // Asks first, then hides the asset (the hidden page's "Cancel Hide"
    // shows it at once).
    void _onHideAsset(const Asset& asset);

protected:
    AssetListPage(AssetListState::Kind kind, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _build();
    void _buildAppBar();
    bool isHiddenPage() const { return _presenter->kind() == AssetListState::Kind::Hidden; }

    std::unique_ptr<AssetListState> _presenter;
    std::unique_ptr<PageLifecycleListener> _lifecycle;
    QVBoxLayout* _column = nullptr;
    QWidget* _appBar = nullptr;
    QPointer<ZTRefreshAppBarButton> _refreshButton;
    AssetTopHeaderWidget* _header = nullptr;
    DebtLoanEntryWidget* _debtLoan = nullptr;
    AssetBalanceSheetWidget* _balanceSheet = nullptr;
    CreditGracePeriodEntry* _grace = nullptr;
    ListRowWidgets* _rowWidgets = nullptr;
    QWidget* _footer = nullptr;
    QListView* _list = nullptr;
    AssetRowModel* _model = nullptr;
    QLabel* _empty = nullptr;
    QWidget* _hiddenEmpty = nullptr;
    QWidget* _noAssets = nullptr;
    bool _started = false;
    bool _barDesktop = false;
    // The hidden page's app bar has its help button (while it has rows).
    bool _hiddenHelp = false;
};
