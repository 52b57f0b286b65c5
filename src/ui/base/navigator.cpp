/*
 * Keeps the window's content in three levels: a stack of pages, modal routes above them, and top
 * layers above both. Pushing a page hides the open routes and notes in _covered which page hides
 * each; they return when that page leaves the stack. routes() leaves out closed and covered
 * routes, so topRoute, pop and back act on what is in front. Since raising a route puts it over
 * everything, raiseTopLayers has to follow to restore the order. back respects guards and
 * undismissible routes, while pop does not ask.
 */
#include "ui/base/navigator.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QStackedLayout>

#include "ui/base/overlay_route.h"
#include "ui/responsive/responsive_views.h"

Navigator::Navigator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ZeltoNavigator"));
    _pageHost = new QWidget(this);
    _pageHost->setObjectName(QStringLiteral("ZeltoPageStack"));
    _pageHost->setAttribute(Qt::WA_StyledBackground);
    _pages = new QStackedLayout(_pageHost);
    _pages->setContentsMargins(0, 0, 0, 0);
    installWidgetWindowSizeSource();
    // Alt+Left and the Back key go back from anywhere in the window, before
    // a list takes the arrow for itself; Escape is left to the controls
    // that have a use for it and reaches the navigator when none took it.
    for (const QKeySequence& keys : {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { back(); });
    }
}

Navigator::~Navigator() {
    // Routes still open close with the window; they must not call back into
    // a navigator that is half destroyed.
    for (const auto& route : _routes)
        if (route) disconnect(route, nullptr, this, nullptr);
    // The pages still exist here, as child widgets are deleted after this body. Their destroyed
    // signals would otherwise reach the navigator during that deletion.
    for (int i = 0; i < _pages->count(); ++i)
        if (QWidget* page = _pages->widget(i)) disconnect(page, nullptr, this, nullptr);
}

// The search starts with the context itself, so a navigator passed as context finds itself. A null
// context gives null.
Navigator* Navigator::of(const QWidget* context) {
    for (const QWidget* w = context; w; w = w->parentWidget())
        if (auto* nav = qobject_cast<Navigator*>(const_cast<QWidget*>(w))) return nav;
    if (!context) return nullptr;
    // A widget outside the navigator's tree (the window's own chrome) finds
    // the navigator among the window's children.
    return context->window()->findChild<Navigator*>();
}

