#include "core/platform/window_chrome.h"

#include <QWindow>

#include "utils/logger.h"

namespace {

// Linux desktops draw the frame from their own theme; the window only states
// its preference as a property that decorations may read, and the line is
// logged.
class DesktopWindowChrome final : public WindowChrome {
public:
    void setDarkFrame(QWindow* window, bool dark) override {
        if (window) window->setProperty("_zelto_dark_frame", dark);
        logger::logd(QStringLiteral("window frame: ") + (dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
};

WindowChrome*& installedChrome() {
    static WindowChrome* chrome = nullptr;
    return chrome;
}

}  // namespace

WindowChrome& WindowChrome::current() {
    if (WindowChrome* installed = installedChrome()) return *installed;
    static DesktopWindowChrome desktop;
    return desktop;
}

void WindowChrome::install(WindowChrome* chrome) { installedChrome() = chrome; }
