/*
 * Runs a looping animation whose value picks one of twelve steps, and paints the ticks from that
 * step alone. The animation starts and stops with the show and hide events, so a hidden indicator
 * costs no timer work.
 */
#include "ui/widget/zt_activity_indicator.h"

#include <QPainter>
#include <QVariantAnimation>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"

ZTActivityIndicator::ZTActivityIndicator(const QColor& color, int radius, QWidget* parent)
    : QWidget(parent), _color(color), _radius(radius), _spin(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("ZTActivityIndicator"));
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _spin->setStartValue(0);
    _spin->setEndValue(12);
    _spin->setDuration(1000);
    _spin->setLoopCount(-1);
    connect(_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The end value 12 folds back to 0, so the loop closes without a jump. Many animation
        // values fall on the same step, and only a change of step repaints.
        const int step = value.toInt() % 12;
        if (step != _step) {
            _step = step;
            update();
        }
    });
}

void ZTActivityIndicator::setColor(const QColor& color) {
    _color = color;
    update();
}

void ZTActivityIndicator::showEvent(QShowEvent* event) {
    _spin->start();
    QWidget::showEvent(event);
}

void ZTActivityIndicator::hideEvent(QHideEvent* event) {
    _spin->stop();
    QWidget::hideEvent(event);
}

void ZTActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = _color.isValid() ? _color : base::theme().hintColor;
    painter.translate(width() / 2.0, height() / 2.0);
    const double r = std::min(width(), height()) / 2.0;
    for (int i = 0; i < 12; ++i) {
        QColor tick = base;
        // Opacity grows clockwise from the tick at _step: with _step 3, tick 3 gets 0.2, tick 4
        // about 0.27, and tick 2, the last one, the colour's full alpha.
        tick.setAlphaF(float(base.alphaF() * (0.2 + 0.8 * ((12 + i - _step) % 12) / 11.0)));
        QPen pen(tick, std::max(1.5, r / 5.0));
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.save();
        painter.rotate(i * 30.0);
        painter.drawLine(QPointF(0, -r * 0.5), QPointF(0, -r * 0.92));
        painter.restore();
    }
}
