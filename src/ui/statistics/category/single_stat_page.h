#pragma once

#include <QWidget>
#include <functional>

#include "core/eventbus/base_state.h"
#include "stat/single_stat_loader.h"

class BarChartView;
class BillListView;
class MonthSlider;
class PieChartView;
class QGridLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class StatTopItemsCellWidget;
class SwitchButton;
class ZTChip;

// The header of the drill-down card: the totals, counts, averages and
// special sums of the loaded bills in a grid, with the average tips and
// the flagged-bill sheets behind their cells.
class SingleStatePageHeader : public QWidget {
    Q_OBJECT
public:
    SingleStatePageHeader(const SingleStatSubject& subject, const SingleStatResult& result, QWidget* parent = nullptr);
    const QList<StatTopItemsCellWidget*>& cells() const { return _cells; }
    void onCell(const single_stat::HeaderCell& cell);

private:
    SingleStatSubject _subject;
    SingleStatResult _result;
    QList<StatTopItemsCellWidget*> _cells;
};

// The bars of the drill-down card with its own Expense/Income switch for
// subjects that hold both kinds; nothing for a custom range or all time.
class SingleStatTimeBarChart : public QWidget {
    Q_OBJECT
public:
    SingleStatTimeBarChart(const SingleStatSubject& subject, const SingleStatResult& result, QWidget* parent = nullptr);
    int kind() const { return _kind; }
    BarChartView* chart() const { return _chart; }
    SwitchButton* kindSwitch() const { return _switch; }
    void setKind(int kind);

private:
    void _rebuild();
    SingleStatSubject _subject;
    SingleStatResult _result;
    int _kind = 0;
    QVBoxLayout* _column;
    BarChartView* _chart = nullptr;
    SwitchButton* _switch = nullptr;
};

// The category ring of the drill-down card with the %/amount switch.
class SingleStatCategoryPieChart : public QWidget {
    Q_OBJECT
public:
    SingleStatCategoryPieChart(const SingleStatSubject& subject, const SingleStatResult& result,
                               QWidget* parent = nullptr);
    bool showValue() const { return _showValue; }
    int kind() const { return _kind; }
    PieChartView* pie() const { return _pie; }
    SwitchButton* labelSwitch() const { return _labelSwitch; }
    SwitchButton* kindSwitch() const { return _kindSwitch; }
    void setShowValue(bool showValue);
    void setKind(int kind);

private:
    void _rebuild();
    SingleStatSubject _subject;
    SingleStatResult _result;
    bool _showValue = false;
    int _kind = 0;
    QVBoxLayout* _column;
    PieChartView* _pie = nullptr;
    QWidget* _switchRow = nullptr;
    SwitchButton* _labelSwitch = nullptr;
    SwitchButton* _kindSwitch = nullptr;
};

// The period panel of the drill-down page: the six periods and a custom
// range that applies on Confirm.
class CategoryDateFilterPanel : public QWidget {
    Q_OBJECT
public:
    CategoryDateFilterPanel(std::function<void()> onClose, QWidget* parent = nullptr);
    ZTChip* periodChip(int index) const { return _chips.value(index); }
    ZTChip* confirmChip() const { return _confirm; }
    const std::optional<DateFilter>& pending() const { return _pending; }
    // The pending range's dates; Confirm applies them.
    void setPendingDate(const QDateTime& date, bool isStart);
    void confirm();
    void selectPeriod(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _refresh();
    void _apply(const DateFilter& filter);
    std::function<void()> _onClose;
    QList<ZTChip*> _chips;
    ZTChip* _start;
    ZTChip* _end;
    ZTChip* _confirm;
    std::optional<DateFilter> _pending;
};

// The drill-down statistics of one category, tag, tag group, member or
// asset over the period shared by every open drill-down page: the month
// slider, the card of totals, bars and categories, and the grouped bills.
// It loads again on a change of the period and on "bill.add", "bill.edit",
// "bill.delete" and "bill.on_sync_success".
class SingleStatPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit SingleStatPage(SingleStatSubject subject, QWidget* parent = nullptr);
    ~SingleStatPage() override;

    static void start(QWidget* context, const Category& category);
    static void startBookMember(QWidget* context, const BookMember& member);
    static void startAsset(QWidget* context, const Asset& asset);
    static void startTag(QWidget* context, const Tag& tag);
    static void startTagGroup(QWidget* context, const TagGroup& group);

    std::optional<EventMap> initEventBus() override;
    void _refreshData();

    const SingleStatSubject& subject() const { return _subject; }
    bool loaded() const { return _result.list != nullptr; }
    const SingleStatResult& result() const { return _result; }
    // No year in the period: all time or a custom range.
    bool isCustomFilter() const;
    QString titleText() const;
    QString subtitleText() const;
    SingleStatePageHeader* header() const { return _header; }
    SingleStatTimeBarChart* timeChart() const { return _timeChart; }
    SingleStatCategoryPieChart* categoryPie() const { return _pie; }
    BillListView* billList() const { return _bills; }
    QLabel* emptyText() const { return _empty; }
    MonthSlider* monthSlider() const { return _slider; }
    QToolButton* filterButton() const { return _filterButton; }
    CategoryDateFilterPanel* datePanel() const { return _panel; }
    bool panelOpen() const { return _panelOpen; }
    void togglePanel();
    void closePanel();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _show(SingleStatResult result);
    void _updateTitle();
    void _placePanel();

    SingleStatSubject _subject;
    SingleStatResult _result;
    int _dateListener = 0;
    bool _panelOpen = false;
    QLabel* _title;
    QLabel* _subtitle;
    QToolButton* _filterButton;
    MonthSlider* _slider;
    QScrollArea* _scroll;
    QWidget* _card = nullptr;
    QVBoxLayout* _content;
    SingleStatePageHeader* _header = nullptr;
    SingleStatTimeBarChart* _timeChart = nullptr;
    SingleStatCategoryPieChart* _pie = nullptr;
    BillListView* _bills;
    QLabel* _empty;
    QWidget* _dim;
    CategoryDateFilterPanel* _panel;
};
