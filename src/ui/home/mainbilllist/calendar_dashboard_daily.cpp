/*
 * Shows one month as seven columns of days with their amounts, and turns clicks and keys into a
 * selected day and a callback. CalendarDashBoardDaily owns the state and refills it in reload()
 * whenever the home period or the home data changes. CalendarDailyGrid keeps no copy: it lays out,
 * paints and hit-tests from that same state, so a change of month needs syncHeight() and a change
 * of selection needs update(). A single click is held back for the double-click interval, so that
 * a double click replaces it instead of adding to it.
 */
#include "ui/home/mainbilllist/calendar_dashboard_daily.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

#include "bean/billlist/abs_bill_group.h"
#include "core/database/db_error.h"
#include "home/home_data_provider.h"
#include "home/home_header_support.h"
#include "home/home_time_provider.h"
#include "core/platform/delays.h"
#include "core/theme/theme_helper.h"
#include "responsive/responsive.h"
#include "ui/home/calendar/dashboard_calendar_header_view.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"
#include "utils/logger.h"

namespace {

// Takes the time from the app's clock, not from QDate::currentDate(), and converts it to the local
// date.
QDate dailyCalendarToday() { return QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).date(); }

}  // namespace

// --- state ----------------------------------------------------------------------

CalendarDashBoardDailyState::CalendarDashBoardDailyState(const DateFilter& period, const QDate& today) {
    setPeriod(period);
    // Today is preselected only when the period is exactly today's month: on 14 May the May period
    // selects 14, while April, or a period that is not a month, leaves _selected at its initial
    // value.
    if (period.isMonthFilter() && period.year == today.year() && period.month == today.month()) _selected = today.day();
}

// A period that is not a month keeps the year and month shown before, so there is still a month to
// draw. The selected day is not touched here.
void CalendarDashBoardDailyState::setPeriod(const DateFilter& period) {
    if (period.isMonthFilter()) {
        _year = int(period.year);
        _month = int(period.month);
    }
    _grid = calendar_dashboard::monthGrid(_year, _month);
}

// --- calendar -------------------------------------------------------------------

