/*
 * Shows one or more lines over shared points, letting the chart lay out axes and grid while the
 * view paints lines, areas, dots, labels and touch marks itself. setData stores the input and
 * rebuilds the axes together with an invisible series, _anchor, through which values are mapped to
 * pixels and back. Until that series exists, mapping, hit testing and painting return early. Mouse
 * and keys both end in setTouchedIndex, which moves the tooltip and asks for a repaint;
 * drawForeground then reads the stored state.
 */
#include "ui/chart/line_chart_view.h"

#include <QCategoryAxis>
#include <QChart>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "stat/stat_chart_models.h"
#include "core/theme/decorations.h"
#include "ui/chart/chart_support.h"
#include "ui/widget/zt_widget_support.h"

LineChartView::LineChartView(QWidget* parent) : QChartView(new QChart(), parent) {
    chart_support::prepareView(this, 4);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundBrush(Qt::NoBrush);
    _tooltip = chart_support::makeTooltipLabel(this);
    // The plot area can change after the data is set, and every painted position is mapped through
    // it, so tooltip and foreground have to follow.
    connect(chart(), &QChart::plotAreaChanged, this, [this] {
        _updateTooltip();
        viewport()->update();
    });
    base::followTheme(this, [this] { _applyColors(); });
}

// The larger of the label count and the longest line: 12 labels over 10 values make 12 points, and
// the missing values are read as 0.
int LineChartView::pointCount() const {
    int n = int(_options.labels.size());
    for (const LineSeriesData& l : _lines) n = std::max(n, int(l.values.size()));
    return n;
}

void LineChartView::setData(const QList<LineSeriesData>& lines, const LineChartOptions& options) {
    _lines = lines;
    _options = options;
    // The old index belongs to the old data. It is cleared before _rebuild, whose last step would
    // otherwise pass it to the new tooltipText.
    _touched = -1;
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(_options.aspectRatio > 0);
    setSizePolicy(policy);
    _rebuild();
    updateGeometry();
}

