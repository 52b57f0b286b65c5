/*
 * Turns a controller's progress into the vertical offset of a panel and keeps the panel at it. A
 * change of the controller's value runs through `value` and `offsetAt` to `_apply`, which moves
 * the panel and then reports the offset. The controller is the parent, so the slide ends with it.
 */
#include "ui/base/animation_utils.h"

#include <QEasingCurve>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// The standard ease-in-out curve: the cubic through (0.42, 0) and (0.58, 1).
const QEasingCurve& animationUtilsEaseInOut() {
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve;
}

}  // namespace

DropDownPanelAnim::DropDownPanelAnim(QVariantAnimation* controller) : QObject(controller), _controller(controller) {
    if (controller) connect(controller, &QVariantAnimation::valueChanged, this, &DropDownPanelAnim::_apply);
}

// The curve is symmetric, so t = 0.5 gives (0, -0.5): a panel 300 high then stands 150 above its
// rest position.
QPointF DropDownPanelAnim::offsetAt(double t) {
    const double eased = animationUtilsEaseInOut().valueForProgress(std::clamp(t, 0.0, 1.0));
    return {0.0, -1.0 + eased};
}

QPointF DropDownPanelAnim::value() const {
    if (!_controller) return {0.0, 0.0};
    const QVariant current = _controller->currentValue();
    return offsetAt(current.isValid() ? current.toDouble() : 0.0);
}

void DropDownPanelAnim::slide(QWidget* panel, QPoint restPos) {
    _panel = panel;
    _restPos = restPos;
    // Places the panel at once, without waiting for the controller's next change.
    _apply();
}

void DropDownPanelAnim::_apply() {
    const QPointF offset = value();
    if (_panel) {
        const QSize size = _panel->size();
        _panel->move(_restPos + QPoint(static_cast<int>(std::lround(offset.x() * size.width())),
                                       static_cast<int>(std::lround(offset.y() * size.height()))));
    }
    Q_EMIT valueChanged(offset);
}

DropDownPanelAnim* AnimationUtils::buildDropDownPanelAnim(QVariantAnimation* controller) {
    return new DropDownPanelAnim(controller);
}