CalendarDashBoardDaily::CalendarDashBoardDaily(const QString& key, DayCallback onDayTap, DayCallback onDayDoubleTap,
                                               QWidget* parent)
    : QWidget(parent),
      _key(key),
      _onDayTap(std::move(onDayTap)),
      _onDayDoubleTap(std::move(onDayDoubleTap)),
      _state(homeTimeProvider().value(), dailyCalendarToday()) {
    setObjectName(QStringLiteral("CalendarDashBoardDaily"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    _header = new DashBoardCalendarHeaderView(this);
    // The grid's constructor reads the selected day from _state, which is ready because members
    // are initialised before this body runs.
    _grid = new CalendarDailyGrid(this);
    column->addWidget(_header);
    column->addWidget(_grid);
    QPointer<CalendarDashBoardDaily> self(this);
    _timeListener = homeTimeProvider().addListener([self] {
        if (self) self->reload();
    });
    _dataListener = homeDataProvider().addListener([self] {
        if (self) self->reload();
    });
    // The first fill comes last, since reload() uses _grid.
    reload();
}

// Both providers are separate from this widget, so each listener has to be taken back here; the
// QPointer in the callbacks is a second guard.
CalendarDashBoardDaily::~CalendarDashBoardDaily() {
    homeTimeProvider().removeListener(_timeListener);
    homeDataProvider().removeListener(_dataListener);
}

void CalendarDashBoardDaily::reload() {
    const DateFilter& period = homeTimeProvider().value();
    _state.setPeriod(period);
    // A database error is caught so that the title, height and repaint below still follow the new
    // period.
    try {
        _state.setGroups(calendar_dashboard::dayGroupsFor(period));
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("calendar: reading the month's bills failed: ") + QString::fromUtf8(error.what()));
    }
    // Named after the month in the state, not after the period: for a period that is not a month
    // this is still the month drawn.
    _grid->setAccessibleName(home_header::periodTitle(DateFilter::create(_state.year(), _state.month())));
    // Months differ in their number of rows, so the height is settled before the repaint.
    _grid->syncHeight();
    _grid->update();
}

void CalendarDashBoardDaily::tapDay(int day) {
    // The range is checked against the month shown now, because a held-back click may arrive after
    // a switch: day 31 is dropped if the month has 30 days by then.
    if (day < 1 || day > _state.grid().days) return;
    _state.toggle(day);
    _grid->update();
    // Called last, with the state already changed, and whatever toggle did to the selection.
    if (_onDayTap) _onDayTap(_state.year(), _state.month(), day);
}

// The grid cancels the held-back single tap before calling this, so a double click toggles the day
// once, not twice.
void CalendarDashBoardDaily::doubleTapDay(int day) {
    if (day < 1 || day > _state.grid().days) return;
    _state.toggle(day);
    _grid->update();
    if (_onDayDoubleTap) _onDayDoubleTap(_state.year(), _state.month(), day);
}

// --- grid -----------------------------------------------------------------------

CalendarDailyGrid::CalendarDailyGrid(CalendarDashBoardDaily* calendar) : QWidget(calendar), _calendar(calendar) {
    setObjectName(QStringLiteral("CalendarDailyGrid"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The keyboard cursor starts on the selected day, or on day 1 when none is selected.
    _keyDay = std::max(1, calendar->_state.selectedDay());
    base::followTheme(this, [this] { update(); });
}

// The ratio depends on the width of the whole window, not of the grid; this is why the grid also
// watches its window for resizes.
double CalendarDailyGrid::cellRatio() const {
    return calendar_dashboard::dailyCellRatio(Responsive::windowSize(this).width());
}

QSizeF CalendarDailyGrid::cellSize() const {
    const double w = width() / 7.0;
    return QSizeF(w, w / cellRatio());
}

// Same cell formula as cellSize(), but for a width the layout is only asking about. Rounding up
// keeps the last row whole: at width 350 and a ratio of 0.8, five rows of 62.5 make 312.5, so 313
// plus the weekday row.
int CalendarDailyGrid::heightForWidth(int width) const {
    const double cellHeight = (width / 7.0) / cellRatio();
    return kWeekdayRowHeight + int(std::ceil(cellHeight * _calendar->_state.grid().rowCount()));
}

// The floor of 100 keeps the hint usable before the grid has been given a width.
QSize CalendarDailyGrid::sizeHint() const { return QSize(420, heightForWidth(std::max(width(), 100))); }

QSize CalendarDailyGrid::minimumSizeHint() const { return QSize(7 * 24, heightForWidth(std::max(width(), 7 * 24))); }

void CalendarDailyGrid::syncHeight() {
    // setFixedHeight causes another resizeEvent, which comes back here; the comparison ends that
    // loop. minimumHeight is checked too, because a height that merely happens to match is not yet
    // fixed.
    const int wanted = heightForWidth(width());
    if (wanted != height() || minimumHeight() != wanted) setFixedHeight(wanted);
}

void CalendarDailyGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    syncHeight();
}

void CalendarDailyGrid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window's width sets the cells' ratio.
    if (window() != _watchedWindow) {
        // The grid may have moved to another window, so the filter moves with it. A grid that is
        // itself the window needs none, as its own resizeEvent does the work.
        if (_watchedWindow) _watchedWindow->removeEventFilter(this);
        _watchedWindow = window();
        if (_watchedWindow && _watchedWindow != this) _watchedWindow->installEventFilter(this);
    }
    syncHeight();
}

bool CalendarDailyGrid::eventFilter(QObject* watched, QEvent* event) {
    // The window's width can change the ratio while the grid's width stays the same, and then no
    // resizeEvent would come. The event is only observed and passed on.
    if (watched == _watchedWindow && event->type() == QEvent::Resize) syncHeight();
    return QWidget::eventFilter(watched, event);
}

// Cells count row by row from 0: cell 9 is column 2 of row 1. Fractional edges are rounded
// outwards, so neighbours may share a pixel but leave no gap.
QRect CalendarDailyGrid::cellRect(int cell) const {
    const QSizeF size = cellSize();
    const int col = cell % 7;
    const int row = cell / 7;
    const QPointF topLeft(col * size.width(), kWeekdayRowHeight + row * size.height());
    return QRectF(topLeft, size).toAlignedRect();
}

// The reverse of cellRect; -1 stands for the weekday row, a point beside the grid or one past the
// last cell. At width 350, x = 120 falls in column 2. The cap at 6 guards against rounding at the
// right edge. Blank cells before day 1 are not filtered here; the mouse handlers test the day.
int CalendarDailyGrid::cellAt(const QPoint& point) const {
    if (point.y() < kWeekdayRowHeight || point.x() < 0 || point.x() >= width()) return -1;
    const QSizeF size = cellSize();
    const int col = std::min(6, int(point.x() / size.width()));
    const int row = int((point.y() - kWeekdayRowHeight) / size.height());
    const int cell = row * 7 + col;
    return cell < _calendar->_state.grid().cellCount() ? cell : -1;
}

// A day without bills has no entry, and the builder is then given a null group.
CalendarValueItem CalendarDailyGrid::valuesOf(int day) const {
    const auto& groups = _calendar->_state.groups();
    const auto it = groups.constFind(day);
    const AbsBillGroup* group = it == groups.constEnd() ? nullptr : it.value().get();
    return _builder.build(group, day == _calendar->_state.selectedDay());
}

void CalendarDailyGrid::paintEvent(QPaintEvent*) {
    const ThemeData& theme = base::theme();
    const CalendarDashBoardDailyState& state = _calendar->_state;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double cellWidth = width() / 7.0;

    QFont weekFont = font();
    weekFont.setPixelSize(12);
    painter.setFont(weekFont);
    painter.setPen(theme.textSubtitle);
    const QStringList weekdays = calendar_dashboard::weekdayTexts();
    for (int i = 0; i < 7; ++i) {
        painter.drawText(QRectF(i * cellWidth, 0, cellWidth, kWeekdayRowHeight), Qt::AlignCenter, weekdays.at(i));
    }

    const CalendarMonthGrid& grid = state.grid();
    QFont dayFont = font();
    dayFont.setPixelSize(13);
    const QFontMetrics dayMetrics(dayFont);
    QFont valueFont = font();
    valueFont.setPixelSize(CalendarValueItem::kFontSize);
    const int valueLineHeight = QFontMetrics(valueFont).height();
    // Starts after the leading blanks, so nothing is drawn for them.
    for (int cell = grid.blanks; cell < grid.cellCount(); ++cell) {
        const int day = grid.dayAt(cell);
        const bool selected = day == state.selectedDay();
        const QRect r = cellRect(cell);
        const QRectF inner = QRectF(r).adjusted(2, 2, -2, -2);
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(base::withOpacity(theme.colorScheme.secondary, 0.14));
            painter.drawRoundedRect(inner, 6, 6);
        }
        // The keyboard cursor is separate from the selection: it shows only with focus, and a day
        // can carry both marks.
        if (hasFocus() && day == _keyDay) {
            painter.setPen(QPen(theme.colorScheme.secondary, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(inner.adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
        }
        const CalendarValueItem values = valuesOf(day);
        // Centres the number and its amount lines as one block, at least 2 below the cell's top.
        // In a cell 60 high, a number of 16 and two lines of 12 make 40, so the block starts 10
        // down.
        const int blockHeight = dayMetrics.height() + int(values.lines.size()) * valueLineHeight;
        const int top = r.top() + std::max(2, (r.height() - blockHeight) / 2);
        // Set for each cell because dayFont is shared by the loop; otherwise the bold of the
        // selected day would carry over to the days after it.
        dayFont.setWeight(selected ? QFont::Bold : QFont::Normal);
        painter.setFont(dayFont);
        painter.setPen(selected ? theme.colorScheme.secondary : theme.textMain);
        painter.drawText(QRect(r.left(), top, r.width(), dayMetrics.height()), Qt::AlignCenter, QString::number(day));
        values.paint(painter, QRect(r.left() + 2, top + dayMetrics.height(), r.width() - 4,
                                    r.bottom() - top - dayMetrics.height()),
                     &_fitter);
    }
}

// 0 means no tap is waiting, so calling this without one does nothing.
void CalendarDailyGrid::_cancelPendingTap() {
    if (_pendingTap) Delays::current().cancel(_pendingTap);
    _pendingTap = 0;
}

void CalendarDailyGrid::mousePressEvent(QMouseEvent* event) {
    // A new press starts a new click, so a swallow flag left over from before must not eat its
    // release.
    _swallowRelease = false;
    _pressedCell = event->button() == Qt::LeftButton ? cellAt(event->position().toPoint()) : -1;
    event->accept();
}

void CalendarDailyGrid::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends press, release, double click, release; this drops the last one, which belongs to
    // the double click already handled.
    if (_swallowRelease) {
        _swallowRelease = false;
        _pressedCell = -1;
        return;
    }
    const int cell = event->button() == Qt::LeftButton ? cellAt(event->position().toPoint()) : -1;
    // A click counts only if pressed and released in the same cell; dragging to another day
    // cancels it.
    const int day = cell >= 0 && cell == _pressedCell ? _calendar->_state.grid().dayAt(cell) : -1;
    _pressedCell = -1;
    if (day < 1) return;
    _keyDay = day;
    // A second click may still follow: the click counts once it does not.
    _cancelPendingTap();
    QPointer<CalendarDailyGrid> self(this);
    _pendingTap = Delays::current().after(QApplication::doubleClickInterval(), this, [self, day] {
        if (!self) return;
        // Cleared before tapDay, as this delay is finished and its id must not be cancelled later.
        self->_pendingTap = 0;
        self->_calendar->tapDay(day);
    });
}

void CalendarDailyGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int cell = cellAt(event->position().toPoint());
    const int day = cell >= 0 ? _calendar->_state.grid().dayAt(cell) : -1;
    // Drops the tap held back by the first click, even when the double click lands on a blank
    // cell.
    _cancelPendingTap();
    _swallowRelease = true;
    if (day < 1) return;
    _keyDay = day;
    _calendar->doubleTapDay(day);
}

void CalendarDailyGrid::keyPressEvent(QKeyEvent* event) {
    const int days = _calendar->_state.grid().days;
    int moved = _keyDay;
    switch (event->key()) {
    case Qt::Key_Left: moved -= 1; break;
    case Qt::Key_Right: moved += 1; break;
    case Qt::Key_Up: moved -= 7; break;
    case Qt::Key_Down: moved += 7; break;
    case Qt::Key_Home: moved = 1; break;
    case Qt::Key_End: moved = days; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Keys act at once, without the wait a mouse click needs, as Shift already tells the two
        // actions apart.
        if (event->modifiers().testFlag(Qt::ShiftModifier)) _calendar->doubleTapDay(_keyDay);
        else _calendar->tapDay(_keyDay);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Movement stops at the ends of the month instead of changing it: Up from day 3 gives -4, so
    // 1; Down from 28 in a month of 30 gives 35, so 30. Only the cursor moves, not the selection.
    _keyDay = std::clamp(moved, 1, std::max(1, days));
    update();
}
