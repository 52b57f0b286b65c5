#pragma once

#include <QPointer>
#include <QWidget>
#include <deque>

// A small figure in the window's top-right corner: the frames the window
// drew in the last second. It counts the window's repaint requests and
// refreshes its figure at most twice a second (its own refreshes count among
// the frames), so watching costs next to nothing; it never paints on its own
// while the window is idle. Transparent to the mouse.
class FpsOverlay : public QWidget {
    Q_OBJECT
public:
    static const QString kEnableFpsKey;  // "enable_fps"

    // Watches `window`'s repaints; the overlay sits in `parent`.
    FpsOverlay(QWidget* window, QWidget* parent);
    ~FpsOverlay() override;

    // Shows or hides the overlay at once.
    void setOverlayEnabled(bool enabled);
    bool overlayEnabled() const { return isVisible(); }
    int framesPerSecond() const { return _shown; }

    // Counts one frame at `nowMs`.
    void frameDrawn(qint64 nowMs);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> _window;
    std::deque<qint64> _frames;
    qint64 _lastShownAt = 0;
    int _shown = 0;
};

// The global key of the overlay: the settings switch it on and off through
// it, so a change shows at once. Empty until the window made it.
QPointer<FpsOverlay>& fpsOverlayKey();
