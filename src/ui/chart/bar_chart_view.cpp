/*
 * Draws bars in groups, side by side or stacked, using Qt Charts for the scales, frame lines and
 * grid and its own painting for the rest. setData stores groups and options, and _rebuild replaces
 * the series and both axes from them. The series bars are transparent: drawForeground paints the
 * visible ones, then the value, group and bar labels, at positions mapped through that series.
 * Mouse and keys go through setTouchedIndex, which repaints, moves the tooltip and emits touched.
 * drawnValue applies the lift of the touched group, so bar rectangles and the tooltip's anchor
 * agree on the height.
 */
#include "ui/chart/bar_chart_view.h"

#include <QBarSeries>
#include <QPainter>
#include <QPainterPath>
#include <QStackedBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPen>
#include <QResizeEvent>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "ui/chart/chart_support.h"
#include "utils/decimal.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// A bar with the two corners of its value's end rounded.
QPainterPath barChartViewBarPath(const QRectF& bar, double radius, bool roundTop) {
    QPainterPath path;
    // The radius is held to half the shorter side so the two arcs never overlap: a bar 6 wide and
    // 3 high with radius 2 gets 1.5. The caller skips bars without height, which keeps the upper
    // bound from going below 0.
    const double r = std::clamp(radius, 0.0, std::min(bar.width(), bar.height()) / 2);
    if (r <= 0) {
        path.addRect(bar);
        return path;
    }
    if (roundTop) {
        path.moveTo(bar.bottomLeft());
        path.lineTo(bar.left(), bar.top() + r);
        // Qt counts arc angles counter-clockwise from three o'clock, so starting at 180 with a
        // sweep of -90 runs clockwise from the left edge to the top edge.
        path.arcTo(QRectF(bar.left(), bar.top(), 2 * r, 2 * r), 180, -90);
        path.lineTo(bar.right() - r, bar.top());
        path.arcTo(QRectF(bar.right() - 2 * r, bar.top(), 2 * r, 2 * r), 90, -90);
        path.lineTo(bar.bottomRight());
    } else {
        path.moveTo(bar.topLeft());
        path.lineTo(bar.right(), bar.top());
        path.lineTo(bar.right(), bar.bottom() - r);
        // Mirrored for the bottom: from 0 by -90 turns from the right edge to the bottom, and the
        // second arc from 270 by -90 turns from the bottom to the left edge.
        path.arcTo(QRectF(bar.right() - 2 * r, bar.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
        path.lineTo(bar.left() + r, bar.bottom());
        path.arcTo(QRectF(bar.left(), bar.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
    }
    path.closeSubpath();
    return path;
}

}  // namespace

BarChartView::BarChartView(QWidget* parent) : QChartView(new QChart(), parent) {
    chart_support::prepareView(this, 4);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundBrush(Qt::NoBrush);
    _tooltip = chart_support::makeTooltipLabel(this);
    // Bar width is a share of the plot's width and the tooltip sits at a pixel position, so both
    // are worked out again whenever the chart's layout moves the plot area.
    connect(chart(), &QChart::plotAreaChanged, this, [this] {
        _applyBarWidth();
        _updateTooltip();
        viewport()->update();
    });
    base::followTheme(this, [this] { _applyColors(); });
}

void BarChartView::setData(const QList<BarGroup>& groups, const BarChartOptions& options) {
    _groups = groups;
    _options = options;
    // A touch on a group that no longer exists is dropped here, before _rebuild reads it. This
    // path does not emit touched.
    if (_touched >= _groups.size()) _touched = -1;
    // With an aspect ratio the layout may ask heightForWidth; without one the height is fixed at
    // what sizeHint gives, 200 or maxHeight if that is smaller.
    QSizePolicy policy(QSizePolicy::Preferred, _options.aspectRatio > 0 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(_options.aspectRatio > 0);
    setSizePolicy(policy);
    if (_options.maxHeight > 0) setMaximumHeight(_options.maxHeight);
    _rebuild();
    updateGeometry();
}

// Builds series and axes anew on each setData. removeAllSeries deletes the old series with their
// bar sets, so the pointers in _sets must be cleared and _series reassigned before use. removeAxis
// hands ownership back, which is why the axes are deleted by hand.
void BarChartView::_rebuild() {
    QChart* c = chart();
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    _sets.clear();
    if (_options.stacked) _series = new QStackedBarSeries();
    else _series = new QBarSeries();
    int barCount = 0;
    for (const BarGroup& g : _groups) barCount = std::max(barCount, int(g.values.size()));
    // The longest group or the colour list, whichever is larger, sets the number of bars. With
    // groups of one and two values and two colours there are two sets, and the first group gets 0
    // for its second bar.
    barCount = std::max<int>(barCount, int(_options.barColors.size()));
    // Both extremes start at 0, so the value axis includes the zero line even when the values are
    // all above or all below it.
    _maxValue = 0;
    double minValue = 0;
    for (int b = 0; b < barCount; ++b) {
        // A QBarSet holds one bar position across all groups, not one group, so the loops run bar
        // first and group second. The series takes ownership of the set; _sets only refers to it.
        auto* set = new QBarSet(QString::number(b));
        for (const BarGroup& g : _groups) {
            const double v = b < g.values.size() ? g.values.at(b) : 0;
            set->append(v);
            _maxValue = std::max(_maxValue, v);
            minValue = std::min(minValue, v);
        }
        set->setPen(Qt::NoPen);
        _sets.append(set);
        _series->append(set);
    }
    c->addSeries(_series);

    // The bottom axis only draws its line; the group labels are drawn in
    // the foreground, so none is ever elided.
    auto* x = new QValueAxis();
    // Group g sits at the whole number g with half a unit on either side, so three groups span
    // -0.5 to 2.5. Without groups the range still covers one slot, as an axis needs some width.
    x->setRange(-0.5, std::max<qsizetype>(1, _groups.size()) - 0.5);
    x->setGridLineVisible(false);
    x->setLabelsVisible(false);
    x->setMinorGridLineVisible(false);
    x->setTickCount(2);
    c->addAxis(x, Qt::AlignBottom);
    _series->attachAxis(x);
    bool anyLabel = false;
    for (const BarGroup& g : _groups) anyLabel = anyLabel || !g.label.isEmpty();
    // Room for the bar labels above the tallest bar and the group labels
    // under the bottom line.
    c->setMargins(QMargins(0, _options.barLabel ? 16 : 4, 0, anyLabel ? _options.bottomLabelSize + 10 : 4));

    // The value axis: grid lines at every step from 0, labelled unless off.
    const double step = _options.gridStep && *_options.gridStep > 0
                            ? *_options.gridStep
                            : (_maxValue > minValue ? (_maxValue - minValue) / 5 : 1);
    // maxY can raise the top of the axis but not push it below the largest value.
    const double highest = std::max(_maxValue, _options.maxY.value_or(0.0));
    // The top is rounded up to a whole step: 47 with step 20 gives 60. Subtracting 1e-9 keeps a
    // value that already lies on a step, but divides to slightly more, from gaining an extra one.
    // The bottom mirrors this, so -30 with step 20 gives -40.
    const double top = highest > 0 ? std::ceil(highest / step - 1e-9) * step : step;
    const double bottom = minValue < 0 ? std::floor(minValue / step + 1e-9) * step : 0;
    auto* y = new QCategoryAxis();
    // Labels belong to the grid line at the end of a category rather than to the space between two
    // lines.
    y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    y->setRange(bottom, top);
    y->setStartValue(bottom);
    _valueLabels.clear();
    int index = 0;
    // Half a step of tolerance keeps the top line when repeated addition overshoots it slightly.
    for (double v = bottom; v <= top + step / 2; v += step, ++index) {
        // Repeated addition can miss 0 by a hair: -0.3 plus 0.1 three times leaves about 3e-17.
        // Such a value counts as 0, gets no label and is put on the axis as exactly 0.
        const bool zero = std::abs(v) < step / 1000;
        const QString text = zero ? QString() : base::beautyValue(v);
        // One entry goes into this list for each category on the axis, blank ones included,
        // because drawForeground pairs the two by index.
        _valueLabels.append(_options.showValueLabels ? text : QString());
        // QCategoryAxis refuses a label it already holds, and blank ones would repeat, so the
        // index is passed along to tell them apart.
        y->append(chart_support::uniqueAxisLabel(_options.showValueLabels ? text : QString(), index), zero ? 0 : v);
    }
    // The axis draws only its grid: its own labels are cut to "..." once the
    // chart is too low for one label's height per step. They are drawn in the
    // foreground instead, in a left margin as wide as the widest.
    y->setLabelsVisible(false);
    // Hiding the axis takes its grid lines away too, but it is still attached below because it
    // sets the vertical scale.
    y->setVisible(_options.showValueAxis);
    c->addAxis(y, Qt::AlignLeft);
    _series->attachAxis(y);
    int labelWidth = 0;
    if (_options.showValueLabels && _options.showValueAxis) {
        QFont font = y->labelsFont();
        font.setPixelSize(10);
        const QFontMetrics metrics(font);
        for (const QString& text : std::as_const(_valueLabels)) labelWidth = std::max(labelWidth, metrics.horizontalAdvance(text));
        // Of these 6 pixels, 4 are the gap drawForeground leaves between a label and the plot; the
        // other 2 keep the text off the edge.
        if (labelWidth > 0) labelWidth += 6;
    }
    QMargins margins = c->margins();
    margins.setLeft(labelWidth);
    c->setMargins(margins);

    c->setAnimationOptions(chart_support::animationsEnabled() && _options.animationMs > 0 ? QChart::SeriesAnimations
                                                                                          : QChart::NoAnimation);
    c->setAnimationDuration(std::max(1, _options.animationMs));
    c->setAnimationEasingCurve(QEasingCurve::Linear);
    // These come last because they work on the new axes, sets and series. If the new margins move
    // the plot area later, the plotAreaChanged handler repeats the width and tooltip steps.
    _applyColors();
    _applyBarWidth();
    _updateTooltip();
}

void BarChartView::_applyColors() {
    const QColor frame = chart_support::frameColor();
    QPen framePen(frame);
    framePen.setWidthF(0.4);
    for (QAbstractAxis* axis : chart()->axes()) {
        axis->setLinePen(framePen);
        axis->setGridLinePen(framePen);
        QFont font = axis->labelsFont();
        font.setPixelSize(10);
        axis->setLabelsFont(font);
        axis->setLabelsColor(chart_support::labelColor());
    }
    for (int b = 0; b < _sets.size(); ++b) {
        QBarSet* set = _sets.at(b);
        // The series only places the bars; they are painted in the
        // foreground, with their rounded ends and the lifted touch.
        set->setColor(Qt::transparent);
        set->setBorderColor(Qt::transparent);
    }
    // Bars and labels live in the foreground layer, so that layer has to be invalidated;
    // setTouchedIndex relies on this to show a new highlight.
    invalidateScene(sceneRect(), QGraphicsScene::ForegroundLayer);
    viewport()->update();
}

void BarChartView::_applyBarWidth() {
    if (!_series || _groups.isEmpty()) return;
    // QBarSeries takes its width as a share of one group's slot, so pixels are converted: a 300
    // pixel plot with 10 groups has slots of 30, and two bars of 6 with a gap of 2 need 14, about
    // 0.47. The clamp affects only the transparent series, as the painted bars use the pixel sizes
    // directly.
    const double groupWidth = chart()->plotArea().width() / double(_groups.size());
    if (groupWidth <= 0) return;
    const double n = _options.stacked ? 1.0 : double(std::max<qsizetype>(1, _sets.size()));
    const double wanted = n * _options.barWidth + (n - 1) * _options.space;
    _series->setBarWidth(std::clamp(wanted / groupWidth, 0.05, 1.0));
}

int BarChartView::heightForWidth(int width) const {
    // Width 400 at ratio 1.6 gives 250, which a maxHeight of 200 then cuts to 200.
    int h = _options.aspectRatio > 0 ? int(std::round(width / _options.aspectRatio)) : 200;
    if (_options.maxHeight > 0) h = std::min(h, _options.maxHeight);
    return h;
}

QSize BarChartView::sizeHint() const {
    const int w = 400;
    return QSize(w, heightForWidth(w));
}

int BarChartView::groupAt(const QPoint& pos) const {
    if (_groups.isEmpty()) return -1;
    const QRectF plot = chart()->plotArea();
    // The point goes from view to scene to chart coordinates, since plotArea and mapToValue work
    // in the chart's own.
    const QPointF scenePos = mapToScene(pos);
    const QPointF chartPos = chart()->mapFromScene(scenePos);
    // The hit area reaches 30 pixels above the plot and 22 below it, so pointing at the group
    // labels touches their group as well.
    if (chartPos.x() < plot.left() || chartPos.x() > plot.right() || chartPos.y() < plot.top() - 30 ||
        chartPos.y() > plot.bottom() + 22)
        return -1;
    const double value = chart()->mapToValue(chartPos, _series).x();
    // Rounding finds the nearest group centre: 2.4 belongs to group 2. On the outer edges halves
    // round away from 0, so -0.5 gives -1 and, with three groups, 2.5 gives 3; both are rejected
    // below.
    const int index = int(std::lround(value));
    return index >= 0 && index < _groups.size() ? index : -1;
}

QPointF BarChartView::groupTop(int group) const {
    if (group < 0 || group >= _groups.size() || !_series) return {};
    double top = 0;
    for (int b = 0; b < _groups.at(group).values.size(); ++b) {
        const double v = drawnValue(group, b);
        // Stacked bars above 0 add up, while bars side by side count by the tallest. Starting from
        // 0 puts a group with only negative values at the zero line.
        top = _options.stacked ? top + std::max(0.0, v) : std::max(top, v);
    }
    const QPointF inChart = chart()->mapToPosition(QPointF(group, top), _series);
    return mapFromScene(chart()->mapToScene(inChart));
}

void BarChartView::setTouchedIndex(int index) {
    // An index outside the groups clears the touch. An unchanged one returns early, so moving the
    // mouse within a group neither repaints nor emits. The signal goes out last, when touchedIndex
    // and the tooltip already show the new state.
    if (index < -1 || index >= _groups.size()) index = -1;
    if (index == _touched) return;
    _touched = index;
    _applyColors();
    _updateTooltip();
    Q_EMIT touched(index);
}

double BarChartView::drawnValue(int group, int bar) const {
    if (group < 0 || group >= _groups.size()) return 0;
    // value() gives 0 for a bar this group doesn't have, so shorter groups need no check.
    const double value = _groups.at(group).values.value(bar);
    if (group != _touched || _options.lift == 0) return value;
    const double lifted = Decimal::add(value, double(_options.lift));
    const double maxY = _options.maxY.value_or(std::numeric_limits<double>::max());
    // The lift is dropped, not shortened, when it would reach maxY: 10 with lift 3 is drawn at 13
    // under a maxY of 14, but stays at 10 under a maxY of 13.
    return lifted < maxY ? lifted : value;
}

QRectF BarChartView::_barRectInScene(int group, int bar) const {
    if (!_series || group < 0 || group >= _groups.size() || bar < 0 || bar >= _sets.size()) return {};
    const double n = _options.stacked ? 1.0 : double(_sets.size());
    const double total = n * _options.barWidth + (n - 1) * _options.space;
    double from = 0;
    double to = drawnValue(group, bar);
    if (_options.stacked) {
        // A stacked bar starts where the earlier bars of its own sign end. For 3, -2, 4 the last
        // bar runs from 3 to 7 and the middle one from 0 down to -2.
        for (int b = 0; b < bar; ++b) {
            const double below = drawnValue(group, b);
            if ((below >= 0) == (to >= 0)) from += below;
        }
        to += from;
    }
    const QPointF base = chart()->mapToScene(chart()->mapToPosition(QPointF(group, from), _series));
    const QPointF end = chart()->mapToScene(chart()->mapToPosition(QPointF(group, to), _series));
    // The bars are centred as a block on the group: two of width 6 with a gap of 2 take 14, so
    // their left edges lie at -7 and +1 from the centre.
    const double left = base.x() - total / 2 + (_options.stacked ? 0 : bar * (_options.barWidth + _options.space));
    // Scene y grows downwards and a negative bar ends below its base, so min and max keep the
    // rectangle's height from going negative.
    return QRectF(QPointF(left, std::min(base.y(), end.y())), QPointF(left + _options.barWidth, std::max(base.y(), end.y())));
}

QRectF BarChartView::barRect(int group, int bar) const {
    const QRectF inScene = _barRectInScene(group, bar);
    if (inScene.isNull()) return {};
    return QRectF(mapFromScene(inScene.topLeft()), mapFromScene(inScene.bottomRight()));
}

QString BarChartView::tooltipShown() const { return _tooltip->isVisible() ? _tooltip->text() : QString(); }

QStringList BarChartView::valueLabels() const { return _valueLabels; }

void BarChartView::_updateTooltip() {
    // Runs after touches, rebuilds, resizes and plot changes, since the anchor from groupTop is in
    // view pixels and goes stale with each of them.
    if (_touched < 0 || !_options.tooltipText) {
        _tooltip->hide();
        return;
    }
    _tooltip->setText(_options.tooltipText(_touched));
    chart_support::placeTooltip(_tooltip, groupTop(_touched));
}

void BarChartView::mouseMoveEvent(QMouseEvent* event) {
    // A point outside the hit area yields -1, so moving off the plot clears the touch even while
    // the mouse stays inside the view.
    setTouchedIndex(groupAt(event->position().toPoint()));
    QChartView::mouseMoveEvent(event);
}

void BarChartView::mousePressEvent(QMouseEvent* event) {
    setTouchedIndex(groupAt(event->position().toPoint()));
    QChartView::mousePressEvent(event);
}

void BarChartView::leaveEvent(QEvent* event) {
    setTouchedIndex(-1);
    QChartView::leaveEvent(event);
}

void BarChartView::keyPressEvent(QKeyEvent* event) {
    const int n = int(_groups.size());
    switch (event->key()) {
    // From no touch, Right starts at the first group and Left at the last; both stop at the ends
    // instead of wrapping. With five groups, Right on 4 stays on 4. Handled keys return without
    // the base class, so they don't scroll the view.
    case Qt::Key_Right: setTouchedIndex(n == 0 ? -1 : std::min(n - 1, _touched + 1)); return;
    case Qt::Key_Left: setTouchedIndex(n == 0 ? -1 : std::max(0, _touched < 0 ? n - 1 : _touched - 1)); return;
    case Qt::Key_Escape: setTouchedIndex(-1); return;
    default: QChartView::keyPressEvent(event);
    }
}

void BarChartView::resizeEvent(QResizeEvent* event) {
    // The base class goes first because it fits the chart to the new size, which the width and
    // tooltip steps below measure. setFixedHeight causes another resize, and comparing widths ends
    // that chain, as the width is then unchanged.
    QChartView::resizeEvent(event);
    // The height follows the width whatever layout holds the chart.
    if (_options.aspectRatio > 0 && event->size().width() != event->oldSize().width())
        setFixedHeight(heightForWidth(event->size().width()));
    _applyBarWidth();
    _updateTooltip();
}

void BarChartView::changeEvent(QEvent* event) {
    QChartView::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) _applyColors();
}

void BarChartView::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    if (!_series || _groups.isEmpty()) return;
    // The painter works in scene coordinates here, and its state is shared with the rest of the
    // view's painting, so both ways out have to restore it.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (int g = 0; g < _groups.size(); ++g) {
        for (int b = 0; b < _sets.size(); ++b) {
            const double value = drawnValue(g, b);
            const QRectF bar = _barRectInScene(g, b);
            if (bar.height() <= 0) continue;
            // Bars beyond the colour list take the theme's primary colour, and a touched bar
            // without a highlight colour keeps its normal one.
            const QColor color = b < _options.barColors.size() ? _options.barColors.at(b) : base::theme().primaryColor;
            const QColor shown = g == _touched && b < _options.highlightColors.size() ? _options.highlightColors.at(b) : color;
            painter->setBrush(shown);
            // Only a bar below 0 with radiusTowardValue set is rounded at the bottom.
            const bool roundTop = !(_options.radiusTowardValue && value < 0);
            painter->drawPath(barChartViewBarPath(bar, _options.barRadius, roundTop));
        }
    }
    // The value labels left of the plot, each centred on its grid line; on a
    // low chart a label that would touch the one below gives way.
    if (_options.showValueLabels && _options.showValueAxis) {
        QFont valueFont = painter->font();
        valueFont.setPixelSize(10);
        painter->setFont(valueFont);
        painter->setPen(chart_support::labelColor());
        const QFontMetrics valueMetrics(valueFont);
        const QRectF area = chart()->mapRectToScene(chart()->plotArea());
        const auto axes = chart()->axes(Qt::Vertical, _series);
        // Label heights are read back from the axis, so the text stays on the grid lines that are
        // really drawn.
        auto* axis = axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis*>(axes.first());
        qreal freeAbove = std::numeric_limits<qreal>::max();
        const QStringList categories = axis ? axis->categoriesLabels() : QStringList();
        for (int i = 0; i < categories.size() && i < _valueLabels.size(); ++i) {
            const QString& text = _valueLabels.at(i);
            if (text.isEmpty()) continue;
            const qreal y = chart()->mapToScene(chart()->mapToPosition(QPointF(0, axis->endValue(categories.at(i))), _series)).y();
            const qreal bottom = y + valueMetrics.height() / 2.0;
            // Labels go from the bottom up, and freeAbove is the top of the last one drawn. With
            // text 12 high on lines at 100, 90 and 80, the first box spans 106 to 94, the second
            // would end at 96 and is skipped, and the third ends at 86 and is drawn.
            if (bottom > freeAbove) continue;
            const QRectF box(area.left() - 4 - valueMetrics.horizontalAdvance(text), y - valueMetrics.height() / 2.0,
                             valueMetrics.horizontalAdvance(text), valueMetrics.height());
            painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
            freeAbove = box.top();
        }
    }
    // The group labels under the bottom line.
    QFont labelFont = painter->font();
    labelFont.setPixelSize(_options.bottomLabelSize);
    painter->setFont(labelFont);
    painter->setPen(chart_support::labelColor());
    const QFontMetrics labelMetrics(labelFont);
    const QRectF plot = chart()->mapRectToScene(chart()->plotArea());
    // From the last group leftwards, so that on a narrow chart a label that
    // would touch its right neighbour gives way and the last one stays.
    qreal freeUntil = std::numeric_limits<qreal>::max();
    for (int g = int(_groups.size()) - 1; g >= 0; --g) {
        const QString& text = _groups.at(g).label;
        if (text.isEmpty()) continue;
        const QPointF at = chart()->mapToScene(chart()->mapToPosition(QPointF(g, 0), _series));
        const int w = labelMetrics.horizontalAdvance(text);
        const qreal left = at.x() - w / 2.0;
        // Two pixels stay free between neighbours. With 20 pixel labels centred at 85 and 100, the
        // right one starts at 90 and the left one would need up to 97, so it is left out.
        if (left + w + 2 > freeUntil) continue;
        // drawText takes the baseline, so the ascent is added to put the top of the text 4 pixels
        // under the plot.
        painter->drawText(QPointF(left, plot.bottom() + 4 + labelMetrics.ascent()), text);
        freeUntil = left;
    }
    if (!_options.barLabel) {
        painter->restore();
        return;
    }
    QFont font = painter->font();
    font.setPixelSize(10);
    painter->setFont(font);
    const QFontMetrics metrics(font);
    for (int g = 0; g < _groups.size(); ++g) {
        const QString text = _options.barLabel(g);
        if (text.isEmpty()) continue;
        double sum = 0;
        for (double v : _groups.at(g).values) sum += v;
        // The label is anchored at the sum of the group's stored values, without the lift, so it
        // keeps its place when the group is touched.
        const QPointF at = chart()->mapToScene(chart()->mapToPosition(QPointF(g, sum), _series));
        const QPointF base = chart()->mapToScene(chart()->mapToPosition(QPointF(g, 0), _series));
        const int w = metrics.horizontalAdvance(text);
        QColor color = _options.barColors.value(0, chart_support::labelColor());
        for (int b = 0; b < _groups.at(g).values.size(); ++b)
            if (_groups.at(g).values.at(b) != 0) color = _options.barColors.value(b, color);
        painter->setPen(color);
        // Above the bar, just over the bottom line for 0, under a bar
        // below 0.
        const double y = sum >= 0 ? at.y() - 3 : std::max(at.y(), base.y()) + metrics.ascent() + 2;
        painter->drawText(QPointF(at.x() - w / 2.0, y), text);
    }
    painter->restore();
}
