#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "home/calendar_dashboard_support.h"
#include "ui/home/mainbilllist/calendar_value_item_builder.h"

class CalendarDailyGrid;
class DashBoardCalendarHeaderView;

// The daily calendar's state: the shown month, its bills by day and the
// selected day (-1 for none). The selection survives month changes.
class CalendarDashBoardDailyState {
public:
    // Today's day when the period is the current month, else 1.
    CalendarDashBoardDailyState(const DateFilter& period, const QDate& today);

    int year() const { return _year; }
    int month() const { return _month; }
    const CalendarMonthGrid& grid() const { return _grid; }
    int selectedDay() const { return _selected; }
    const calendar_dashboard::DayGroups& groups() const { return _groups; }

    // A new period (the selection stays); a period that is not a month
    // keeps the last month shown.
    void setPeriod(const DateFilter& period);
    void setGroups(calendar_dashboard::DayGroups groups) { _groups = std::move(groups); }
    // The selection after a click on the day: none when it was the day.
    void toggle(int day) { _selected = _selected == day ? -1 : day; }

private:
    int _year = 1970;
    int _month = 1;
    CalendarMonthGrid _grid;
    int _selected = 1;
    calendar_dashboard::DayGroups _groups;
};

// The month grid of the desktop calendar card under the month bar: the
// weekday row (Monday first) and one cell per day after the leading blanks,
// each with its spending and income. A click on a day toggles its selection
// and reports the day; a double click does the same and reports it as a
// double tap (a double click is not also a click). The bills are the
// calendar month's (day 1 to the last day, whatever month start day the
// book has), looked up again whenever the home period or the desktop home's
// data changes: from the desktop home's list when that list is this very
// month, else from the database.
class CalendarDashBoardDaily : public QWidget {
    Q_OBJECT
public:
    using DayCallback = std::function<void(int year, int month, int day)>;

    CalendarDashBoardDaily(const QString& key, DayCallback onDayTap, DayCallback onDayDoubleTap,
                           QWidget* parent = nullptr);
    ~CalendarDashBoardDaily() override;

    const QString& key() const { return _key; }
    CalendarDashBoardDailyState& state() { return _state; }
    DashBoardCalendarHeaderView* header() const { return _header; }
    CalendarDailyGrid* grid() const { return _grid; }

    // As a click and a double click on the day's cell.
    void tapDay(int day);
    void doubleTapDay(int day);

    // Reads the period and the month's bills again.
    void reload();

private:
    friend class CalendarDailyGrid;

    QString _key;
    DayCallback _onDayTap;
    DayCallback _onDayDoubleTap;
    CalendarDashBoardDailyState _state;
    DashBoardCalendarHeaderView* _header;
    CalendarDailyGrid* _grid;
    int _timeListener = 0;
    int _dataListener = 0;
};

// The weekday row and the day cells, painted; the cells' width-to-height
// ratio follows the window's width. The arrow keys move a keyboard cursor
// over the days, Enter or Space clicks its day and Shift+Enter double-clicks
// it.
class CalendarDailyGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWeekdayRowHeight = 28;

    explicit CalendarDailyGrid(CalendarDashBoardDaily* calendar);

    double cellRatio() const;
    QSizeF cellSize() const;
    // The cell rectangle of a cell index.
    QRect cellRect(int cell) const;
    // The cell under a point; -1 outside the cells.
    int cellAt(const QPoint& point) const;
    int keyboardDay() const { return _keyDay; }
    // The values a day's cell shows.
    CalendarValueItem valuesOf(int day) const;

    // Takes the height the width, the window's ratio and the month's rows
    // give.
    void syncHeight();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _cancelPendingTap();

    CalendarDashBoardDaily* _calendar;
    CalendarValueItemBuilderDetails _builder;
    CalendarLineFitter _fitter;
    int _pressedCell = -1;
    bool _swallowRelease = false;
    quint64 _pendingTap = 0;
    int _keyDay = 1;
    QPointer<QWidget> _watchedWindow;
};
