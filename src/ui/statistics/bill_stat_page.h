#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "bean/filter/date_filter.h"
#include "bean/stat/time_range_statistics.h"
#include "core/eventbus/base_state.h"
#include "stat/stat_presenter_impl.h"

class BaseChartWrapper;
class CategoryPieChartWrapper;
class MemberPieChartWrapper;
class MemberStat;
class BillStatCurrencyActionButton;
class BillStatFilterList;
class StatFilterActionButtonForMobile;
class QLabel;
class QModelIndex;
class QScrollArea;
class QVBoxLayout;
class StatDateFilterPickWidget;
class StatListModel;
class StatListView;
class StatPageProviders;
class StatTitleWidget2;
class StatTopItemsWidget;
class SwitchButton;

// The statistics screen: the Monthly/Annual title, the currency action,
// the date-step bar, and one scrolling column of the notice, the summary
// card, the time chart, the category rows of the kind shown and the time
// table. It loads again on every change of its refresh counter and on
// "bill.add", "bill.edit", "bill.delete" and "bill.on_sync_success"; each
// opening starts from the current month (or the period handed over), the
// current book, no member and every currency.
class BillStatPage : public QWidget, public StatView, public BaseState {
    Q_OBJECT
public:
    explicit BillStatPage(const std::optional<DateFilter>& dateFilter = std::nullopt, bool withBack = true,
                          QWidget* parent = nullptr);
    ~BillStatPage() override;

    static void open(QWidget* context, const std::optional<DateFilter>& dateFilter = std::nullopt);

    void onGetData(const TimeRangeStatistics& statistics) override;
    void onLoadFailed(const QString& message) override;
    std::optional<EventMap> initEventBus() override;

    void _refresh();
    void switchKind(int kind);
    int kind() const { return _kind; }
    const TimeRangeStatistics& statistics() const { return _statistics; }
    StatPageProviders& providers() { return *_providers; }
    StatPresenterImpl& presenter() { return *_presenter; }
    bool loaded() const { return _loaded; }

    StatTopItemsWidget* summary() const { return _summary; }
    BaseChartWrapper* timeChart() const { return _chart; }
    StatListModel* listModel() const { return _model; }
    StatListView* listView() const { return _list; }
    StatDateFilterPickWidget* dateBar() const { return _dateBar; }
    StatTitleWidget2* titleWidget() const { return _title; }
    BillStatCurrencyActionButton* currencyButton() const { return _currency; }
    // The category ring's Expense/Income switch.
    SwitchButton* kindSwitch() const;
    CategoryPieChartWrapper* categoryPie() const { return _categoryPie; }
    MemberPieChartWrapper* memberPie() const { return _memberPie; }
    void openMember(const MemberStat& member, int type);
    QLabel* notice() const { return _notice; }
    // The filters: a side panel on wide windows, else the app-bar button
    // that opens the filter page.
    bool usesSidePanel() const;
    BillStatFilterList* filterPanel() const { return _filterPanel; }
    StatFilterActionButtonForMobile* filterButton() const { return _filterButton; }
    // The side filter panel's width range for a page of this window: phone
    // widths 200 to 300, tablet widths 200 to 320, desktop widths 250 to 350;
    // within it, a third of the page's width.
    static int filterPanelWidth(const QSizeF& window, int pageWidth);

    // The taps of the list and of the summary cells.
    void openRow(const QModelIndex& index);
    void onCellAction(const StatTopCell& cell);
    // The bills of one category statistic (its own bills, without its
    // subcategories') in the page's period and filters.
    void _showBillListByCategory(const CategoryStat& stat);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _placeFilters();
    void _rebuildChart();
    void _rebuildList();
    void _rebuildMemberPie();
    void _showTips(const QStringList& lines);
    QString _formatMoney(double amount) const;

    std::shared_ptr<StatPageProviders> _providers;
    std::unique_ptr<StatPresenterImpl> _presenter;
    TimeRangeStatistics _statistics;
    int _kind = 0;
    bool _loaded = false;
    int _refreshListener = 0;
    int _bookListener = 0;

    QVBoxLayout* _column;
    StatTitleWidget2* _title;
    BillStatCurrencyActionButton* _currency;
    StatFilterActionButtonForMobile* _filterButton;
    QWidget* _panelHolder;
    BillStatFilterList* _filterPanel = nullptr;
    StatDateFilterPickWidget* _dateBar;
    QScrollArea* _scroll;
    QVBoxLayout* _content;
    QLabel* _notice;
    StatTopItemsWidget* _summary;
    QWidget* _chartSlot;
    QVBoxLayout* _chartLayout;
    BaseChartWrapper* _chart = nullptr;
    QWidget* _memberSlot;
    MemberPieChartWrapper* _memberPie = nullptr;
    QWidget* _categorySlot;
    CategoryPieChartWrapper* _categoryPie = nullptr;
    StatListModel* _model;
    StatListView* _list;
};
