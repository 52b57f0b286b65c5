#include "ui/chart/pie_chart_view.h"

#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QLabel>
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
            slice->setBorderWidth(_options.sliceLines ? 0.1 : 0);
            slice->setExplodeDistanceFactor(0.06);
            QFont font = slice->labelFont();
            font.setPixelSize(10);
            slice->setLabelFont(font);
            slice->setLabelVisible(_options.showLabels && !s.label.isEmpty());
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
    if (!_series || _empty || index < 0 || index >= _series->count()) return false;
    return _series->slices().at(index)->labelPosition() == QPieSlice::LabelInsideHorizontal;
}

void PieChartView::_layoutRing() {
    if (!_series) return;
    // The pie's outer diameter in pixels: the shorter side of the plot area
    // (the view's until the chart has laid out) times the pie size.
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
    if (!_empty && _options.showLabels) {
        const double outer = diameter / 2;
        const double inner = outer * _series->holeSize();
        const double middle = (outer + inner) / 2;
        for (QPieSlice* slice : _series->slices()) {
            const QFontMetricsF metrics(slice->labelFont());
            const double arc = slice->angleSpan() * M_PI / 180.0 * middle;
            // Inside when the text fits along the ring's middle with 5
            // pixels to spare on each side and the ring is taller than a line.
            const bool inside =
                outer - inner >= metrics.height() + 2 && arc >= metrics.horizontalAdvance(slice->label()) + 10;
            slice->setLabelPosition(inside ? QPieSlice::LabelInsideHorizontal : QPieSlice::LabelOutside);
            // Outside labels stand 5 pixels beside the ring.
            slice->setLabelArmLengthFactor(outer > 0 ? 5.0 / outer : 0);
        }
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
        const bool inside = slice->labelPosition() == QPieSlice::LabelInsideHorizontal;
        slice->setLabelColor(inside ? QColor(Qt::white) : t.textMain);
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
    if (event->size().width() != event->oldSize().width() && maximumWidth() != minimumWidth())
        setFixedHeight(heightForWidth(event->size().width()));
    _center->setGeometry(rect());
    _layoutRing();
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
