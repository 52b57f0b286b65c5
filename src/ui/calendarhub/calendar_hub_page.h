#pragma once

#include <QDateTime>
#include <QHash>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/eventbus/base_state.h"
#include "stat/calendar_hub_presenter_impl.h"

class BillListView;
class DateFilterPickWidget;
class MonthGridView;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QToolButton;

// The current book's bills of one month as a calendar: each day's spending
// and income, or its lunar day name; under the grid the month's totals and
// the selected day's bills. The date-step bar in the app bar, a drag, the
// wheel or PageUp/PageDown change the month; the week-start action picks
// the first column; the pin jumps back to today and "+" adds a bill dated
// on the selected day. It reloads on every bill event.
class CalendarHubPage : public QWidget, public CalenderHubView, public BaseState {
    Q_OBJECT
public:
    CalendarHubPage(int year, int month, QWidget* parent = nullptr);
    ~CalendarHubPage() override;

    static void open(QWidget* context, int year, int month);

    void onGetData(int year, int month, const CalendarMonthData& data,
                   const std::optional<QList<Bill>>& dayBills) override;
    void onGetBillsOfDay(int year, int month, int day, const QList<Bill>& bills) override;
    std::optional<EventMap> initEventBus() override;

    bool loaded() const { return _loaded; }
    const QDateTime& selectedDay() const { return _selectedDay; }
    const QList<Bill>& dayBills() const { return _dayBills; }
    const CalendarMonthData& monthData() const { return _month; }
    int weekStartDay() const { return _weekStartDay; }
    MonthGridView* grid() const { return _grid; }
    DateFilterPickWidget* dateBar() const { return _dateBar; }
    QLabel* summary() const { return _summary; }
    QLabel* dayHeader() const { return _dayHeader; }
    QLabel* slideGuide() const { return _slideGuide; }
    QToolButton* todayButton() const { return _today; }
    QToolButton* addButton() const { return _add; }
    // The lines a day's cell shows under its number.
    QStringList cellLines(const QDate& day) const;

    void _autoRefresh();
    void selectDay(const QDate& day);
    void _jumpToToday();
    void _setStartOfWeek(int weekStartDay);
    void _showWeekStartPicker();
    void addBill();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _build();
    void _onPageChanged(const QDate& day);
    void _onMonthStep(int year, int month);
    void _hideSlideGuide();
    void _redraw();
    void _placeFloating();
    double _rowHeight() const;

    std::unique_ptr<CalendarHubPresenterImpl> _presenter;
    bool _loaded = false;
    QDateTime _selectedDay;
    CalendarMonthData _month;
    QList<Bill> _dayBills;
    bool _slideGuideShown = false;
    int _weekStartDay = 1;

    QStackedLayout* _stack = nullptr;
    QWidget* _placeholder = nullptr;
    QWidget* _content = nullptr;
    DateFilterPickWidget* _dateBar = nullptr;
    MonthGridView* _grid = nullptr;
    QLabel* _slideGuide = nullptr;
    QLabel* _summary = nullptr;
    QLabel* _dayHeader = nullptr;
    BillListView* _bills = nullptr;
    QScrollArea* _scroll = nullptr;
    QToolButton* _today = nullptr;
    QToolButton* _add = nullptr;
};
