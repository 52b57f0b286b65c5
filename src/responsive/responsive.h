#pragma once

#include <QSizeF>
#include <functional>
#include <utility>

class QObject;

// The window classes and the layout values derived from them. Every test
// reads the size of the window the context sits in (never the size of the
// enclosing layout), so two views of one window always agree; the overloads
// on a size are the same tests for a given window size.
class Responsive {
public:
    static constexpr double kDesktopMinWidth = 1100;
    static constexpr double kTabletMinWidth = 500;
    static constexpr double kSmallTabletMaxWidth = 768;  // exclusive
    static constexpr double kMobileShortSide = 500;      // exclusive
    static constexpr double kSmallPhoneMaxWidth = 375;   // inclusive

    static bool isDesktop(const QSizeF& window);
    static bool isTablet(const QSizeF& window);
    static bool isSmallTablet(const QSizeF& window);
    static bool isMobile(const QSizeF& window);
    static bool isSmallPhone(const QSizeF& window);
    static bool isLandscape(const QSizeF& window);

    static bool isDesktop(const QObject* context) { return isDesktop(windowSize(context)); }
    static bool isTablet(const QObject* context) { return isTablet(windowSize(context)); }
    static bool isSmallTablet(const QObject* context) { return isSmallTablet(windowSize(context)); }
    static bool isMobile(const QObject* context) { return isMobile(windowSize(context)); }
    static bool isSmallPhone(const QObject* context) { return isSmallPhone(windowSize(context)); }
    static bool isLandscape(const QObject* context) { return isLandscape(windowSize(context)); }

    // Share of a row's width taken by its slide-out action pane.
    static double getItemSlideRatio(const QSizeF& window);
    static double getItemSlideRatio(const QObject* context) { return getItemSlideRatio(windowSize(context)); }
    // The same for asset rows; `wide` is set for assets of status 2.
    static double getAssetItemSlideRatio(const QSizeF& window, bool wide);
    static double getAssetItemSlideRatio(const QObject* context, bool wide) {
        return getAssetItemSlideRatio(windowSize(context), wide);
    }

    // The screen's device pixel ratio, read at the first call and kept.
    static double devicePixelRatio(const QObject* context);

    // The logical size of the window the context sits in. The widget layer
    // installs how a context finds its window; without it (or for a null
    // context) the primary screen's available size.
    static QSizeF windowSize(const QObject* context);
    static void setWindowSizeSource(std::function<QSizeF(const QObject*)> source);
    // Forgets the kept pixel ratio and content padding.
    static void resetForTests();
};

// Layout values that follow the window class.
class ResponsiveExt {
public:
    // Width-to-height ratio of wide charts.
    static double getChartRatio(const QSizeF& window);
    static double getChartRatio(const QObject* context) { return getChartRatio(Responsive::windowSize(context)); }
    // Grid columns and the aspect ratio of one grid item.
    static std::pair<int, double> getGridItemColumnAndRatio(const QSizeF& window);
    static std::pair<int, double> getGridItemColumnAndRatio(const QObject* context) {
        return getGridItemColumnAndRatio(Responsive::windowSize(context));
    }
};

class Dimens {
public:
    // Horizontal padding of page content, kept once known.
    static double getContentPaddingH();
};

// Aspect ratio of the ordinary charts.
double getChartRatio(const QSizeF& window);
inline double getChartRatio(const QObject* context) { return getChartRatio(Responsive::windowSize(context)); }