// Builds axes and anchor afresh from _lines and _options. The series has to be in the chart before
// it is attached to the axes, and the colours come last because new axes start with default pens.
void LineChartView::_rebuild() {
    QChart* c = chart();
    c->removeAllSeries();
    // removeAllSeries has deleted the series, so the pointer must not outlive it.
    _anchor = nullptr;
    // removeAxis hands ownership back to the caller, hence the delete. axes() returns a list of
    // its own, so removing while looping is fine.
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    const int n = pointCount();
    // Both limits start at 0, so without minY and maxY zero is part of the range: values 3 to 8
    // give 0 to 8, values -2 to 5 give -2 to 5.
    double maxValue = 0;
    double minValue = 0;
    for (const LineSeriesData& l : _lines) {
        for (double v : l.values) {
            maxValue = std::max(maxValue, v);
            minValue = std::min(minValue, v);
        }
    }
    double bottom = _options.minY.value_or(minValue);
    double top = _options.maxY.value_or(maxValue);
    const bool noInterval = !_options.interval || *_options.interval <= 0;
    if (top <= bottom) top = bottom + 1;  // every point equal: a span of 1 over them
    // Without a usable interval the span is cut into four: 0 to 8 gets a grid line every 2.
    const double step = noInterval ? (top - bottom) / 4 : *_options.interval;
    _bottom = bottom;

    auto* x = new QCategoryAxis();
    // A single point would give a range of no width, so the axis runs at least from 0 to 1 and
    // that point sits at the left edge.
    x->setRange(0, std::max(1, n - 1));
    x->setGridLineVisible(false);
    x->setLabelsVisible(false);
    c->addAxis(x, Qt::AlignBottom);

    auto* y = new QCategoryAxis();
    y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    y->setRange(bottom, top);
    y->setStartValue(bottom);
    _valueLabels.clear();
    _valueMarks.clear();
    const double span = top - bottom;
    // Gives an empty text when labels are off, when there is no interval, or at zero. Repeated
    // adding of the step may miss zero by a rounding error, so the test is relative to the span.
    const auto label = [&](double v) {
        if (!_options.showValueLabels || noInterval || std::abs(v) < span * 1e-9) return QString();
        return _options.valueLabel ? _options.valueLabel(v) : stat_chart::formatAxisValue(v, span);
    };
    QList<double> marks;
    // The margin stops a mark that rounding leaves just under the top from doubling it: ten steps
    // of 0.1 add up to slightly less than 1 and are dropped in favour of the exact top. With 0 to
    // 10 and a step of 3 the marks are 0, 3, 6, 9 and 10.
    for (double v = bottom; v < top - step * 1e-6; v += step) marks.append(v);
    marks.append(top);  // the axis maximum is always labelled
    for (int i = 0; i < marks.size(); ++i) {
        const QString text = label(marks.at(i));
        _valueLabels.append(text);
        _valueMarks.append(marks.at(i));
        // Marks with empty or equal texts still need a category each, as the grid line hangs on
        // it. _valueLabels keeps the plain text for painting.
        y->append(chart_support::uniqueAxisLabel(text, i), marks.at(i));
    }
    // The labels are drawn over the chart, in the room kept left of it.
    y->setLabelsVisible(false);
    c->addAxis(y, Qt::AlignLeft);

    // Two points at opposite corners of the axis ranges are enough, since the series only ties
    // both axes to the coordinate mapping.
    _anchor = new QLineSeries();
    _anchor->append(0, bottom);
    _anchor->append(std::max(1, n - 1), top);
    _anchor->setPen(Qt::NoPen);
    c->addSeries(_anchor);
    _anchor->attachAxis(x);
    _anchor->attachAxis(y);
    c->setMargins(QMargins(_options.showValueLabels ? kValueLabelRoom : 0, 8, _options.rightReserved,
                           _options.bottomReserved));
    c->setAnimationOptions(QChart::NoAnimation);
    _applyColors();
    _updateTooltip();
}

// Only the axes hold colours of their own. The painted labels and frame fetch theirs while
// drawing, so invalidating the foreground is enough for them.
void LineChartView::_applyColors() {
    QPen framePen(chart_support::frameColor());
    framePen.setWidthF(0.4);
    for (QAbstractAxis* axis : chart()->axes()) {
        axis->setLinePen(framePen);
        axis->setGridLinePen(framePen);
        QFont font = axis->labelsFont();
        font.setPixelSize(10);
        axis->setLabelsFont(font);
        axis->setLabelsColor(chart_support::labelColor());
    }
    invalidateScene(sceneRect(), QGraphicsScene::ForegroundLayer);
    viewport()->update();
}

// Width 350 at a ratio of 3.5 gives 100; a ratio of 0 or less gives a fixed 200.
int LineChartView::heightForWidth(int width) const {
    return _options.aspectRatio > 0 ? int(std::round(width / _options.aspectRatio)) : 200;
}

QSize LineChartView::sizeHint() const { return QSize(400, heightForWidth(400)); }

// Goes from value to chart position to scene. A line shorter than the point index yields 0 there,
// so its point lies at the zero level.
QPointF LineChartView::_scenePoint(int line, int point) const {
    if (!_anchor || line < 0 || line >= _lines.size()) return {};
    const double v = _lines.at(line).values.value(point);
    return chart()->mapToScene(chart()->mapToPosition(QPointF(point, v), _anchor));
}

QPointF LineChartView::pointPosition(int line, int point) const { return mapFromScene(_scenePoint(line, point)); }

