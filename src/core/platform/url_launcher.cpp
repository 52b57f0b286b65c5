/*
 * Opens addresses through the desktop's own handler unless another launcher is installed, which
 * current() looks up anew on each call.
 */
#include "core/platform/url_launcher.h"

#include <QDesktopServices>

namespace {

class DesktopUrlLauncher final : public UrlLauncher {
public:
    // A relative address such as "page.html" is a valid QUrl but has no scheme, so it is refused.
    bool canLaunch(const QUrl& url) const override { return url.isValid() && !url.scheme().isEmpty(); }
    bool launch(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

UrlLauncher*& installedLauncher() {
    static UrlLauncher* launcher = nullptr;
    return launcher;
}

}  // namespace

UrlLauncher& UrlLauncher::current() {
    if (UrlLauncher* installed = installedLauncher()) return *installed;
    static DesktopUrlLauncher desktop;
    return desktop;
}

void UrlLauncher::install(UrlLauncher* launcher) { installedLauncher() = launcher; }
