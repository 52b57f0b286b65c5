/*
 * Shows a frame rate by counting the UpdateRequest events its event filter sees on the watched
 * window. Each goes to frameDrawn, which keeps the timestamps of the last 1000 ms and at intervals
 * copies their number into the figure that paintEvent draws. While the overlay is not visible the
 * filter counts nothing.
 */
#include "ui/base/fps_overlay.h"

#include <QEvent>
#include <QPainter>
#include <QWindow>

#include "core/kv/kv.h"
#include "utils/clock.h"

const QString FpsOverlay::kEnableFpsKey = QStringLiteral("enable_fps");

QPointer<FpsOverlay>& fpsOverlayKey() {
    static QPointer<FpsOverlay> key;
    return key;
}

FpsOverlay::FpsOverlay(QWidget* window, QWidget* parent) : QWidget(parent), _window(window) {
    setObjectName(QStringLiteral("FpsOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(72, 24);
    if (window) window->installEventFilter(this);
    hide();
}

FpsOverlay::~FpsOverlay() = default;

void FpsOverlay::setOverlayEnabled(bool enabled) {
    setVisible(enabled);
    if (enabled) {
        // A hidden overlay does not follow resizes, so its place is worked out again on showing.
        if (parentWidget()) move(parentWidget()->width() - width() - 8, 8);
        raise();
    }
}

// Times must not run backwards, since only the front of the queue is trimmed. With stamps 0, 400
// and 1000, the 0 goes because 0 <= 1000 - 1000, leaving 2.
void FpsOverlay::frameDrawn(qint64 nowMs) {
    _frames.push_back(nowMs);
    while (!_frames.empty() && _frames.front() <= nowMs - 1000) _frames.pop_front();
    if (!isHidden() && nowMs - _lastShownAt >= 500) {
        _lastShownAt = nowMs;
        _shown = static_cast<int>(_frames.size());
        update();
    }
}

bool FpsOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window) {
        if (event->type() == QEvent::UpdateRequest) {
            if (isVisible()) frameDrawn(zelto::clock::nowMs());
        } else if (event->type() == QEvent::Resize && isVisible() && parentWidget()) {
            move(parentWidget()->width() - width() - 8, 8);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FpsOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 0xAA));
    painter.drawRoundedRect(rect(), 6, 6);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1 FPS").arg(_shown));
}