// Turns view coordinates into a point index, or -1 when nothing is near.
int LineChartView::pointAt(const QPoint& pos) const {
    const int n = pointCount();
    if (n == 0 || !_anchor) return -1;
    const QPointF chartPos = chart()->mapFromScene(mapToScene(pos));
    const QRectF plot = chart()->plotArea();
    // The target area reaches 10 pixels past the plot on three sides and 22 below it, into the row
    // of bottom labels.
    if (!plot.adjusted(-10, -10, 10, 22).contains(chartPos)) return -1;
    // The nearest point along x, within 10 pixels.
    const int index = std::clamp(int(std::lround(chart()->mapToValue(chartPos, _anchor).x())), 0, n - 1);
    const QPointF at = chart()->mapToPosition(QPointF(index, 0), _anchor);
    // Half the distance between points is accepted, but never less than 10 pixels: 5 points over
    // 400 pixels lie 100 apart and accept 50, while 81 points lie 5 apart and accept 10.
    const double pitch = n > 1 ? plot.width() / (n - 1) : plot.width();
    return std::abs(at.x() - chartPos.x()) <= std::max(10.0, pitch / 2) ? index : -1;
}

// An index out of range clears the touch. An unchanged one returns early, so moving the mouse near
// the same point costs no repaint.
void LineChartView::setTouchedIndex(int index) {
    if (index < -1 || index >= pointCount()) index = -1;
    if (index == _touched) return;
    _touched = index;
    _updateTooltip();
    invalidateScene(sceneRect(), QGraphicsScene::ForegroundLayer);
    viewport()->update();
}

void LineChartView::_updateTooltip() {
    if (_touched < 0 || !_options.tooltipText || !_anchor || _lines.isEmpty()) {
        _tooltip->hide();
        return;
    }
    // y grows downwards, so the smallest y is the highest of the touched points, and the tooltip
    // is anchored there.
    double topY = std::numeric_limits<double>::max();
    QPointF anchor;
    for (int l = 0; l < _lines.size(); ++l) {
        const QPointF p = pointPosition(l, _touched);
        if (p.y() < topY) {
            topY = p.y();
            anchor = p;
        }
    }
    _tooltip->setText(_options.tooltipText(_touched));
    // Never above the chart's box.
    anchor.setY(std::max(anchor.y(), double(_tooltip->sizeHint().height() + 24)));
    chart_support::placeTooltip(_tooltip, anchor, 24);
}

QString LineChartView::tooltipShown() const { return _tooltip->isVisible() ? _tooltip->text() : QString(); }

QPainterPath LineChartView::linePath(const QList<QPointF>& points, bool curved, double smoothness, double threshold) {
    QPainterPath path;
    if (points.isEmpty()) return path;
    path.moveTo(points.first());
    // Two points have no bend to smooth, so they are joined straight even when curved.
    if (!curved || points.size() < 3) {
        for (int i = 1; i < points.size(); ++i) path.lineTo(points.at(i));
        return path;
    }
    // Each point's tangent follows its neighbours; a step of at most
    // `threshold` pixels on either side keeps it level.
    const auto tangent = [&](int i) {
        // The first and last points stand in for their own missing neighbour.
        const QPointF prev = points.at(std::max(0, i - 1));
        const QPointF next = points.at(std::min(int(points.size()) - 1, i + 1));
        // With x at 0, 100 and 200 and a smoothness of 0.28, the middle tangent is 200 * 0.14 = 28
        // wide and those at the ends 14, so the first segment has its control points at x 14 and
        // 72.
        QPointF t = (next - prev) * (smoothness / 2);
        const QPointF at = points.at(i);
        // At either end one of the two steps is 0, so with a threshold of 0 or more the curve
        // starts and finishes level.
        if (std::abs(next.y() - at.y()) <= threshold || std::abs(at.y() - prev.y()) <= threshold) t.setY(0);
        // A peak or a valley stays level too.
        if ((next.y() - at.y()) * (at.y() - prev.y()) < 0) t.setY(0);
        return t;
    };
    for (int i = 1; i < points.size(); ++i) {
        // The controls lie ahead of the segment's start and behind its end along the same tangents
        // the neighbouring segments use, which joins them without a corner.
        const QPointF c1 = points.at(i - 1) + tangent(i - 1);
        const QPointF c2 = points.at(i) - tangent(i);
        path.cubicTo(c1, c2, points.at(i));
    }
    return path;
}

