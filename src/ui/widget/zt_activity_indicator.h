#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// The small spinning activity indicator: twelve ticks of fading opacity in
// one colour, turning while the indicator is shown.
class ZTActivityIndicator : public QWidget {
    Q_OBJECT
public:
    // `radius`: half the indicator's size (10 gives the standard 20 by 20).
    explicit ZTActivityIndicator(const QColor& color = QColor(), int radius = 10, QWidget* parent = nullptr);
    // An invalid colour paints in the theme's hint colour.
    void setColor(const QColor& color);
    QColor color() const { return _color; }
    QSize sizeHint() const override { return QSize(2 * _radius, 2 * _radius); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor _color;
    int _radius;
    int _step = 0;
    QVariantAnimation* _spin;
};
