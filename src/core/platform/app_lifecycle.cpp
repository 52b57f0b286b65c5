/*
 * Translates Qt's application state into the lifecycle states the pages use and hands out one
 * current source of them. An installed source takes precedence over the built-in one, which
 * listens to the application's signals and passes changes on through stateChanged.
 */
#include "core/platform/app_lifecycle.h"

#include <QGuiApplication>

namespace {

AppLifecycle*& installedLifecycle() {
    static AppLifecycle* lifecycle = nullptr;
    return lifecycle;
}

LifecycleState lifecycleFromQt(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive: return LifecycleState::Resumed;
    case Qt::ApplicationInactive: return LifecycleState::Inactive;
    case Qt::ApplicationHidden: return LifecycleState::Hidden;
    case Qt::ApplicationSuspended: return LifecycleState::Paused;
    }
    return LifecycleState::Resumed;
}

}  // namespace

AppLifecycle& AppLifecycle::current() {
    if (AppLifecycle* installed = installedLifecycle()) return *installed;
    // The application object must exist before the first call that gets here, because the source
    // is made once and connects only in its constructor.
    static GuiAppLifecycle* app = new GuiAppLifecycle(QCoreApplication::instance());
    return *app;
}

void AppLifecycle::install(AppLifecycle* lifecycle) { installedLifecycle() = lifecycle; }

GuiAppLifecycle::GuiAppLifecycle(QObject* parent) : AppLifecycle(parent) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Without a GUI application nothing is connected, and the state stays Resumed.
    if (!app) return;
    _state = lifecycleFromQt(QGuiApplication::applicationState());
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        const LifecycleState next = lifecycleFromQt(state);
        if (next == _state) return;
        // Stored before the signal, so a slot that asks state() already sees the new value.
        _state = next;
        Q_EMIT stateChanged(next);
    });
    // None of the Qt states above maps to Detached; it comes from quitting alone.
    connect(app, &QCoreApplication::aboutToQuit, this, [this] {
        _state = LifecycleState::Detached;
        Q_EMIT stateChanged(LifecycleState::Detached);
    });
}

void FakeAppLifecycle::setState(LifecycleState state) {
    if (state == _state) return;
    _state = state;
    Q_EMIT stateChanged(state);
}