// Paints in scene coordinates, back to front: frame, then per line its area, stroke and dots, then
// the touch marks over all lines, then the labels.
void LineChartView::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    if (!_anchor) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF plot = chart()->mapRectToScene(chart()->plotArea());
    if (_options.frameAllSides) {
        QPen frame(chart_support::frameColor());
        frame.setWidthF(0.4);
        painter->setPen(frame);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(plot);
    }
    // Areas close at the bottom of the value axis, not at zero: with a minY of -2 they reach down
    // to -2.
    const double baseY = chart()->mapToScene(chart()->mapToPosition(QPointF(0, _bottom), _anchor)).y();
    for (int l = 0; l < _lines.size(); ++l) {
        const LineSeriesData& line = _lines.at(l);
        QList<QPointF> points;
        for (int i = 0; i < line.values.size(); ++i) points.append(_scenePoint(l, i));
        // The area below takes the first and last point, which an empty line does not have.
        if (points.isEmpty()) continue;
        const QPainterPath path = linePath(points, line.curved, line.smoothness, line.overshootThreshold);
        if (line.areaAlpha > 0) {
            QPainterPath area = path;
            area.lineTo(points.last().x(), baseY);
            area.lineTo(points.first().x(), baseY);
            area.closeSubpath();
            QColor fill = line.color;
            fill.setAlpha(line.areaAlpha);
            painter->setPen(Qt::NoPen);
            if (line.areaAlphaBottom >= 0) {
                // The fade spans the plot and not the area's own height, so a low line starts
                // partly faded: from alpha 100 to 0, a point halfway up is filled at about 50.
                QLinearGradient fade(QPointF(0, plot.top()), QPointF(0, plot.bottom()));
                QColor bottom = line.color;
                bottom.setAlpha(line.areaAlphaBottom);
                fade.setColorAt(0, fill);
                fade.setColorAt(1, bottom);
                painter->setBrush(fade);
            } else {
                painter->setBrush(fill);
            }
            painter->drawPath(area);
        }
        QPen pen(line.color);
        pen.setWidthF(line.lineWidth);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
        if (line.dotRadius > 0) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(line.color);
            for (const QPointF& p : points) painter->drawEllipse(p, line.dotRadius, line.dotRadius);
        }
    }
    if (_touched >= 0) {
        for (int l = 0; l < _lines.size(); ++l) {
            const QPointF p = _scenePoint(l, _touched);
            QPen pen(_lines.at(l).color);
            pen.setWidthF(_options.touchedLineWidth);
            if (_options.touchedCrosshair) {
                pen.setStyle(Qt::DashLine);
                painter->setPen(pen);
                painter->drawLine(QPointF(p.x(), plot.bottom()), QPointF(p.x(), plot.top()));
                painter->drawLine(QPointF(plot.left(), p.y()), QPointF(plot.right(), p.y()));
            } else {
                painter->setPen(pen);
                painter->drawLine(QPointF(p.x(), plot.bottom()), p);
            }
            painter->setPen(Qt::NoPen);
            painter->setBrush(_lines.at(l).color);
            painter->drawEllipse(p, _options.touchedDotRadius, _options.touchedDotRadius);
        }
    }
    // The value labels, right-aligned 4 pixels left of the plot.
    QFont small = painter->font();
    small.setPixelSize(10);
    painter->setFont(small);
    painter->setPen(chart_support::labelColor());
    const QFontMetrics smallMetrics(small);
    const QList<double> marks = _valueMarks;
    // Texts and marks are parallel lists filled together in _rebuild.
    for (int i = 0; i < marks.size() && i < _valueLabels.size(); ++i) {
        const QString& text = _valueLabels.at(i);
        if (text.isEmpty()) continue;
        const double y = chart()->mapToScene(chart()->mapToPosition(QPointF(0, marks.at(i)), _anchor)).y();
        const QRectF box(plot.left() - kValueLabelRoom, y - smallMetrics.height() / 2.0, kValueLabelRoom - 4,
                         smallMetrics.height());
        painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
    }
    // The bottom labels, left to right where they fit; the first and the
    // last always.
    QFont font = painter->font();
    font.setPixelSize(12);
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const int n = pointCount();
    const auto labelLeft = [&](int i) {
        const QPointF at = chart()->mapToScene(chart()->mapToPosition(QPointF(i, _bottom), _anchor));
        return at.x() - metrics.horizontalAdvance(_options.labels.value(i)) / 2.0;
    };
    // Trailing labels may be empty, so the last one with text is searched from the end.
    int lastShown = -1;
    for (int i = n - 1; i >= 0; --i) {
        if (!_options.labels.value(i).isEmpty()) {
            lastShown = i;
            break;
        }
    }
    // The last label's place is known before drawing starts, so that earlier ones can keep clear
    // of it.
    const double lastLeft = lastShown >= 0 ? labelLeft(lastShown) : std::numeric_limits<double>::max();
    // The lowest double means that nothing is drawn yet; it also marks the first label with text
    // as an edge.
    double freeFrom = -std::numeric_limits<double>::max();
    for (int i = 0; i < n; ++i) {
        const QString text = _options.labels.value(i);
        if (text.isEmpty()) continue;
        const double left = labelLeft(i);
        const double right = left + metrics.horizontalAdvance(text);
        const bool isEdge = i == lastShown || freeFrom == -std::numeric_limits<double>::max();
        // Labels between the edges need 4 pixels free on both sides: after one ending at 60, a
        // label starting at 62 is skipped and one at 64 is drawn if it also ends 4 before the last
        // label.
        if (!isEdge && (left < freeFrom + 4 || right + 4 > lastLeft)) continue;
        // drawText places the baseline, so adding the ascent puts the top of the text 6 pixels
        // under the plot.
        painter->drawText(QPointF(left, plot.bottom() + 6 + metrics.ascent()), text);
        freeFrom = right;
    }
    painter->restore();
}

