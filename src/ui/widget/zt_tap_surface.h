#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

#include "core/theme/decorations.h"

// A row surface that reacts to taps: its background (a colour read from the
// theme at every paint), rounded corners, an optional bottom line of the
// divider colour 0.5 wide, and a light hover and press shade while it has a
// tap action. A tap, Enter or Space runs the action.
class ZTTapSurface : public QWidget {
    Q_OBJECT
public:
    using ColorFn = std::function<QColor()>;

    explicit ZTTapSurface(QWidget* parent = nullptr);

    void setOnTap(std::function<void()> onTap);
    bool tappable() const { return bool(_onTap); }
    // No function: a transparent surface.
    void setBackground(ColorFn background);
    void setCorners(const CornerRadii& corners);
    void setBottomLine(bool bottomLine);
    bool bottomLine() const { return _bottomLine; }
    QColor backgroundNow() const { return _background ? _background() : QColor(Qt::transparent); }
    void tap();

protected:
    // The pointer is over the surface, or pressing it.
    bool hovered() const { return _hover; }
    bool pressed() const { return _pressed; }
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::function<void()> _onTap;
    ColorFn _background;
    CornerRadii _corners;
    bool _bottomLine = false;
    bool _hover = false;
    bool _pressed = false;
};
