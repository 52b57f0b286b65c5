#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

// A modal route drawn inside the window: a barrier over everything below it
// and one panel (a dialog, a bottom sheet, a loading card) placed on it. A
// route lives until it is closed; closing emits closed() once and deletes it
// later. Only the top route takes taps and keys.
class OverlayRoute : public QWidget {
    Q_OBJECT
public:
    // Where the panel goes, given the size of the area the route covers.
    using Placer = std::function<QRect(const QSize& area, QWidget* panel)>;

    // Takes ownership of the panel.
    OverlayRoute(QWidget* panel, Placer placer, bool barrierDismissible);
    ~OverlayRoute() override;

    QWidget* panel() const { return _panel; }
    bool barrierDismissible() const { return _barrierDismissible; }
    void setBarrierDismissible(bool dismissible) { _barrierDismissible = dismissible; }
    // The barrier's colour: black at 54 % unless set.
    void setBarrierColor(const QColor& color);
    bool isClosed() const { return _closed; }

    // Places the panel again (after the area or the panel's content changed).
    void relayout();

    // Closes the route; later calls do nothing.
    void close();

    // The route holding a widget (the widget itself, or one of its ancestors).
    static OverlayRoute* of(const QWidget* inside);
    // Closes the route holding the widget; false when it sits in none.
    static bool closeRouteOf(const QWidget* inside);

    // The standard placements.
    static QRect placeCentred(const QSize& area, QWidget* panel);

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Measures the panel anew and places it (after a language switch).
    void remeasure();

    QPointer<QWidget> _panel;
    Placer _placer;
    bool _barrierDismissible;
    bool _closed = false;
    bool _pressOnBarrier = false;
    QColor _barrierColor;
};
