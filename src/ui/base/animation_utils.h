#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>

class QVariantAnimation;
class QWidget;

// The slide of a drop-down panel: an offset, in units of the panel's own
// size, driven by a controller (a QVariantAnimation running 0 to 1) along the
// ease-in-out curve from (0, -1) to (0, 0): the panel comes down from one of
// its own heights above into place, and goes back up when the controller
// runs backwards.
class DropDownPanelAnim : public QObject {
    Q_OBJECT
public:
    explicit DropDownPanelAnim(QVariantAnimation* controller);

    // The offset at the controller's current value.
    QPointF value() const;
    // The offset at a controller value t (0 to 1).
    static QPointF offsetAt(double t);
    // Moves `panel` with the offset: at (0, 0) it stands at `restPos`, at
    // (0, -1) one panel height above it. Its parent should clip it.
    void slide(QWidget* panel, QPoint restPos);

Q_SIGNALS:
    void valueChanged(QPointF offset);

private:
    void _apply();

    QPointer<QVariantAnimation> _controller;
    QPointer<QWidget> _panel;
    QPoint _restPos;
};

class AnimationUtils {
public:
    // The drop-down slide driven by `controller`; it belongs to the
    // controller and goes with it.
    static DropDownPanelAnim* buildDropDownPanelAnim(QVariantAnimation* controller);
};
