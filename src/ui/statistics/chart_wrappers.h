#pragma once

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

#include "bean/filter/book_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/stat/base_stat.h"

class BarChartView;
class CommonStatHeaderWidget;
class LineChartView;
class QToolButton;
class QVBoxLayout;
class SwitchButton;

// The time chart card of the statistics: its title, the bars/lines button
// (day and month cards), the chart and the series switch (Expense, Income,
// Balance on month and year cards, All). The series lasts as long as the
// card; the chart mode is shared by every card through "stat_chart_mode".
class BaseChartWrapper : public QWidget {
    Q_OBJECT
public:
    enum class Kind { day, month, year };

    BaseChartWrapper(Kind kind, int type, const DateFilter& dateFilter, const BookFilter& bookFilter,
                     const QList<std::shared_ptr<TimeGroupStat>>& stats, QWidget* parent = nullptr);

    // New statistics of the page; the series and the mode stay.
    void setStats(const DateFilter& dateFilter, const BookFilter& bookFilter,
                  const QList<std::shared_ptr<TimeGroupStat>>& stats);

    Kind kind() const { return _kind; }
    int type() const { return _type; }
    int mode() const { return _mode; }
    void onSwitchType(int type);
    void toggleMode();
    QList<int> segmentTypes() const;

    BarChartView* barChart() const { return _bar; }
    LineChartView* lineChart() const { return _line; }
    SwitchButton* switchButton() const { return _switch; }
    QToolButton* modeButton() const { return _modeButton; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildChart();

    Kind _kind;
    int _type;
    int _mode;
    DateFilter _dateFilter;
    BookFilter _bookFilter;
    QList<std::shared_ptr<TimeGroupStat>> _stats;
    QVBoxLayout* _column;
    QToolButton* _modeButton = nullptr;
    QWidget* _chartBox;
    QVBoxLayout* _chartLayout;
    BarChartView* _bar = nullptr;
    LineChartView* _line = nullptr;
    QWidget* _lineHolder = nullptr;  // the line chart, or the empty view in its place
    SwitchButton* _switch;
};

class DailyChartWrapper : public BaseChartWrapper {
    Q_OBJECT
public:
    DailyChartWrapper(int type, const DateFilter& d, const BookFilter& b,
                      const QList<std::shared_ptr<TimeGroupStat>>& stats, QWidget* parent = nullptr)
        : BaseChartWrapper(Kind::day, type, d, b, stats, parent) {}
};

class MonthChartWrapper : public BaseChartWrapper {
    Q_OBJECT
public:
    MonthChartWrapper(int type, const DateFilter& d, const BookFilter& b,
                      const QList<std::shared_ptr<TimeGroupStat>>& stats, QWidget* parent = nullptr)
        : BaseChartWrapper(Kind::month, type, d, b, stats, parent) {}
};

class YearChartWrapper : public BaseChartWrapper {
    Q_OBJECT
public:
    YearChartWrapper(int type, const DateFilter& d, const BookFilter& b,
                     const QList<std::shared_ptr<TimeGroupStat>>& stats, QWidget* parent = nullptr)
        : BaseChartWrapper(Kind::year, type, d, b, stats, parent) {}
};
