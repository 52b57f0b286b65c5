#pragma once

#include <QWidget>

#include "home/calendar_dashboard_support.h"

class CalendarMonthGridView;
class DashBoardCalendarHeaderView;

// The year calendar of the desktop calendar card: the month bar over the
// twelve months in two rows of six, each with its abbreviated name and the
// month's spending and income from the desktop home's list (0.0 for a month
// without bills). The cells take no clicks.
class CalendarDashBoardMonth : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCellRatio = 0.9;

    explicit CalendarDashBoardMonth(QWidget* parent = nullptr);
    ~CalendarDashBoardMonth() override;

    DashBoardCalendarHeaderView* header() const { return _header; }
    const calendar_dashboard::MonthGroups& groups() const { return _groups; }
    // The three lines of a month's cell: name, spending, income.
    QStringList cellTexts(int month) const;

    // Reads the published list again.
    void reload();

private:
    friend class CalendarMonthGridView;

    DashBoardCalendarHeaderView* _header;
    CalendarMonthGridView* _grid;
    calendar_dashboard::MonthGroups _groups;
    int _dataListener = 0;
};

// The twelve month cells, painted.
class CalendarMonthGridView : public QWidget {
    Q_OBJECT
public:
    explicit CalendarMonthGridView(CalendarDashBoardMonth* calendar);
    void syncHeight();
    QRect cellRect(int month) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CalendarDashBoardMonth* _calendar;
};
