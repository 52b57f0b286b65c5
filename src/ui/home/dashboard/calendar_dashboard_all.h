#pragma once

#include <QWidget>

class DashBoardCalendarHeaderView;

// The all-time calendar of the desktop calendar card: the month bar alone.
class CalendarDashBoardAll : public QWidget {
    Q_OBJECT
public:
    explicit CalendarDashBoardAll(QWidget* parent = nullptr);
    DashBoardCalendarHeaderView* header() const { return _header; }

private:
    DashBoardCalendarHeaderView* _header;
};
