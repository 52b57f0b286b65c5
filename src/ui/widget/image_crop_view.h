#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <functional>

// The cropping control: the picture on a black ground under a frame of a
// fixed aspect ratio. The picture moves with a drag or the arrow keys and
// zooms with the wheel or the plus and minus keys (each step asks the zoom
// check first). crop() cuts the framed part off the UI thread and hands its
// PNG bytes (empty when it failed) to onCropped.
class ImageCropView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        double aspectRatio = 1.0;
        std::function<void(const QByteArray& png)> onCropped;
        std::function<bool()> willZoom;  // none: every step applies
    };

    ImageCropView(const QByteArray& imageData, Options options, QWidget* parent = nullptr);

    bool hasImage() const { return !_image.isNull(); }
    // The frame in widget coordinates.
    QRectF frameRect() const;
    // The framed part in picture pixels.
    QRect sourceRect() const;
    double scale() const { return _scale; }
    void zoomBy(double factor);
    void panBy(const QPointF& delta);
    void crop();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double minScale() const;
    void clampOffset();

    QImage _image;
    Options _options;
    double _scale = 1.0;    // widget pixels per picture pixel
    QPointF _offset;        // picture position of the frame's top-left
    QPointF _dragFrom;
    bool _fitted = false;
};
