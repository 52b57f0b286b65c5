/*
 * Sizes, centres and shows the window, and stores its size through KV. initWindow reads the saved
 * size, caps it by the displays in chooseWindowSize and gives the window a HomeWindowListener,
 * whose event filter writes later visible resizes back under the same two keys. The listener is a
 * child of the window and is destroyed with it.
 */
#include "ui/base/home_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <limits>

#include "core/kv/kv.h"
#include "core/platform/window_chrome.h"
#include "core/theme/theme_helper.h"
#include "utils/logger.h"

const QString HomeWindow::kWindowLastWKey = QStringLiteral("window_last_w");
const QString HomeWindow::kWindowLastHKey = QStringLiteral("window_last_h");

QSizeF HomeWindow::_getMonitorSize(const QList<DisplayInfo>& displays) {
    // Infinity is the neutral start for std::min; with no display it stays, and chooseWindowSize
    // then applies no cap. Each side is taken on its own: displays of 1920 by 1080 and 1080 by
    // 1920 give 1080 by 1080.
    double width = std::numeric_limits<double>::infinity();
    double height = std::numeric_limits<double>::infinity();
    for (const DisplayInfo& display : displays) {
        const QSizeF visible = display.workArea.value_or(display.size);
        width = std::min(width, visible.width());
        height = std::min(height, visible.height());
        logger::logd(QStringLiteral("Display: size=%1x%2 scale=%3 visible=%4x%5")
                         .arg(display.size.width())
                         .arg(display.size.height())
                         .arg(display.scaleFactor)
                         .arg(visible.width())
                         .arg(visible.height()));
    }
    return QSizeF(width, height);
}

QSizeF HomeWindow::_getMonitorSize() { return _getMonitorSize(Displays::current().displays()); }

QSizeF HomeWindow::chooseWindowSize(const QSizeF& saved, const QSizeF& monitor) {
    // A zero, negative, infinite or NaN side falls back to its default. A saved 1500 by 0 on a
    // 1280 by 1024 monitor gives 1280 by 700.
    const double w = saved.width() > 0 && std::isfinite(saved.width()) ? saved.width() : kDefaultWidth;
    const double h = saved.height() > 0 && std::isfinite(saved.height()) ? saved.height() : kDefaultHeight;
    return QSizeF(std::min(w, monitor.width()), std::min(h, monitor.height()));
}

QSizeF HomeWindow::savedSize() {
    return QSizeF(KV::getSysDouble(kWindowLastWKey).value_or(kDefaultWidth),
                  KV::getSysDouble(kWindowLastHKey).value_or(kDefaultHeight));
}

void HomeWindow::initWindow(QWidget* window) {
    const QSizeF saved = savedSize();
    const QSizeF monitor = _getMonitorSize();
    const QSizeF chosen = chooseWindowSize(saved, monitor);
    logger::logd(QStringLiteral("Window: size=%1x%2 display=%3x%4 saved=%5x%6")
                     .arg(chosen.width())
                     .arg(chosen.height())
                     .arg(monitor.width())
                     .arg(monitor.height())
                     .arg(saved.width())
                     .arg(saved.height()));
    // The minimum wins over the monitor's cap: on a display 360 wide the resize below still ends
    // at 400.
    window->setMinimumSize(kMinWidth, kMinHeight);
    window->resize(std::lround(chosen.width()), std::lround(chosen.height()));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The size is read back from the window, so the centring counts the minimum as well.
        QRect frame(QPoint(0, 0), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    // windowHandle() is null until the native window exists, so this has to come before
    // refreshWindowBrightness.
    window->winId();  // the native window, for its frame
    refreshWindowBrightness(window);
    new HomeWindowListener(window);
    window->show();
    window->raise();
    window->activateWindow();
}

void HomeWindow::refreshWindowBrightness(QWidget* window) {
    if (!window) return;
    WindowChrome::current().setDarkFrame(window->windowHandle(), CurrentTheme::instance().frameDark());
}

HomeWindowListener::HomeWindowListener(QWidget* window) : QObject(window) { window->installEventFilter(this); }

void HomeWindowListener::onWindowResized(const QSize& size) {
    KV::saveSysDouble(HomeWindow::kWindowLastWKey, size.width());
    KV::saveSysDouble(HomeWindow::kWindowLastHKey, size.height());
}

bool HomeWindowListener::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == parent()) {
        // Only the sizes the person can see count; the window's first layout
        // before it is shown is not a choice of theirs.
        auto* window = static_cast<QWidget*>(watched);
        // A minimized window's size is not kept, but a maximized one's is saved like any other.
        if (window->isVisible() && !window->isMinimized()) onWindowResized(static_cast<QResizeEvent*>(event)->size());
    }
    return QObject::eventFilter(watched, event);
}
