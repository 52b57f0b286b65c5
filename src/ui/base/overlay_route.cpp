#include "ui/base/overlay_route.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "ui/base/language_applier.h"

OverlayRoute::OverlayRoute(QWidget* panel, Placer placer, bool barrierDismissible)
    : _panel(panel), _placer(std::move(placer)), _barrierDismissible(barrierDismissible),
      _barrierColor(QColor::fromRgba(0x8A000000)) {
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("ZeltoOverlayRoute"));
    if (_panel) {
        _panel->setParent(this);
        _panel->installEventFilter(this);
        _panel->show();
    }
    // Texts of another length in another language: once they are all in
    // (the change is still on its way down the panel), the panel is measured
    // and placed again, as if it opened with them.
    followLanguage(this, [this] { QTimer::singleShot(0, this, &OverlayRoute::remeasure); });
}

void OverlayRoute::remeasure() {
    if (!_panel) return;
    for (QWidget* widget : _panel->findChildren<QWidget*>()) {
        widget->ensurePolished();
        widget->updateGeometry();
    }
    // A scroll area keeps the size its content asked for when it was put in;
    // put in again, the content is asked anew (where it was scrolled to and
    // how its ground is painted stay as they were).
    for (QScrollArea* area : _panel->findChildren<QScrollArea*>()) {
        QWidget* content = area->widget();
        if (!content) continue;
        const int x = area->horizontalScrollBar()->value();
        const int y = area->verticalScrollBar()->value();
        const bool fills = content->autoFillBackground();
        area->setWidget(area->takeWidget());
        content->setAutoFillBackground(fills);
        area->horizontalScrollBar()->setValue(x);
        area->verticalScrollBar()->setValue(y);
    }
    _panel->updateGeometry();
    relayout();
}

OverlayRoute::~OverlayRoute() {
    if (!_closed) {
        _closed = true;
        Q_EMIT closed();
    }
}

void OverlayRoute::setBarrierColor(const QColor& color) {
    _barrierColor = color;
    update();
}

void OverlayRoute::relayout() {
    if (!_panel) return;
    const QRect rect = _placer ? _placer(size(), _panel) : placeCentred(size(), _panel);
    _panel->setGeometry(rect);
}

namespace {

// Takes the rest of a click whose press closed a dialog: the release (and
// moves) until the buttons are up never reach the page that was under it.
class ClickRestSwallower : public QObject {
public:
    explicit ClickRestSwallower(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) finish();
            return true;
        case QEvent::MouseMove:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::MouseButtonPress:
            // A new click: the old one has ended somewhere else.
            finish();
            return false;
        default:
            return false;
        }
    }

private:
    void finish() {
        if (qApp) qApp->removeEventFilter(this);
        deleteLater();
    }
};

}  // namespace

void OverlayRoute::close() {
    if (_closed) return;
    _closed = true;
    if (QGuiApplication::mouseButtons() != Qt::NoButton && qApp) {
        auto* swallower = new ClickRestSwallower(qApp);
        qApp->installEventFilter(swallower);
    }
    hide();
    Q_EMIT closed();
    deleteLater();
}

OverlayRoute* OverlayRoute::of(const QWidget* inside) {
    for (const QWidget* w = inside; w; w = w->parentWidget())
        if (auto* route = qobject_cast<OverlayRoute*>(const_cast<QWidget*>(w))) return route;
    return nullptr;
}

bool OverlayRoute::closeRouteOf(const QWidget* inside) {
    OverlayRoute* route = of(inside);
    if (!route) return false;
    route->close();
    return true;
}

QRect OverlayRoute::placeCentred(const QSize& area, QWidget* panel) {
    QSize hint = panel->sizeHint().boundedTo(area);
    hint = hint.expandedTo(panel->minimumSize()).boundedTo(area);
    return QRect(QPoint((area.width() - hint.width()) / 2, (area.height() - hint.height()) / 2), hint);
}

void OverlayRoute::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), _barrierColor);
}

void OverlayRoute::mousePressEvent(QMouseEvent* event) {
    // Presses that reach the route itself fell on the barrier.
    _pressOnBarrier = !_panel || !_panel->geometry().contains(event->position().toPoint());
    event->accept();
}

void OverlayRoute::mouseReleaseEvent(QMouseEvent* event) {
    const bool onBarrier = !_panel || !_panel->geometry().contains(event->position().toPoint());
    if (_pressOnBarrier && onBarrier && _barrierDismissible) close();
    _pressOnBarrier = false;
    event->accept();
}

void OverlayRoute::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (_barrierDismissible) close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OverlayRoute::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

bool OverlayRoute::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _panel && event->type() == QEvent::LayoutRequest) relayout();
    return QWidget::eventFilter(watched, event);
}
