#pragma once

#include <QColor>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

class QAbstractScrollArea;
class QShortcut;
class ZTActivityIndicator;

// The base of refresh buttons: `callback` runs on an accepted tap. A tap
// within `clickInterval` ms (wall clock) of the last accepted one is refused
// with the toast "Do not operate frequently" and does not restart the
// interval. The spinner shows only between startRefresh() and stopRefresh(),
// which the page calls (through a QPointer to the button, which is null while
// the button is not shown).
class ZTRefreshButtonBase : public QToolButton {
    Q_OBJECT
public:
    bool refreshing() const { return _refreshing; }
    qint64 lastClickTime() const { return _lastClickTime; }
    int clickInterval() const { return _clickInterval; }

    void startRefresh() { updateRefreshState(true); }
    void stopRefresh() { updateRefreshState(false); }
    // Changes the display state and redraws; the same value does nothing.
    void updateRefreshState(bool refreshing);
    // The tap rule (above).
    void callbackOnClick();
    // How many times the content was rebuilt (display state changes).
    int builds() const { return _builds; }

protected:
    ZTRefreshButtonBase(std::function<void()> callback, QWidget* parent);
    // Shows the idle icon or the spinner in the given colour.
    void buildContent(const QColor& color);
    virtual QColor contentColor() const = 0;

private:
    std::function<void()> _callback;
    bool _refreshing = false;
    qint64 _lastClickTime = 0;
    int _clickInterval = 3000;
    int _builds = 0;
    ZTActivityIndicator* _spinner;
};

// The refresh button of app bars: the scheme's onPrimary colour, tooltip
// "Refresh".
class ZTRefreshAppBarButton : public ZTRefreshButtonBase {
    Q_OBJECT
public:
    explicit ZTRefreshAppBarButton(std::function<void()> callback, QWidget* parent = nullptr);

protected:
    QColor contentColor() const override;
};

// Pull-to-refresh around a scrollable body: scrolling up past the top of the
// list (mouse wheel or touchpad) or dragging the list down from its top far
// enough, and F5 while the body has the focus, run `onRefresh`; a spinner
// shows at the top until it completes. With `pullEnabled` false only
// show() (the page's own start) refreshes.
class ZTRefreshIndicator : public QWidget {
    Q_OBJECT
public:
    using OnRefresh = std::function<QCoro::Task<>()>;
    // How far past the top a pull must go: wheel angle (eighths of a
    // degree) or dragged pixels.
    static constexpr int kWheelPull = 240;
    static constexpr int kDragPull = 80;

    ZTRefreshIndicator(QWidget* child, OnRefresh onRefresh, bool pullEnabled = true, QWidget* parent = nullptr);

    // Starts a refresh as a pull would; ignored while one runs.
    void show();
    bool isRefreshing() const { return _refreshing; }
    bool pullEnabled() const { return _pullEnabled; }
    void setPullEnabled(bool enabled);
    QWidget* child() const { return _child; }
    // The colour of the spinner: the secondary colour when the primary one
    // is opaque white, else the primary colour.
    static QColor indicatorColor();
    static constexpr double kLineWidth = 2.5;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> run();
    void watch(QAbstractScrollArea* area);
    bool atTop(QAbstractScrollArea* area) const;
    void placeSpinner();
    void setPull(double fraction);

    QWidget* _child;
    OnRefresh _onRefresh;
    bool _pullEnabled;
    bool _refreshing = false;
    int _wheelPull = 0;
    QPoint _pressPos;
    bool _dragging = false;
    QWidget* _spinner;
    QShortcut* _f5;
};

// The body of pages that pass no refresh of their own: the child at full
// size.
class ZTRefreshIndicatorAdaptive : public QWidget {
    Q_OBJECT
public:
    explicit ZTRefreshIndicatorAdaptive(QWidget* child, QWidget* parent = nullptr);
};
