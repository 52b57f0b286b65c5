#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "asset/records/asset_trend_presenter_impl.h"

class AssetRecordContentList;
class AssetTrendChartWrapper;
class AssetTrendTipsWidget;
class BalanceSheetListModel;
class BalanceSheetWidgetStyle1;
class DateFilterPickWidget;
class QScrollArea;
class QToolButton;
class ZTRefreshAppBarButton;

// The asset trend: for the chosen range the chart of net assets, total
// assets or total debt by month, the tips card, and one card per month,
// newest first. The range is stepped in the app bar or chosen in the
// drawer; the stored snapshots are fetched from the server when due or on
// the refresh button.
class AssetTrendPage : public QWidget, public IAssetTrendView {
    Q_OBJECT
public:
    // `currentSheet`: the real-time sheet of the asset list, or none.
    explicit AssetTrendPage(BalanceSheetPtr currentSheet, QWidget* parent = nullptr);
    ~AssetTrendPage() override;

    // Nothing while the asset records are off; the set-up first while they
    // are not set up (the trend opens after it succeeded); else the trend.
    static void start(QWidget* context, BalanceSheetPtr currentSheet);

    AssetTrendPresenterImpl& presenter() { return *_presenter; }
    AssetTrendChartWrapper* chartWrapper() const { return _chart; }
    AssetTrendTipsWidget* tipsWidget() const { return _tips; }
    BalanceSheetListModel* model() const { return _model; }
    AssetRecordContentList* list() const { return _list; }
    DateFilterPickWidget* datePicker() const { return _datePicker; }
    ZTRefreshAppBarButton* refreshButton() const { return _refresh; }
    QToolButton* filterButton() const { return _filter; }

    void showRefreshing(bool refreshing) override;
    void onLoadingChanged(bool loading) override;
    void onSheetsChanged() override;

    // A new range from the date bar or the drawer: stored and loaded.
    void _onDateChanged(const DateFilter& filter);
    void _openDrawer();
    void _openSheet(const BalanceSheetPtr& sheet);
    // The date bar's label of a range: the first and last month joined by
    // " ~ ", except for last and this year, which keeps the bar's own.
    static std::optional<QString> rangeTitle(const DateFilter& filter);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _styleFilter();

    std::unique_ptr<AssetTrendPresenterImpl> _presenter;
    QScrollArea* _scroll = nullptr;
    AssetTrendChartWrapper* _chart = nullptr;
    AssetTrendTipsWidget* _tips = nullptr;
    BalanceSheetListModel* _model = nullptr;
    BalanceSheetWidgetStyle1* _delegate = nullptr;
    AssetRecordContentList* _list = nullptr;
    DateFilterPickWidget* _datePicker = nullptr;
    QPointer<ZTRefreshAppBarButton> _refresh;
    QToolButton* _filter = nullptr;
    bool _started = false;
};
