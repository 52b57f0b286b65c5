#pragma once

#include <QPointer>
#include <QWidget>

#include "core/functions/toast_sink.h"

class QLabel;
class QGraphicsOpacityEffect;
class QPropertyAnimation;

// The toast layer: a see-through layer over the whole window on which one
// toast at a time is shown: the text on its background (black at 87 % unless
// the toast says otherwise), corners of 10, centred unless told otherwise,
// faded in and out over 250 ms. A new toast replaces the one on screen. The
// layer never takes taps.
class ToastLayer : public QWidget, public ToastSink {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 250;

    explicit ToastLayer(QWidget* parent = nullptr);
    ~ToastLayer() override;

    void show(const ToastRequest& request) override;

    // The toast on screen (fading in, shown or fading out), else nullptr.
    QLabel* currentToast() const;
    QString currentText() const;

    // Without animation a toast appears and leaves at once (tests and
    // screenshots); its time on screen is the same.
    void setAnimated(bool animated) { _animated = animated; }

    // Makes this layer the one that functions::toast() reaches.
    void installAsSink();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void fadeOut(quint64 generation);

    QPointer<QLabel> _toast;
    std::optional<ToastGravity> _gravity;
    quint64 _generation = 0;
    quint64 _pendingWait = 0;
    bool _animated = true;
};
