#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "asset/records/asset_line_page_presenter_impl.h"
#include "ui/base/navigator.h"

class AssetRecordContentList;
class AssetSnapshotItemWidget;
class AssetSnapshotListModel;
class ProcessButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class RangeYearSwitchWidget;
class ZTActivityIndicator;

// The header of the month list: "Month" with the sort order (a tap reports
// the other order), "Discrepancy" with its explanation, "Balance".
class AssetSnapshotGroupWidget : public QWidget {
    Q_OBJECT
public:
    AssetSnapshotGroupWidget(bool newestFirst, std::function<void(bool newestFirst)> onOrder, QWidget* parent = nullptr);
    QPushButton* monthButton() const { return _month; }
    QPushButton* diffButton() const { return _diff; }
    bool newestFirst() const { return _newestFirst; }
    // The order shown by the sort icon.
    void setNewestFirst(bool newestFirst);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _applyTheme();

    bool _newestFirst;
    QPushButton* _month;
    QPushButton* _diff;
};

// The value history of one asset over five years: the chart, then one row
// per month with its discrepancy and balance. "Manually Adjust" lets the
// user correct month-end balances, which are then saved, reset or dropped.
class AssetLinePage : public QWidget, public IAssetLineView, public BackGuard {
    Q_OBJECT
public:
    explicit AssetLinePage(Asset asset, QWidget* parent = nullptr);
    ~AssetLinePage() override;

    // Pushes the page of the asset.
    static void start(QWidget* context, const Asset& asset);

    AssetLinePagePresenterImpl& presenter() { return *_presenter; }
    AssetSnapshotListModel* model() const { return _model; }
    AssetRecordContentList* list() const { return _list; }
    AssetSnapshotItemWidget* rowDelegate() const { return _delegate; }
    RangeYearSwitchWidget* yearSwitch() const { return _yearSwitch; }
    QWidget* chartCard() const { return _chartCard; }
    QList<QPushButton*> bottomButtons() const;

    void onAssetLineChanged() override;
    // The back keys leave adjusting mode first.
    bool onBackRequested() override;

    // What the buttons and rows do.
    void _onEdit(const AssetSnapshotPtr& month);
    void _onDiffTap(const AssetSnapshotPtr& month);
    void _showRealtimeTips();
    void _showRules();
    void _confirmSave();
    void _confirmReset();

private:
    void _rebuild();
    void _rebuildChart();

    std::unique_ptr<AssetLinePagePresenterImpl> _presenter;
    QStackedLayout* _stack = nullptr;
    ZTActivityIndicator* _spinner = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _chartCard = nullptr;
    QVBoxLayout* _chartBox = nullptr;
    QWidget* _chartContent = nullptr;
    AssetSnapshotGroupWidget* _header = nullptr;
    AssetSnapshotListModel* _model = nullptr;
    AssetSnapshotItemWidget* _delegate = nullptr;
    AssetRecordContentList* _list = nullptr;
    RangeYearSwitchWidget* _yearSwitch = nullptr;
    QWidget* _viewBar = nullptr;
    QWidget* _adjustBar = nullptr;
    ProcessButton* _save = nullptr;
    ProcessButton* _reset = nullptr;
    QPushButton* _cancel = nullptr;
    QList<QPushButton*> _viewButtons;
    int _chartMonths = -1;
};
