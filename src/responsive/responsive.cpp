/*
 * Sorts window sizes into classes and derives layout ratios from them. Calls with a context get
 * their size from windowSize and then use the same tests. Classes can overlap, so the order of
 * tests in the derived functions matters. The size source, pixel ratio and content padding are
 * process-wide statics.
 */
#include "responsive/responsive.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace {

std::function<QSizeF(const QObject*)>& responsiveSizeSource() {
    static std::function<QSizeF(const QObject*)> source;
    return source;
}

// A value of 0 or less means not read yet.
double& keptPixelRatio() {
    static double ratio = -1;
    return ratio;
}

double& keptContentPadding() {
    static double padding = -1;
    return padding;
}

}  // namespace

bool Responsive::isDesktop(const QSizeF& w) { return w.width() >= kDesktopMinWidth; }

bool Responsive::isTablet(const QSizeF& w) { return w.width() >= kTabletMinWidth && w.width() < kDesktopMinWidth; }

bool Responsive::isSmallTablet(const QSizeF& w) {
    return w.width() >= kTabletMinWidth && w.width() < kSmallTabletMaxWidth;
}

// The shorter side decides, so a phone turned to 800 by 400 stays mobile although isTablet holds
// too.
bool Responsive::isMobile(const QSizeF& w) { return std::min(w.width(), w.height()) < kMobileShortSide; }

bool Responsive::isSmallPhone(const QSizeF& w) { return w.width() <= kSmallPhoneMaxWidth; }

bool Responsive::isLandscape(const QSizeF& w) { return w.width() > w.height(); }

double Responsive::getItemSlideRatio(const QSizeF& w) { return isMobile(w) ? 0.7 : 0.5; }

double Responsive::getAssetItemSlideRatio(const QSizeF& w, bool wide) {
    if (!isMobile(w)) return 0.5;
    return wide ? 0.85 : 0.7;
}

double Responsive::devicePixelRatio(const QObject* context) {
    double& kept = keptPixelRatio();
    if (kept > 0) return kept;
    double ratio = 0;
    if (const auto* window = qobject_cast<const QWindow*>(context)) ratio = window->devicePixelRatio();
    else if (QScreen* screen = QGuiApplication::primaryScreen()) ratio = screen->devicePixelRatio();
    kept = ratio > 0 ? ratio : 1.0;
    return kept;
}

QSizeF Responsive::windowSize(const QObject* context) {
    // An installed source also receives null contexts and must cope with them; an empty function
    // uninstalls it.
    if (const auto& source = responsiveSizeSource()) return source(context);
    if (const auto* window = qobject_cast<const QWindow*>(context)) return window->size();
    if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->availableSize();
    // Without a screen this size counts as desktop.
    return QSizeF(1200, 700);
}

void Responsive::setWindowSizeSource(std::function<QSizeF(const QObject*)> source) {
    responsiveSizeSource() = std::move(source);
}

// The installed size source stays in place.
void Responsive::resetForTests() {
    keptPixelRatio() = -1;
    keptContentPadding() = -1;
}

double ResponsiveExt::getChartRatio(const QSizeF& w) {
    if (Responsive::isTablet(w)) return 3.6;
    if (Responsive::isDesktop(w)) return 4.8;
    return 2;
}

std::pair<int, double> ResponsiveExt::getGridItemColumnAndRatio(const QSizeF& w) {
    // Must precede isTablet, which also holds here: a width of 600 would otherwise get 4 columns.
    if (Responsive::isSmallTablet(w)) return {3, 2.8};
    if (Responsive::isTablet(w)) return {4, 3.0};
    if (Responsive::isDesktop(w)) return {6, 2.4};
    return {2, Responsive::isSmallPhone(w) ? 2.4 : 3.3};
}

double Dimens::getContentPaddingH() {
    double& kept = keptContentPadding();
    if (kept <= 0) kept = 16;
    return kept;
}

double getChartRatio(const QSizeF& w) {
    if (Responsive::isDesktop(w)) return 3;
    if (Responsive::isTablet(w)) return 3.2;
    // Reached only below a width of 500, for example at 480 by 320.
    if (Responsive::isLandscape(w)) return 3.2;
    return 16.0 / 9.0;
}
