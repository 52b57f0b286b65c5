#include "ui/chart/line_chart_view.h"

#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPen>
#include <QScatterSeries>
#include <algorithm>
#include <cmath>

#include "core/theme/decorations.h"
#include "ui/chart/chart_support.h"
#include "ui/widget/zt_widget_support.h"

LineChartView::LineChartView(QWidget* parent) : QChartView(new QChart(), parent) {
    chart_support::prepareView(this, 4);
    setFocusPolicy(Qt::StrongFocus);
    _tooltip = chart_support::makeTooltipLabel(this);
    base::followTheme(this, [this] { _applyColors(); });
}

int LineChartView::pointCount() const {
    int n = int(_options.labels.size());
    for (const LineSeriesData& l : _lines) n = std::max(n, int(l.values.size()));
    return n;
}

void LineChartView::setData(const QList<LineSeriesData>& lines, const LineChartOptions& options) {
    _lines = lines;
    _options = options;
    _touched = -1;
    _rebuild();
    updateGeometry();
}

void LineChartView::_rebuild() {
    QChart* c = chart();
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    const int n = pointCount();
    double maxValue = 0;
    for (const LineSeriesData& l : _lines)
        for (double v : l.values) maxValue = std::max(maxValue, v);
    auto* x = new QCategoryAxis();
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setRange(-0.3, std::max(1, n) - 0.7);
    x->setStartValue(-0.3);
    for (int i = 0; i < n; ++i) x->append(chart_support::uniqueAxisLabel(_options.labels.value(i), i), i);
    x->setGridLineVisible(false);
    c->addAxis(x, Qt::AlignBottom);
    const double step = maxValue > 0 ? maxValue / 4 : 1;
    auto* y = new QCategoryAxis();
    y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    y->setRange(0, step * 4.2);
    for (int i = 0; i <= 4; ++i) {
        const QString text = i == 0 || !_options.showValueLabels ? QString() : base::beautyValue(step * i);
        y->append(chart_support::uniqueAxisLabel(text, i), step * i);
    }
    y->setLabelsVisible(_options.showValueLabels);
    c->addAxis(y, Qt::AlignLeft);
    for (const LineSeriesData& l : _lines) {
        auto* series = new QLineSeries();
        auto* dots = new QScatterSeries();
        dots->setMarkerSize(6);
        for (int i = 0; i < l.values.size(); ++i) {
            series->append(i, l.values.at(i));
            dots->append(i, l.values.at(i));
        }
        c->addSeries(series);
        c->addSeries(dots);
        for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(series), static_cast<QAbstractSeries*>(dots)}) {
            s->attachAxis(x);
            s->attachAxis(y);
        }
    }
    c->setAnimationOptions(chart_support::animationsEnabled() ? QChart::SeriesAnimations : QChart::NoAnimation);
    _applyColors();
}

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
    const QList<QAbstractSeries*> series = chart()->series();
    for (int i = 0; i + 1 < series.size(); i += 2) {
        const QColor color = _lines.value(i / 2).color;
        if (auto* line = qobject_cast<QLineSeries*>(series.at(i))) {
            QPen pen(color);
            pen.setWidthF(2);
            line->setPen(pen);
        }
        if (auto* dots = qobject_cast<QScatterSeries*>(series.at(i + 1))) {
            dots->setColor(color);
            dots->setBorderColor(color);
        }
    }
}

int LineChartView::heightForWidth(int width) const {
    return _options.aspectRatio > 0 ? int(std::round(width / _options.aspectRatio)) : 200;
}

QSize LineChartView::sizeHint() const { return QSize(400, heightForWidth(400)); }

int LineChartView::pointAt(const QPoint& pos) const {
    const int n = pointCount();
    if (n == 0 || chart()->series().isEmpty()) return -1;
    const QPointF chartPos = chart()->mapFromScene(mapToScene(pos));
    const QRectF plot = chart()->plotArea();
    if (!plot.adjusted(-8, -8, 8, 22).contains(chartPos)) return -1;
    const int index = int(std::lround(chart()->mapToValue(chartPos, chart()->series().first()).x()));
    return std::clamp(index, 0, n - 1);
}

void LineChartView::setTouchedIndex(int index) {
    if (index < -1 || index >= pointCount()) index = -1;
    if (index == _touched) return;
    _touched = index;
    if (_touched < 0 || !_options.tooltipText || chart()->series().isEmpty()) {
        _tooltip->hide();
        return;
    }
    double top = 0;
    for (const LineSeriesData& l : _lines) top = std::max(top, l.values.value(_touched));
    const QPointF inChart = chart()->mapToPosition(QPointF(_touched, top), chart()->series().first());
    _tooltip->setText(_options.tooltipText(_touched));
    chart_support::placeTooltip(_tooltip, mapFromScene(chart()->mapToScene(inChart)), 12);
}

QString LineChartView::tooltipShown() const { return _tooltip->isVisible() ? _tooltip->text() : QString(); }

void LineChartView::mouseMoveEvent(QMouseEvent* event) {
    setTouchedIndex(pointAt(event->position().toPoint()));
    QChartView::mouseMoveEvent(event);
}

void LineChartView::leaveEvent(QEvent* event) {
    setTouchedIndex(-1);
    QChartView::leaveEvent(event);
}

void LineChartView::keyPressEvent(QKeyEvent* event) {
    const int n = pointCount();
    switch (event->key()) {
    case Qt::Key_Right: setTouchedIndex(n == 0 ? -1 : std::min(n - 1, _touched + 1)); return;
    case Qt::Key_Left: setTouchedIndex(n == 0 ? -1 : std::max(0, _touched < 0 ? n - 1 : _touched - 1)); return;
    case Qt::Key_Escape: setTouchedIndex(-1); return;
    default: QChartView::keyPressEvent(event);
    }
}
