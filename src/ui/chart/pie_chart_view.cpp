#include "ui/chart/pie_chart_view.h"

#include <QChart>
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
    _series->setHoleSize(_options.holeSize);
    _series->setPieSize(0.9);
    _empty = std::none_of(_slices.begin(), _slices.end(), [](const PieSlice& s) { return s.value > 0; });
    if (_empty) {
        QPieSlice* ring = _series->append(QString(), 1);
        ring->setBorderWidth(0);
    } else {
        for (int i = 0; i < _slices.size(); ++i) {
            const PieSlice& s = _slices.at(i);
            QPieSlice* slice = _series->append(s.label, std::max(0.0, s.value));
            slice->setBorderWidth(0);
            slice->setExplodeDistanceFactor(0.06);
            connect(slice, &QPieSlice::hovered, this, [this, i](bool on) { setHoveredIndex(on ? i : -1); });
        }
    }
    chart()->addSeries(_series);
    chart()->setAnimationOptions(chart_support::animationsEnabled() ? QChart::SeriesAnimations : QChart::NoAnimation);
    _center->setText(_options.centerText);
    _center->setVisible(!_options.centerText.isEmpty());
    _applyColors();
}

void PieChartView::_applyColors() {
    if (!_series) return;
    const QList<QPieSlice*> drawn = _series->slices();
    for (int i = 0; i < drawn.size(); ++i) {
        const QColor c = _empty ? chart_support::emptyColor() : _slices.at(i).color;
        drawn.at(i)->setColor(c);
        drawn.at(i)->setBorderColor(c);
    }
    base::styleLabel(_center, 12, 600, base::theme().textMain);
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
}

void PieChartView::leaveEvent(QEvent* event) {
    setHoveredIndex(-1);
    QChartView::leaveEvent(event);
}
