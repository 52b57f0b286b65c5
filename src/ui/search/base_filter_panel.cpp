/*
 * Frames the content of a filter panel and moves it in and out of view. A derived constructor
 * calls build(), the owner gives the area through placeIn(), and setOpen() then either toggles
 * visibility or starts a slide with a fade. The open flag changes at once, before the animation
 * has run, so the code that places or hides the panel reads the flag as the state being headed
 * for.
 */
#include "ui/search/base_filter_panel.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/widget/zt_widget_support.h"

BaseFilterPanelState::BaseFilterPanelState(BaseFilterPanel panel, QWidget* parent) : QWidget(parent), _panel(panel) {
    setAttribute(Qt::WA_StyledBackground, false);
    setFocusPolicy(Qt::NoFocus);
}

// Kept out of the constructor because buildContent() is pure virtual here and reaches the derived
// override only once the derived constructor is running.
void BaseFilterPanelState::build() {
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, kCornerRadius / 2);
    _column->setSpacing(0);
    _column->addWidget(buildContent());
    base::followTheme(this, [this] { update(); });
    if (_panel.slide) {
        _fade = new QGraphicsOpacityEffect(this);
        _fade->setOpacity(_panel.open ? 1.0 : 0.0);
        setGraphicsEffect(_fade);
    }
    // A panel that does not slide starts visible whatever its open flag says.
    setVisible(_panel.open || !_panel.slide);
}

// Takes the larger of the widget's own wish and the layout's height for the current width, then
// caps it at the area. Until a valid area is set there is no cap.
int BaseFilterPanelState::panelHeight() const {
    const int wanted = hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
    const int byLayout = _column ? _column->totalHeightForWidth(std::max(1, width())) : wanted;
    const int h = std::max(wanted, byLayout);
    return _area.isValid() ? std::min(h, _area.height()) : h;
}

void BaseFilterPanelState::placeIn(const QRect& area) {
    _area = area;
    if (!_panel.slide) return;
    // The width goes first, because panelHeight() measures wrapped content at the current width.
    resize(area.width(), height());
    const int h = panelHeight();
    const bool moving = animating();
    // During a slide only the size may change: the running animation owns the position, and
    // setting it here would make the panel jump.
    if (!moving) setGeometry(area.left(), _panel.open ? area.top() : area.top() - h, area.width(), h);
    else resize(area.width(), h);
}

bool BaseFilterPanelState::animating() const {
    return _animation && _animation->state() == QAbstractAnimation::Running;
}

void BaseFilterPanelState::setOpen(bool open) {
    if (_panel.open == open) return;
    _panel.open = open;
    if (!_panel.slide) {
        setVisible(open);
        return;
    }
    runAnimation();
}

// Starts from the position and opacity of the moment, so a panel reversed halfway turns back from
// there instead of jumping to an end.
void BaseFilterPanelState::runAnimation() {
    if (_animation) _animation->stop();
    const int h = panelHeight();
    const QPoint shown(_area.left(), _area.top());
    const QPoint hidden(_area.left(), _area.top() - h);
    resize(_area.width() > 0 ? _area.width() : width(), h);
    // Needed for closing too, since the panel must stay visible while it slides out; it is hidden
    // when the group finishes.
    show();
    raise();
    auto* group = new QParallelAnimationGroup(this);
    auto* move = new QPropertyAnimation(this, "pos", group);
    move->setDuration(kAnimationMs);
    move->setEasingCurve(QEasingCurve::InOutCubic);
    move->setStartValue(pos());
    move->setEndValue(_panel.open ? shown : hidden);
    auto* fade = new QPropertyAnimation(_fade, "opacity", group);
    fade->setDuration(kAnimationMs);
    fade->setStartValue(_fade->opacity());
    fade->setEndValue(_panel.open ? 1.0 : 0.0);
    group->addAnimation(move);
    group->addAnimation(fade);
    connect(group, &QAbstractAnimation::finished, this, [this] {
        if (!_panel.open) hide();
    });
    _animation = group;
    // The group deletes itself once stopped, which is why _animation is a QPointer: it turns null
    // instead of dangling.
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void BaseFilterPanelState::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath path;
    const double r = kCornerRadius;
    path.moveTo(box.topLeft());
    path.lineTo(box.topRight());
    path.lineTo(box.right(), box.bottom() - r);
    // The box's corner is the control point, so the curve runs from 8 px above the corner to 8 px
    // beside it.
    path.quadTo(box.bottomRight(), QPointF(box.right() - r, box.bottom()));
    path.lineTo(box.left() + r, box.bottom());
    path.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - r));
    path.closeSubpath();
    p.fillPath(path, base::theme().cardColor);
}

void BaseFilterPanelState::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && _onEscape) {
        _onEscape();
        event->accept();
        return;
    }
    // Without an escape action the key takes the default path, which lets a parent widget handle
    // it.
    QWidget::keyPressEvent(event);
}
