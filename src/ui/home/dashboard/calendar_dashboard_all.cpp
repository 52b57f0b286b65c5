/*
 * Puts a DashBoardCalendarHeaderView alone into a layout without margins; the header follows the
 * home period itself, so nothing is reloaded here.
 */
#include "ui/home/dashboard/calendar_dashboard_all.h"

#include <QVBoxLayout>

#include "ui/home/calendar/dashboard_calendar_header_view.h"

CalendarDashBoardAll::CalendarDashBoardAll(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CalendarDashBoardAll"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _header = new DashBoardCalendarHeaderView(this);
    column->addWidget(_header);
}