void LineChartView::mouseMoveEvent(QMouseEvent* event) {
    setTouchedIndex(pointAt(event->position().toPoint()));
    QChartView::mouseMoveEvent(event);
}

void LineChartView::leaveEvent(QEvent* event) {
    setTouchedIndex(-1);
    QChartView::leaveEvent(event);
}

void LineChartView::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    // Setting the height causes another resize; reacting to width changes alone ends that loop. A
    // width of 700 at a ratio of 3.5 fixes the height at 200.
    if (_options.aspectRatio > 0 && event->size().width() != event->oldSize().width())
        setFixedHeight(heightForWidth(event->size().width()));
    // The chart always fills the view, whichever resize came last.
    if (chart()->size() != QSizeF(viewport()->size())) {
        chart()->resize(viewport()->size());
        // The scene rectangle has to match the chart, or the view would offset or scroll it.
        setSceneRect(chart()->geometry());
    }
    _updateTooltip();
}

void LineChartView::keyPressEvent(QKeyEvent* event) {
    const int n = pointCount();
    switch (event->key()) {
    // With nothing touched, -1 + 1 starts at the first point, while Left starts at the last. Both
    // stop at the ends instead of wrapping round, and handled keys do not reach the base class.
    case Qt::Key_Right: setTouchedIndex(n == 0 ? -1 : std::min(n - 1, _touched + 1)); return;
    case Qt::Key_Left: setTouchedIndex(n == 0 ? -1 : std::max(0, _touched < 0 ? n - 1 : _touched - 1)); return;
    case Qt::Key_Escape: setTouchedIndex(-1); return;
    default: QChartView::keyPressEvent(event);
    }
}
