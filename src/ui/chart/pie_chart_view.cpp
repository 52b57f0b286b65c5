#include "ui/chart/pie_chart_view.h"

#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QLabel>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "core/theme/theme_helper.h"
#include "ui/chart/chart_support.h"
#include "ui/widget/zt_widget_support.h"

PieChartView::PieChartView(QWidget* parent) : QChartView(new QChart(), parent) {
    chart_support::prepareView(this, 0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    _center = new QLabel(this);
    _center->setAlignment(Qt::AlignCenter);
    _center->setAttribute(Qt::WA_TransparentForMouseEvents);
    _center->hide();
    _tooltip = chart_support::makeTooltipLabel(this);
    connect(chart(), &QChart::plotAreaChanged, this, [this] { _layoutRing(); });
    base::followTheme(this, [this] { _applyColors(); });
}

void PieChartView::setData(const QList<PieSlice>& slices, const PieChartOptions& options) {
    _slices = slices;
    _options = options;
    _hovered = -1;
    _rebuild();
    updateGeometry();
}

void PieChartView::_rebuild() {
    chart()->removeAllSeries();
    _series = new QPieSeries();
    if (!_options.seriesId.isEmpty()) _series->setName(_options.seriesId);
    _series->setHoleSize(_options.holeSize);
    _series->setPieSize(_options.showLabels ? 0.72 : 0.9);
    _empty = std::none_of(_slices.begin(), _slices.end(), [](const PieSlice& s) { return s.value > 0; });
    if (_empty) {
        QPieSlice* ring = _series->append(QString(), 1);
        ring->setBorderWidth(0);
        if (_options.emptyDisc) _series->setHoleSize(0);
    } else {
        for (int i = 0; i < _slices.size(); ++i) {
            const PieSlice& s = _slices.at(i);
            QPieSlice* slice = _series->append(s.label, std::max(0.0, s.value));
            // Width 0 is a one-pixel line at any scale; its colour (the
            // slice's own, or white for lines between slices) says whether it shows.
            slice->setBorderWidth(0);
            slice->setExplodeDistanceFactor(0.06);
            // The view draws the labels itself (drawForeground), so that none
            // is cut at the view's edge or lies over another.
            slice->setLabelVisible(false);
            connect(slice, &QPieSlice::hovered, this, [this, i](bool on) { setHoveredIndex(on ? i : -1); });
        }
    }
    chart()->addSeries(_series);
    chart()->setAnimationOptions(chart_support::animationsEnabled() ? QChart::SeriesAnimations : QChart::NoAnimation);
    _center->setVisible(!_options.centerText.isEmpty() || !_options.centerTitle.isEmpty());
    _layoutRing();
}

double PieChartView::holeSizeNow() const { return _series ? _series->holeSize() : 0; }

bool PieChartView::labelInside(int index) const {
    return index >= 0 && index < _labels.size() && _labels.at(index).inside && !_labels.at(index).rect.isEmpty();
}

QRectF PieChartView::labelRect(int index) const {
    return index >= 0 && index < _labels.size() ? _labels.at(index).rect : QRectF();
}

namespace {

QFont pieLabelFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(10);
    return font;
}

// The point at the radius on the slice's middle; angles in degrees from
// twelve o'clock, clockwise, as the pie draws them.
QPointF pieAt(const QPointF& centre, double radius, double degrees) {
    const double a = degrees * M_PI / 180.0;
    return {centre.x() + radius * std::sin(a), centre.y() - radius * std::cos(a)};
}

}  // namespace

