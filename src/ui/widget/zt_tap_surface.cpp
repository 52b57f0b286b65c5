/*
 * Gives a row its background, its hover and press shade and its tap handling. The tap action is
 * the switch for all interaction: without one the surface takes no focus, shows no shade and
 * passes mouse presses to its parent. A press sets a flag, and the release turns it into a tap
 * only when both belong to this surface.
 */
#include "ui/widget/zt_tap_surface.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/base/decoration_widgets.h"
#include "ui/widget/zt_widget_support.h"

ZTTapSurface::ZTTapSurface(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_Hover); }

void ZTTapSurface::setOnTap(std::function<void()> onTap) {
    // An empty function turns the tapping off again. Tab focus only, so a click does not move the
    // focus here.
    _onTap = std::move(onTap);
    setCursor(_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(_onTap ? Qt::TabFocus : Qt::NoFocus);
}

void ZTTapSurface::setBackground(ColorFn background) {
    _background = std::move(background);
    update();
}

void ZTTapSurface::setCorners(const CornerRadii& corners) {
    _corners = corners;
    update();
}

void ZTTapSurface::setBottomLine(bool bottomLine) {
    _bottomLine = bottomLine;
    update();
}

void ZTTapSurface::tap() {
    if (_onTap) _onTap();
}

void ZTTapSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = base::theme();
    const QPainterPath path = base::roundedPath(QRectF(rect()), _corners);
    if (_background) painter.fillPath(path, _background());
    // The shade goes over the background and under the line; a press at 0.10 outweighs hover or
    // focus at 0.04.
    if (_onTap && (_hover || _pressed || hasFocus()))
        painter.fillPath(path, base::withOpacity(theme.textMain, _pressed ? 0.10 : 0.04));
    if (_bottomLine) painter.fillRect(QRectF(0, height() - 0.5, width(), 0.5), theme.dividerColor);
}

void ZTTapSurface::mousePressEvent(QMouseEvent* event) {
    if (!_onTap || event->button() != Qt::LeftButton) {
        // An ignored press travels on to the parent widget, which may handle it.
        event->ignore();
        return;
    }
    _pressed = true;
    update();
}

void ZTTapSurface::mouseReleaseEvent(QMouseEvent* event) {
    if (!_onTap) {
        event->ignore();
        return;
    }
    // The release of any button ends the press, but only the left one taps. The state is settled
    // before tap(), as the action may change this surface.
    const bool wasPressed = _pressed;
    _pressed = false;
    update();
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

void ZTTapSurface::keyPressEvent(QKeyEvent* event) {
    if (_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZTTapSurface::enterEvent(QEnterEvent* event) {
    _hover = true;
    update();
    QWidget::enterEvent(event);
}

void ZTTapSurface::leaveEvent(QEvent* event) {
    _hover = false;
    _pressed = false;
    update();
    QWidget::leaveEvent(event);
}
