#pragma once

#include <QObject>
#include <QSizeF>

#include "core/platform/displays.h"

class QWidget;

// The placement of the one window: its size from the saved size, never
// larger than the smallest display's work area, at least 400 by 500; saved
// again on every resize.
class HomeWindow {
public:
    static const QString kWindowLastWKey;  // "window_last_w"
    static const QString kWindowLastHKey;  // "window_last_h"
    static constexpr double kDefaultWidth = 1200;
    static constexpr double kDefaultHeight = 700;
    static constexpr int kMinWidth = 400;
    static constexpr int kMinHeight = 500;

    // The smallest width and the smallest height among the displays (each
    // its work area when reported, else its full size); infinite when none.
    static QSizeF _getMonitorSize(const QList<DisplayInfo>& displays);
    static QSizeF _getMonitorSize();
    // The window's size: the saved size (the default where absent), each
    // side no larger than the display's.
    static QSizeF chooseWindowSize(const QSizeF& saved, const QSizeF& monitor);
    // The saved size, the default for a side not saved.
    static QSizeF savedSize();

    // Sizes, centres and shows the window, draws its frame to the theme, and
    // saves its size on every resize from then on.
    static void initWindow(QWidget* window);
    // Draws the window's frame light or dark to match the theme.
    static void refreshWindowBrightness(QWidget* window);
};

// Saves the window's size on each of its resize events.
class HomeWindowListener : public QObject {
    Q_OBJECT
public:
    explicit HomeWindowListener(QWidget* window);
    void onWindowResized(const QSize& size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