void PieChartView::_layoutLabels(const QPointF& centre, double outer, double inner) {
    _labels.clear();
    if (!_series || _empty || !_options.showLabels) return;
    const QFontMetricsF metrics(pieLabelFont(font()));
    const double line = metrics.height();
    const double middle = (outer + inner) / 2;
    const QList<QPieSlice*> drawn = _series->slices();
    struct Outside {
        int index;
        double y;      // wanted centre line
        double angle;  // the slice's middle
        double value;
    };
    QList<Outside> left, right;
    for (int i = 0; i < drawn.size(); ++i) {
        const QPieSlice* slice = drawn.at(i);
        Label label;
        label.text = i < _slices.size() ? _slices.at(i).label : QString();
        _labels.append(label);
        if (label.text.isEmpty() || slice->value() <= 0) continue;
        const double width = metrics.horizontalAdvance(label.text);
        const double mid = slice->startAngle() + slice->angleSpan() / 2;
        // Inside when the text fits along the ring's middle with 5 pixels
        // to spare on each side, the ring is taller than a line and the
        // four corners of the text's line lie on the ring: text is drawn
        // level, so on the ring's sides a label runs across it, into the
        // hole and out past its edge, and at its top and bottom the ends of
        // a long label leave the curve (white on the page there).
        const double arc = slice->angleSpan() * M_PI / 180.0 * middle;
        const QPointF at = pieAt(centre, middle, mid);
        const auto onRing = [&](double dx, double dy) {
            const double r = std::hypot(at.x() + dx - centre.x(), at.y() + dy - centre.y());
            return r >= inner + 2 && r <= outer - 2;
        };
        bool fits = outer - inner >= line + 2 && arc >= width + 10;
        for (const double dx : {-width / 2, width / 2})
            for (const double dy : {-line / 2, line / 2}) fits = fits && onRing(dx, dy);
        if (fits) {
            _labels[i].inside = true;
            _labels[i].rect = QRectF(at.x() - width / 2, at.y() - line / 2, width, line);
            continue;
        }
        const QPointF beside = pieAt(centre, outer + 5, mid);
        (beside.x() >= centre.x() ? right : left).append({i, beside.y(), mid, slice->value()});
    }
    // Beside the ring, one column a side: labels keep their slice's height
    // where they can and move apart where they would touch; when a side has
    // no room for them all, the smallest slices give theirs up.
    const double top = 0, bottom = height();
    const auto place = [&](QList<Outside>& side, bool onRight) {
        const int room = std::max(0, int((bottom - top) / line));
        while (side.size() > room) {
            auto smallest = std::min_element(side.begin(), side.end(),
                                             [](const Outside& a, const Outside& b) { return a.value < b.value; });
            side.erase(smallest);
        }
        std::sort(side.begin(), side.end(), [](const Outside& a, const Outside& b) { return a.y < b.y; });
        QList<double> ys;
        for (const Outside& o : side) ys.append(std::clamp(o.y, top + line / 2, bottom - line / 2));
        for (int k = 1; k < ys.size(); ++k) ys[k] = std::max(ys[k], ys[k - 1] + line);
        for (int k = int(ys.size()) - 1; k >= 0; --k) {
            const double limit = k + 1 < ys.size() ? ys[k + 1] - line : bottom - line / 2;
            ys[k] = std::min(ys[k], limit);
        }
        for (int k = 0; k < side.size(); ++k) {
            const Outside& o = side.at(k);
            const QString& text = _labels.at(o.index).text;
            const double width = metrics.horizontalAdvance(text);
            // Against the ring at the label's height (or its widest point).
            const double dy = std::clamp(ys[k] - centre.y(), -(outer + 5), outer + 5);
            const double dx = std::sqrt(std::max(0.0, (outer + 5) * (outer + 5) - dy * dy));
            double x = onRight ? centre.x() + dx : centre.x() - dx - width;
            x = std::clamp(x, 0.0, std::max(0.0, double(this->width()) - width));
            _labels[o.index].rect = QRectF(x, ys[k] - line / 2, width, line);
        }
    };
    place(left, false);
    place(right, true);
}

void PieChartView::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    if (_labels.isEmpty()) return;
    const ThemeData& t = base::theme();
    painter->save();
    // The scene is the view's own size: its coordinates are the view's.
    painter->setFont(pieLabelFont(font()));
    for (const Label& label : _labels) {
        if (label.rect.isEmpty()) continue;
        painter->setPen(label.inside ? QColor(Qt::white) : t.textMain);
        painter->drawText(mapToScene(label.rect.toAlignedRect()).boundingRect(), Qt::AlignCenter | Qt::TextDontClip,
                          label.text);
    }
    painter->restore();
}

void PieChartView::_layoutRing() {
    if (!_series) return;
    // The pie's outer diameter in pixels: the shorter side of the plot area
    // (the view's until the chart has laid out) times the pie size.
    // Where the chart draws the ring (the view's rectangle until the chart
    // has laid out): the labels go by the same geometry.
    const QRectF plot = chart()->plotArea().isEmpty() ? QRectF(rect()) : chart()->plotArea();
    const double diameter = std::min(plot.width(), plot.height()) * _series->pieSize();
    if (_empty && _options.emptyDisc) {
        _series->setHoleSize(0);
    } else if (_options.ringWidth > 0 && diameter > 0) {
        // The hole is a share of the plot area, as the pie is: the ring's
        // pixels come off the pie's own share.
        const double hole = _series->pieSize() * std::clamp(1.0 - 2.0 * _options.ringWidth / diameter, 0.0, 0.95);
        if (std::fabs(hole - _series->holeSize()) > 0.002) _series->setHoleSize(hole);
    }
    if (!_empty && _options.showLabels && diameter > 0) {
        // Room beside the ring for the widest label that may go there: the
        // pie gives up width rather than a label its ends.
        const QFontMetricsF metrics(pieLabelFont(font()));
        double widest = 0;
        for (const PieSlice& s : _slices) widest = std::max(widest, metrics.horizontalAdvance(s.label));
        const double side = std::min(plot.width(), plot.height());
        const double wanted = 0.72;
        const double fits = side > 0 ? (plot.width() - 2 * (widest + 8)) / side : wanted;
        const double pie = std::clamp(fits, 0.4, wanted);
        if (std::fabs(pie - _series->pieSize()) > 0.002) {
            _series->setPieSize(pie);
            if (_options.ringWidth <= 0) _series->setHoleSize(_options.holeSize * pie / wanted);
        }
        const double outer = side * _series->pieSize() / 2;
        if (_options.ringWidth > 0) {
            const double hole = _series->pieSize() * std::clamp(1.0 - 2.0 * _options.ringWidth / (2 * outer), 0.0, 0.95);
            if (std::fabs(hole - _series->holeSize()) > 0.002) _series->setHoleSize(hole);
        }
        _layoutLabels(plot.center(), outer, side * _series->holeSize() / 2);
    } else {
        _labels.clear();
    }
    _applyColors();
}

