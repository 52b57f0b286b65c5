/*
 * Shows a picture under a fixed frame and maps between widget pixels and picture pixels through
 * two values, _scale and _offset. The first resize with a picture fits and centres it; later
 * zooms, pans and resizes change the pair and clamp it again, so that the frame stays filled.
 * Painting turns the pair into a place on the widget, and sourceRect() turns it back into the
 * pixels to cut. crop() copies those pixels on a pool thread and hands the bytes back through the
 * event loop.
 */
#include "ui/widget/image_crop_view.h"

#include <QBuffer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

// Bytes that do not decode leave a null image, which the geometry, zoom and paint code test for.
ImageCropView::ImageCropView(const QByteArray& imageData, Options options, QWidget* parent)
    : QWidget(parent), _image(QImage::fromData(imageData)), _options(std::move(options)) {
    setObjectName(QStringLiteral("ImageCropView"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    // frameRect() divides by the ratio, so it must be above zero.
    if (_options.aspectRatio <= 0) _options.aspectRatio = 1.0;
}

// Fits the ratio to the width first and falls back to the height. At ratio 1 a widget of 416 by
// 216 leaves an area of 400 by 200; a height of 400 is too much, so the frame is 200 by 200. The
// floor of 1 keeps the size, and with it the minimum scale, above zero in a tiny widget.
QRectF ImageCropView::frameRect() const {
    const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
    double w = area.width();
    double h = w / _options.aspectRatio;
    if (h > area.height()) {
        h = area.height();
        w = h * _options.aspectRatio;
    }
    return QRectF(area.center().x() - w / 2, area.center().y() - h / 2, std::max(1.0, w), std::max(1.0, h));
}

// A frame of 200 by 200 and a picture of 800 by 400 give the ratios 0.25 and 0.5; the larger, 0.5,
// fits the height exactly and lets the width overhang.
double ImageCropView::minScale() const {
    if (_image.isNull()) return 1.0;
    const QRectF frame = frameRect();
    // The picture always covers the frame.
    return std::max(frame.width() / _image.width(), frame.height() / _image.height());
}

// Call it after each change of scale or offset. With 800 by 400 pixels at scale 0.5 the frame
// spans 400 by 400 of them, so x may run from 0 to 400 and y stays 0. The floor of 0.0 matters
// because std::clamp needs an upper bound that is not below the lower one, and rounding can push
// it just under zero.
void ImageCropView::clampOffset() {
    if (_image.isNull()) return;
    const QRectF frame = frameRect();
    const double maxX = std::max(0.0, _image.width() - frame.width() / _scale);
    const double maxY = std::max(0.0, _image.height() - frame.height() / _scale);
    _offset.setX(std::clamp(_offset.x(), 0.0, maxX));
    _offset.setY(std::clamp(_offset.y(), 0.0, maxY));
}

QRect ImageCropView::sourceRect() const {
    const QRectF frame = frameRect();
    // Rounds outwards to whole pixels, then cuts off what that adds beyond the picture's edge.
    return QRectF(_offset, QSizeF(frame.width() / _scale, frame.height() / _scale)).toAlignedRect().intersected(_image.rect());
}

void ImageCropView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_image.isNull()) return;
    // Fitted once only, so that a later resize keeps the user's zoom and position.
    if (!_fitted) {
        _fitted = true;
        _scale = minScale();
        const QRectF frame = frameRect();
        _offset = QPointF((_image.width() - frame.width() / _scale) / 2, (_image.height() - frame.height() / _scale) / 2);
    }
    // A larger widget has a larger frame, whose minimum can exceed the present scale.
    _scale = std::max(_scale, minScale());
    clampOffset();
}

void ImageCropView::zoomBy(double factor) {
    if (_image.isNull() || factor <= 0) return;
    if (_options.willZoom && !_options.willZoom()) return;
    // Zooms about the frame's centre.
    const QRectF frame = frameRect();
    // With a frame 200 wide, scale 0.5 and offset 200, the centre is at 400. Doubling the scale to
    // 1 halves the span, and the offset becomes 400 - 100 = 300, with 400 still in the centre.
    const QPointF centre = _offset + QPointF(frame.width() / 2 / _scale, frame.height() / 2 / _scale);
    _scale = std::clamp(_scale * factor, minScale(), minScale() * 8);
    _offset = centre - QPointF(frame.width() / 2 / _scale, frame.height() / 2 / _scale);
    clampOffset();
    update();
}

void ImageCropView::panBy(const QPointF& delta) {
    // Subtracted because a picture dragged to the right shows what lies further left. At scale 0.5
    // a drag of 20 widget pixels moves the offset by 40 picture pixels.
    _offset -= delta / _scale;
    clampOffset();
    update();
}

void ImageCropView::crop() {
    // Image and rectangle are taken before the worker starts, so a pan or zoom made meanwhile does
    // not alter the cut.
    const QImage image = _image;
    const QRect source = sourceRect();
    QPointer<ImageCropView> guard(this);
    auto done = _options.onCropped;
    QThreadPool::globalInstance()->start([image, source, guard, done] {
        QByteArray png;
        if (!image.isNull() && !source.isEmpty()) {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!image.copy(source).save(&buffer, "PNG")) png.clear();
        }
        QMetaObject::invokeMethod(
            guard.data(), [guard, done, png] {
                if (guard && done) done(png);
            },
            Qt::QueuedConnection);
    });
}

void ImageCropView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), Qt::black);
    if (_image.isNull()) return;
    const QRectF frame = frameRect();
    // The inverse of sourceRect(): offset 200 at scale 0.5 puts the picture's left edge 100 widget
    // pixels left of the frame.
    const QRectF shown(frame.topLeft() - _offset * _scale, QSizeF(_image.width() * _scale, _image.height() * _scale));
    painter.drawImage(shown, _image);
    // Dim everything outside the frame.
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    QPainterPath inside;
    inside.addRect(frame);
    painter.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 150));
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    // Thirds, as a guide.
    QPen thin(QColor(255, 255, 255, 90), 1);
    painter.setPen(thin);
    for (int i = 1; i < 3; ++i) {
        painter.drawLine(QPointF(frame.left() + frame.width() * i / 3, frame.top()),
                         QPointF(frame.left() + frame.width() * i / 3, frame.bottom()));
        painter.drawLine(QPointF(frame.left(), frame.top() + frame.height() * i / 3),
                         QPointF(frame.right(), frame.top() + frame.height() * i / 3));
    }
}

void ImageCropView::mousePressEvent(QMouseEvent* event) {
    _dragFrom = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void ImageCropView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    panBy(event->position() - _dragFrom);
    // Each move pans by the distance since the last event, not since the press.
    _dragFrom = event->position();
}

void ImageCropView::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for one usual wheel notch; two notches give 1.1 squared, a factor of 1.21.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) zoomBy(std::pow(1.1, steps));
    event->accept();
}

void ImageCropView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left: panBy(QPointF(20, 0)); break;
    case Qt::Key_Right: panBy(QPointF(-20, 0)); break;
    case Qt::Key_Up: panBy(QPointF(0, 20)); break;
    case Qt::Key_Down: panBy(QPointF(0, -20)); break;
    case Qt::Key_Plus:
    // Equal shares its key with plus on many keyboards, so zooming in needs no Shift there.
    case Qt::Key_Equal: zoomBy(1.1); break;
    case Qt::Key_Minus: zoomBy(1 / 1.1); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}
