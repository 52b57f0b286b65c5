/*
 * Lays out one month as seven equal columns under a weekday row and turns mouse, wheel and key
 * input into day taps and month changes. The month on show has no field of its own: it follows
 * from the focused day, so painting, hit testing and the height all start from that date and the
 * week start. Swipes, the wheel and the page keys meet in page(), the arrow keys in _moveFocus().
 * Both store the new day before they emit, so a slot already sees the new month.
 */
#include "ui/calendarhub/month_grid_view.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "stat/calendar_hub_presenter_impl.h"
#include "core/theme/theme_helper.h"
#include "utils/clock.h"

MonthGridView::MonthGridView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MonthGridView"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _focused = QDateTime::fromSecsSinceEpoch(zelto::clock::nowSeconds()).date();
}

// The row count is computed with the week start, so the height may change and the layout has to
// ask again.
void MonthGridView::setWeekStart(int weekStartDay) {
    _weekStart = weekStartDay;
    updateGeometry();
    update();
}

void MonthGridView::setRowHeight(double rowHeight) {
    _rowHeight = rowHeight;
    updateGeometry();
    update();
}

// Needs no repaint, as the range only limits page(). A date left invalid keeps that side open.
void MonthGridView::setRange(const QDate& first, const QDate& last) {
    _first = first;
    _last = last;
}

void MonthGridView::setFocusedDay(const QDate& day) {
    if (!day.isValid()) return;
    _focused = day;
    updateGeometry();
    update();
}

int MonthGridView::rows() const { return calendar_hub::getMaxRowsInCalendar(_focused.year(), _focused.month(), _weekStart); }

// The vertical policy is Fixed, so this height is the real one: five rows of 60 under the weekday
// row give 36 + 300 = 336.
QSize MonthGridView::sizeHint() const { return QSize(7 * 48, int(kWeekdayRowHeight + rows() * _rowHeight)); }

QStringList MonthGridView::weekdayLabels() const {
    QStringList labels;
    const QLocale locale;
    // Qt counts weekdays from 1 (Monday) to 7 (Sunday). With a week start of 7, i = 0 gives 6 % 7
    // + 1 = 7 and i = 1 gives 7 % 7 + 1 = 1.
    for (int i = 0; i < 7; ++i) labels << locale.standaloneDayName((_weekStart - 1 + i) % 7 + 1, QLocale::ShortFormat);
    return labels;
}

QRectF MonthGridView::cellRect(const QDate& day) const {
    const calendar_hub::CalendarPos pos = calendar_hub::getPosInCalendar(day, _weekStart);
    const double w = width() / 7.0;
    return QRectF(pos.column * w, kWeekdayRowHeight + pos.row * _rowHeight, w, _rowHeight);
}

// Asks cellRect() about each day, so a hit always agrees with what is painted. On an edge shared
// by two cells the earlier day wins.
QDate MonthGridView::dayAt(const QPoint& p) const {
    if (p.y() < kWeekdayRowHeight) return QDate();
    const QDate first(_focused.year(), _focused.month(), 1);
    for (int d = 1; d <= first.daysInMonth(); ++d) {
        const QDate day(first.year(), first.month(), d);
        if (cellRect(day).contains(p)) return day;
    }
    return QDate();
}

void MonthGridView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = base::theme();
    QFont small = font();
    small.setPixelSize(t.bodySmall.size > 0 ? t.bodySmall.size : 12);
    painter.setFont(small);
    const QStringList labels = weekdayLabels();
    const double w = width() / 7.0;
    for (int i = 0; i < 7; ++i) {
        const int weekday = (_weekStart - 1 + i) % 7 + 1;
        painter.setPen(weekday >= 6 ? t.hintColor : t.textSubtitle);
        painter.drawText(QRectF(i * w, 0, w, kWeekdayRowHeight), Qt::AlignCenter, labels.at(i));
    }
    const QDate first(_focused.year(), _focused.month(), 1);
    for (int d = 1; d <= first.daysInMonth(); ++d) {
        const QDate day(first.year(), first.month(), d);
        // Every cell gets the same painter with no save or restore between, so a pen or font the
        // callback leaves set carries over to the next cell.
        if (_painter) _painter(painter, cellRect(day), day, day == _focused);
    }
    // Drawn after the cells, or their backgrounds could cover the ring.
    if (hasFocus()) {
        painter.setPen(QPen(t.colorScheme.secondary, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(cellRect(_focused).adjusted(2, 2, -2, -2), 8, 8);
    }
}

// Counts from the first of the month, so 31 January pages to 1 February. With a range starting on
// 15 March, 1 March still passes, because the lower limit is taken back to its month's start.
void MonthGridView::page(int direction) {
    const QDate next = QDate(_focused.year(), _focused.month(), 1).addMonths(direction);
    if (_first.isValid() && next < QDate(_first.year(), _first.month(), 1)) return;
    if (_last.isValid() && next > _last) return;
    _focused = next;
    updateGeometry();
    update();
    Q_EMIT pageChanged(next);
}

// Emits exactly one signal per move: Left on 1 May reports pageChanged(30 April), Left on 2 May
// reports dayTapped(1 May).
void MonthGridView::_moveFocus(const QDate& day) {
    if (!day.isValid()) return;
    const bool otherMonth = day.year() != _focused.year() || day.month() != _focused.month();
    _focused = day;
    updateGeometry();
    update();
    if (otherMonth) Q_EMIT pageChanged(day);
    else Q_EMIT dayTapped(day);
}

void MonthGridView::mousePressEvent(QMouseEvent* event) {
    _pressPos = event->position().toPoint();
    _dragging = false;
    setFocus(Qt::MouseFocusReason);
}

void MonthGridView::mouseMoveEvent(QMouseEvent* event) {
    // Once past 24 pixels the press stays a drag, even if the pointer comes back, so its release
    // never taps a day.
    if ((event->buttons() & Qt::LeftButton) && std::abs(event->position().toPoint().x() - _pressPos.x()) > 24)
        _dragging = true;
}

void MonthGridView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (_dragging) {
        const int dx = pos.x() - _pressPos.x();
        _dragging = false;
        // A shorter drag does nothing: at a width of 420 it must exceed 70 pixels. Dragging left
        // shows the following month.
        if (std::abs(dx) > width() / 6) page(dx < 0 ? 1 : -1);
        return;
    }
    const QDate day = dayAt(pos);
    if (day.isValid()) Q_EMIT dayTapped(day);
}

void MonthGridView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // Small touchpad steps add up until they reach a usual wheel notch of 120: four steps of 30
    // turn one page. The rest is then dropped, so one event never turns two.
    _wheelAccumulated += std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    if (std::abs(_wheelAccumulated) >= 120) {
        page(_wheelAccumulated < 0 ? 1 : -1);
        _wheelAccumulated = 0;
    }
    event->accept();
}

void MonthGridView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
            return _moveFocus(_focused.addDays(-1));
        case Qt::Key_Right:
            return _moveFocus(_focused.addDays(1));
        case Qt::Key_Up:
            return _moveFocus(_focused.addDays(-7));
        case Qt::Key_Down:
            return _moveFocus(_focused.addDays(7));
        case Qt::Key_PageUp:
            return page(-1);
        case Qt::Key_PageDown:
            return page(1);
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            Q_EMIT dayTapped(_focused);
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}