void PieChartView::_applyColors() {
    if (!_series) return;
    const QList<QPieSlice*> drawn = _series->slices();
    const ThemeData& t = base::theme();
    for (int i = 0; i < drawn.size(); ++i) {
        QPieSlice* slice = drawn.at(i);
        const QColor c = !_empty                ? _slices.at(i).color
                         : _options.emptyDisc   ? *_options.emptyDisc
                         : _options.emptyColor ? *_options.emptyColor
                                                : chart_support::emptyColor();
        slice->setColor(c);
        slice->setBorderColor(_options.sliceLines && !_empty ? QColor(Qt::white) : c);
    }
    if (_options.centerTitle.isEmpty()) {
        base::styleLabel(_center, 12, 600, t.textMain);
        _center->setTextFormat(Qt::PlainText);
        _center->setText(_options.centerText);
    } else {
        base::styleLabel(_center, 12, 400, t.textMain);
        _center->setTextFormat(Qt::RichText);
        _center->setText(QStringLiteral("%1<br><b>%2</b>")
                             .arg(_options.centerTitle.toHtmlEscaped(), _options.centerText.toHtmlEscaped()));
    }
}

QList<QColor> PieChartView::drawnColors() const {
    QList<QColor> colors;
    if (_series)
        for (QPieSlice* s : _series->slices()) colors.append(s->color());
    return colors;
}

void PieChartView::setHoveredIndex(int index) {
    if (_empty || index < -1 || index >= _slices.size()) index = -1;
    if (index == _hovered) return;
    _hovered = index;
    const QList<QPieSlice*> drawn = _series ? _series->slices() : QList<QPieSlice*>();
    for (int i = 0; i < drawn.size(); ++i) drawn.at(i)->setExploded(!_empty && i == _hovered);
    if (_hovered < 0 || !_options.tooltipText) {
        _tooltip->hide();
        return;
    }
    _tooltip->setText(_options.tooltipText(_hovered));
    // Above the middle of the ring, centred.
    chart_support::placeTooltip(_tooltip, QPointF(width() / 2.0, height() / 2.0), 0);
}

QString PieChartView::tooltipShown() const { return _tooltip->isVisible() ? _tooltip->text() : QString(); }

int PieChartView::heightForWidth(int width) const {
    return _options.aspectRatio > 0 ? int(std::round(width / _options.aspectRatio)) : width;
}

QSize PieChartView::sizeHint() const { return QSize(180, heightForWidth(180)); }

void PieChartView::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    if (event->size().width() != event->oldSize().width() && maximumWidth() != minimumWidth()) {
        const int before = height();
        setFixedHeight(heightForWidth(event->size().width()));
        // When this runs as the view is shown, the viewport's resize to the
        // new height is dropped (its pending resize is the one being
        // handled): the chart, sized to the viewport, keeps the old height.
        // It is fitted once this is done.
        if (height() != before) QMetaObject::invokeMethod(this, [this] { _fitChart(); }, Qt::QueuedConnection);
    }
    _center->setGeometry(rect());
    _layoutRing();
}

void PieChartView::_fitChart() {
    const QSize chartSize = chart()->size().toSize();
    if (chartSize == viewport()->size()) return;
    QResizeEvent fit(viewport()->size(), chartSize);
    resizeEvent(&fit);
}

void PieChartView::paintEvent(QPaintEvent* event) {
    // The plot area is settled by the time the view paints: the ring's width
    // in pixels follows it.
    _layoutRing();
    QChartView::paintEvent(event);
}

void PieChartView::leaveEvent(QEvent* event) {
    setHoveredIndex(-1);
    QChartView::leaveEvent(event);
}
