/*
 * Paints and drives the bottom bar of the phone home. A tap or key on a tab item runs its
 * callback, through which HomePageTabBar reports index 0 or 2 to its owner; the add button opens
 * the entry page itself. A tap does not move the highlight: that waits for setCurrentIndex(),
 * which updates both tabs. Colours are read from the theme at each paint, so a repaint is enough
 * to take on a new one.
 */
#include "ui/home/tabbar/home_page_tab_bar.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/app_pages.h"
#include "ui/widget/zt_widget_support.h"

HomePageTabItemWidget::HomePageTabItemWidget(Icon icon, QString label, bool selected, std::function<void()> onTap,
                                             QWidget* parent)
    : QWidget(parent), _icon(icon), _label(std::move(label)), _selected(selected), _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    // Focus comes by the Tab key and not by a click, so the dotted ring in paintEvent() shows up
    // for keyboard users alone.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(_label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void HomePageTabItemWidget::setSelected(bool selected) {
    _selected = selected;
    update();
}

void HomePageTabItemWidget::paintEvent(QPaintEvent*) {
    const ThemeData& t = base::theme();
    const QColor c = _selected ? t.colorScheme.secondary : t.hintColor;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pictures are drawn in a 24 by 24 box, centred across the tab and 8 down. In a tab 130
    // wide the box starts at x = 65 - 12 = 53 and ends at y = 32, just above the label at 34.
    const double x = width() / 2.0 - 12;
    const double y = 8;
    p.translate(x, y);
    if (_icon == Icon::Home) {
        QPainterPath house;
        house.moveTo(3, 11);
        house.lineTo(12, 3.5);
        house.lineTo(21, 11);
        house.lineTo(19, 11);
        house.lineTo(19, 20.5);
        house.lineTo(5, 20.5);
        house.lineTo(5, 11);
        house.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(house);
        // The door is painted in the bar's own background, so it looks cut out of the house. The
        // colour and its fallback must stay the same as in HomePageTabBar::paintEvent().
        p.setBrush(t.bottomAppBarColor.isValid() ? t.bottomAppBarColor : t.cardColor);
        p.drawRoundedRect(QRectF(10, 14, 4, 6.5), 1, 1);
    } else {
        p.setPen(QPen(c, 1.9));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 3.5, 3.5);
        p.drawLine(QPointF(2.5, 9.5), QPointF(21.5, 9.5));
        p.drawLine(QPointF(6, 15), QPointF(10, 15));
    }
    // The label and the focus ring are placed from the widget's corner, not from the picture's
    // box.
    p.resetTransform();
    QFont f = font();
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(c);
    p.drawText(QRectF(0, 34, width(), 16), Qt::AlignHCenter | Qt::AlignTop, _label);
    if (hasFocus()) {
        p.setPen(QPen(base::withOpacity(t.colorScheme.secondary, 0.5), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(6, 3, -6, -3), 6, 6);
    }
}

// The position is relative to this widget, so dragging off the tab before letting go cancels the
// tap.
void HomePageTabItemWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
}

void HomePageTabItemWidget::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && _onTap) {
        _onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

HomePageAddButton::HomePageAddButton(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HomePageAddButton"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(S::current().a11y_add_bill_btn());
    setToolTip(S::current().add_bill());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void HomePageAddButton::press(bool longPress) {
    if (longPress) app_pages::openSubmitBill(this, 1);
    else app_pages::openSubmitBill(this);
}

void HomePageAddButton::paintEvent(QPaintEvent*) {
    const ThemeData& t = base::theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // In the bar's height of 58 the centre lies at 29: the disc reaches from 8 to 50 and the focus
    // ring around it from 5 to 53, so both fit without clipping.
    const QPointF c(width() / 2.0, height() / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(t.colorScheme.secondary);
    p.drawEllipse(c, 21, 21);
    if (hasFocus()) {
        p.setPen(QPen(base::withOpacity(t.colorScheme.secondary, 0.45), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 24, 24);
    }
    p.setPen(QPen(t.colorScheme.onSecondary, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-8, 0), c + QPointF(8, 0));
    p.drawLine(c + QPointF(0, -8), c + QPointF(0, 8));
}

void HomePageAddButton::mousePressEvent(QMouseEvent* event) {
    // Notes just the start time. No timer runs, so a long press takes effect when the button is
    // let go, not after 500 ms of holding.
    if (event->button() == Qt::LeftButton) _pressedAt = QDateTime::currentMSecsSinceEpoch();
}

void HomePageAddButton::mouseReleaseEvent(QMouseEvent* event) {
    // A negative _pressedAt means that no left press is pending, and such a release is ignored.
    if (event->button() != Qt::LeftButton || _pressedAt < 0) return;
    // Pressed at 10000 and released at 10499 is a tap; released at 10500 it is a long press.
    const bool longPress = QDateTime::currentMSecsSinceEpoch() - _pressedAt >= kLongPressMs;
    // Cleared before press() opens a page and also when the release falls outside, so one press
    // gives at most one action.
    _pressedAt = -1;
    if (rect().contains(event->position().toPoint())) press(longPress);
}

void HomePageAddButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        // Shift with the key stands for the long press: a new income.
        press(event->modifiers().testFlag(Qt::ShiftModifier));
        return;
    }
    QWidget::keyPressEvent(event);
}

HomePageTabBar::HomePageTabBar(int currentIndex, std::function<void(int)> onTap, QWidget* parent)
    : QWidget(parent), _currentIndex(currentIndex), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("HomePageTabBar"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _bills = new HomePageTabItemWidget(HomePageTabItemWidget::Icon::Home, S::current().bill(), currentIndex == 0,
                                       [this] { if (_onTap) _onTap(0); }, this);
    _add = new HomePageAddButton(this);
    _assets = new HomePageTabItemWidget(HomePageTabItemWidget::Icon::Card, S::current().asset_title_short(),
                                        currentIndex == 2, [this] { if (_onTap) _onTap(2); }, this);
    row->addWidget(_bills, 1);
    row->addWidget(_add, 1);
    row->addWidget(_assets, 1);
}

// Index 1, the place of the add button, leaves both tabs unselected. The callback is not run from
// here, so the owner can call this from inside it without a loop.
void HomePageTabBar::setCurrentIndex(int index) {
    _currentIndex = index;
    _bills->setSelected(index == 0);
    _assets->setSelected(index == 2);
}

void HomePageTabBar::paintEvent(QPaintEvent*) {
    const ThemeData& t = base::theme();
    QPainter p(this);
    p.fillRect(rect(), t.bottomAppBarColor.isValid() ? t.bottomAppBarColor : t.cardColor);
    // Drawn after the background, which would otherwise cover the line.
    p.fillRect(QRectF(0, 0, width(), 0.5), t.dividerColor);
}