void Navigator::setHomePage(QWidget* page) {
    if (!page) return;
    QWidget* old = _pages->count() > 0 ? _pages->widget(0) : nullptr;
    // The new page goes in before the old one leaves, and pages above keep their place: from home,
    // A with A in front the stack becomes new, home, A and then new, A, with A still shown.
    _pages->insertWidget(0, page);
    if (old) {
        _pages->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    if (_pages->count() == 1) _pages->setCurrentWidget(page);
    raiseTopLayers();
    Q_EMIT pagesChanged();
}

void Navigator::push(QWidget* page) {
    if (!page) return;
    // The open routes wait under the new page.
    for (OverlayRoute* route : routes()) {
        // routes() returned a copy without the routes covered earlier, so each route is noted
        // once, with the page that first hid it.
        _covered.append({route, page});
        route->hide();
    }
    // A page that leaves without pop (deleted by its owner) frees them too,
    // once its deletion is over.
    connect(page, &QObject::destroyed, this,
            [this] { QMetaObject::invokeMethod(this, [this] { uncoverRoutes(); }, Qt::QueuedConnection); });
    _pages->addWidget(page);
    _pages->setCurrentWidget(page);
    page->setFocus();
    raiseTopLayers();
    Q_EMIT pagesChanged();
}

// Closes the front route even when its barrier is not dismissible, and otherwise removes the top
// page. The last remaining page is not removed.
bool Navigator::pop() {
    if (OverlayRoute* route = topRoute()) {
        route->close();
        return true;
    }
    if (_pages->count() <= 1) return false;
    QWidget* page = _pages->widget(_pages->count() - 1);
    _pages->removeWidget(page);
    _pages->setCurrentIndex(_pages->count() - 1);
    page->hide();
    page->deleteLater();
    // Must come after removeWidget, because uncoverRoutes tells a departed page by its absence
    // from the stack.
    uncoverRoutes();
    Q_EMIT pagesChanged();
    return true;
}

bool Navigator::isCovered(const OverlayRoute* route) const {
    for (const Covered& c : _covered)
        if (c.route == route) return true;
    return false;
}

// Say R1 was hidden by page A and R2, opened over A, by page B. When B leaves, R2 returns while R1
// stays hidden until A leaves too.
void Navigator::uncoverRoutes() {
    bool shown = false;
    // Runs backwards so that removing an entry does not shift those still to be visited.
    for (qsizetype i = _covered.size() - 1; i >= 0; --i) {
        const Covered c = _covered.at(i);
        // An entry stays only while its route is open and its covering page is still in the stack.
        if (c.route && !c.route->isClosed() && c.page && _pages->indexOf(c.page) >= 0) continue;
        _covered.removeAt(i);
        if (c.route && !c.route->isClosed()) {
            c.route->setGeometry(rect());
            c.route->show();
            shown = true;
        }
    }
    if (!shown) return;
    // Back in their own order, above the pages.
    for (const auto& route : _routes)
        if (route && !route->isClosed() && !isCovered(route)) route->raise();
    raiseTopLayers();
    if (OverlayRoute* top = topRoute()) top->setFocus();
    Q_EMIT routesChanged();
}

bool Navigator::back() {
    // Under a cover that keeps the pages out of reach (the app lock) the
    // back keys leave nothing.
    if (!_underlayEnabled) return false;
    if (OverlayRoute* route = topRoute()) {
        // The key stops at such a route; the page beneath it is not left instead.
        if (!route->barrierDismissible()) return false;
        route->close();
        return true;
    }
    if (_pages->count() <= 1) return false;
    // A guard that answers true has dealt with the request itself, so the page stays on the stack
    // here.
    if (auto* guard = dynamic_cast<BackGuard*>(currentPage()); guard && guard->onBackRequested()) return true;
    return pop();
}

bool Navigator::isBackKey(const QKeyEvent& event) {
    // Arrow keys on the keypad carry an extra modifier; with it masked off, Alt+Left from there
    // still matches. Other added modifiers, such as Shift, do not.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    if (event.key() == Qt::Key_Escape) return mods == Qt::NoModifier;
    if (event.key() == Qt::Key_Left) return mods == Qt::AltModifier;
    return event.key() == Qt::Key_Back && mods == Qt::NoModifier;
}

void Navigator::keyPressEvent(QKeyEvent* event) {
    if (isBackKey(*event)) {
        back();
        // Accepted even when back() did nothing, so a refused back key does not travel on to the
        // parent.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

int Navigator::pageCount() const { return _pages->count(); }

QWidget* Navigator::currentPage() const { return _pages->currentWidget(); }

QWidget* Navigator::pageAt(int index) const { return _pages->widget(index); }

void Navigator::openRoute(OverlayRoute* route) {
    if (!route) return;
    route->setParent(this);
    route->setGeometry(rect());
    // A route opened while the underlay is disabled, for instance under the app lock, starts
    // disabled as well.
    route->setEnabled(_underlayEnabled);
    _routes.append(route);
    // The route leaves both lists before topRoute() is asked, so focus goes to the next one in
    // front.
    connect(route, &OverlayRoute::closed, this, [this, route] {
        _routes.removeAll(route);
        _routes.removeIf([](const QPointer<OverlayRoute>& r) { return r.isNull(); });
        _covered.removeIf([route](const Covered& c) { return c.route.isNull() || c.route == route; });
        if (OverlayRoute* top = topRoute()) top->setFocus();
        Q_EMIT routesChanged();
    });
    route->show();
    route->raise();
    route->relayout();
    bool focused = false;
    if (route->panel()) {
        for (QWidget* w : route->panel()->findChildren<QWidget*>()) {
            // Focus goes to the first visible control that Tab can reach; one that takes focus by
            // click alone is passed over. With none, the route takes it, so that key presses still
            // arrive inside the route.
            if (w->isVisibleTo(route->panel()) && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus();
                focused = true;
                break;
            }
        }
    }
    if (!focused) route->setFocus();
    raiseTopLayers();
    Q_EMIT routesChanged();
}

QList<OverlayRoute*> Navigator::routes() const {
    QList<OverlayRoute*> out;
    for (const auto& route : _routes)
        if (route && !route->isClosed() && !isCovered(route)) out.append(route);
    return out;
}

OverlayRoute* Navigator::topRoute() const {
    const QList<OverlayRoute*> open = routes();
    return open.isEmpty() ? nullptr : open.constLast();
}

// The list runs from bottom to top. An index that is negative or past the end puts the layer on
// top. Dead entries are dropped first, so the index counts living layers.
void Navigator::addTopLayer(QWidget* layer, int index) {
    if (!layer) return;
    layer->setParent(this);
    layer->setGeometry(rect());
    layer->show();
    _topLayers.removeIf([](const QPointer<QWidget>& w) { return w.isNull(); });
    if (index < 0 || index > _topLayers.size()) _topLayers.append(layer);
    else _topLayers.insert(index, layer);
    raiseTopLayers();
}

void Navigator::setUnderlayEnabled(bool enabled) {
    // Remembered as well as applied, since back() and routes opened later read it.
    _underlayEnabled = enabled;
    _pageHost->setEnabled(enabled);
    for (const auto& route : _routes)
        if (route) route->setEnabled(enabled);
}

// Raised in list order, so the last layer ends up on top.
void Navigator::raiseTopLayers() {
    for (const auto& layer : _topLayers)
        if (layer) layer->raise();
}

void Navigator::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _pageHost->setGeometry(rect());
    // Covered routes are resized too, though hidden, so they fit the window when they return.
    for (const auto& route : _routes)
        if (route) route->setGeometry(rect());
    for (const auto& layer : _topLayers)
        if (layer) layer->setGeometry(rect());
}
