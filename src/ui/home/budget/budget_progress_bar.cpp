/*
 * Draws a budget's fraction as a rounded bar that glides to each new value. setValue stores the
 * value and aims the animation at it; every animation step writes _shown and asks for a repaint.
 * paintEvent takes the width from _shown but the colour from _value, so the colour changes at once
 * while the width still moves.
 */
#include "ui/home/budget/budget_progress_bar.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "ui/chart/chart_support.h"
#include "ui/widget/zt_widget_support.h"

BudgetProgressBar::BudgetProgressBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _animation = new QVariantAnimation(this);
    _animation->setDuration(500);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _shown = v.toDouble();
        update();
    });
}

void BudgetProgressBar::setValue(const BudgetBarValue& value) {
    _value = value;
    const double target = value.shown();
    _animation->stop();
    // A bar that is hidden, or has animations off, jumps straight to the target.
    if (!chart_support::animationsEnabled() || !isVisible()) {
        _shown = target;
        update();
        return;
    }
    // Starting from _shown lets a change in mid-run go on from the width on screen.
    _animation->setStartValue(_shown);
    _animation->setEndValue(target);
    _animation->start();
}

QColor BudgetProgressBar::fillColor() const {
    const ThemeData& t = base::theme();
    return base::getBillColor(_value.overflow() ? 0 : 1, t.isDark, t.textMain);
}

void BudgetProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const double radius = r.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(base::withOpacity(base::theme().hintColor, 0.25));
    p.drawRoundedRect(r, radius, radius);
    if (_shown <= 0) return;
    QRectF fill = r;
    // A fraction of 1.3 is capped at the full track; 0.5 of a 120 wide bar gives 60.
    fill.setWidth(r.width() * std::min(1.0, _shown));
    p.setBrush(fillColor());
    p.drawRoundedRect(fill, radius, radius);
}
