/*
 * Builds the bar that steps the home period or picks another. Arrow clicks, the Left and Right
 * keys and the title's picker all end in a set on homeTimeProvider; the bar keeps no period of its
 * own. A listener on the provider renews the arrows' tips, so a change made elsewhere reaches them
 * too.
 */
#include "ui/home/calendar/dashboard_calendar_header_view.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QToolButton>
#include <QTransform>

#include "home/home_header_support.h"
#include "home/home_time_provider.h"
#include "core/theme/theme_helper.h"
#include "ui/home/appbar/appbar_choose_month_widget.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/clock.h"

namespace {

// The local date of the moment zelto::clock gives; tips and steps both take their today from here.
QDate calendarHeaderToday() { return QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).date(); }

QToolButton* makeCalendarArrow(QWidget* parent, bool left) {
    auto* button = new QToolButton(parent);
    button->setObjectName(left ? QStringLiteral("CalendarPrevious") : QStringLiteral("CalendarNext"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(36, 36);
    button->setIconSize(QSize(20, 20));
    base::followTheme(button, [button, left] {
        QPixmap arrow = base::glyphPicture(base::Glyph::ChevronRight, 20, base::theme().textMain);
        // The left arrow is the right chevron turned by half a circle. It is drawn anew in the
        // theme callback because the picture carries the text colour.
        if (left) arrow = arrow.transformed(QTransform().rotate(180), Qt::SmoothTransformation);
        button->setIcon(QIcon(arrow));
    });
    return button;
}

}  // namespace

DashBoardCalendarHeaderView::DashBoardCalendarHeaderView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DashBoardCalendarHeaderView"));
    // The bar needs the focus for keyPressEvent; Tab gives it, a click on the bar does not.
    setFocusPolicy(Qt::TabFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(0);
    _previous = makeCalendarArrow(this, true);
    _next = makeCalendarArrow(this, false);
    // The callbacks hold a QPointer, which turns null once the bar is destroyed, so a late call
    // does nothing.
    QPointer<DashBoardCalendarHeaderView> self(this);
    _title = AppBarChoseMonthWidget::watchingHomeTime(
        [self](const DateFilter&, const DateFilter& picked) {
            if (self) self->_callbackMonthChanged(int(picked.year), int(picked.month));
        },
        this);
    row->addWidget(_previous);
    row->addStretch();
    row->addWidget(_title);
    row->addStretch();
    row->addWidget(_next);
    connect(_previous, &QToolButton::clicked, this, &DashBoardCalendarHeaderView::_onLeft);
    connect(_next, &QToolButton::clicked, this, &DashBoardCalendarHeaderView::_onRight);
    // The arrows name the period they go to.
    const int listener = homeTimeProvider().addListener([self] {
        if (self) self->_updateArrowTips();
    });
    // destroyed is emitted while the QObject base is being torn down, when this class's own
    // members are gone, so the lambda captures the listener's number and not the bar.
    connect(this, &QObject::destroyed, [listener] { homeTimeProvider().removeListener(listener); });
    // The listener serves later changes; the first tips are set here.
    _updateArrowTips();
}

void DashBoardCalendarHeaderView::_updateArrowTips() {
    const DateFilter& period = homeTimeProvider().value();
    const QDate today = calendarHeaderToday();
    // The same steps as in _onLeft and _onRight, so each tip names the period its arrow leads to.
    // A change to one side needs the same change on the other.
    const QString before = home_header::periodTitle(home_header::stepPeriod(period, -1, today));
    const QString after = home_header::periodTitle(home_header::stepPeriod(period, 1, today));
    _previous->setToolTip(before);
    _previous->setAccessibleName(before);
    _next->setToolTip(after);
    _next->setAccessibleName(after);
}

void DashBoardCalendarHeaderView::_onLeft() {
    homeTimeProvider().set(home_header::stepPeriod(homeTimeProvider().value(), -1, calendarHeaderToday()));
}

void DashBoardCalendarHeaderView::_onRight() {
    homeTimeProvider().set(home_header::stepPeriod(homeTimeProvider().value(), 1, calendarHeaderToday()));
}

void DashBoardCalendarHeaderView::_callbackMonthChanged(int year, int month) {
    homeTimeProvider().set(DateFilter::create(year, month));
}

void DashBoardCalendarHeaderView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left) {
        _onLeft();
        return;
    }
    if (event->key() == Qt::Key_Right) {
        _onRight();
        return;
    }
    // Other keys go to QWidget, whose default lets them pass on to the parent.
    QWidget::keyPressEvent(event);
}
