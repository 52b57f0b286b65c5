#pragma once

#include <QObject>

// The application's lifecycle as the pages see it.
enum class LifecycleState { Resumed, Inactive, Paused, Hidden, Detached };

class AppLifecycle : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual LifecycleState state() const = 0;

    // The installed source, else the application's own (made on first use).
    static AppLifecycle& current();
    // Not owned; nullptr restores the application's own.
    static void install(AppLifecycle* lifecycle);

Q_SIGNALS:
    void stateChanged(LifecycleState state);
};

// Follows QGuiApplication's application state: active is resumed, inactive
// is inactive, hidden and suspended are hidden and paused.
class GuiAppLifecycle : public AppLifecycle {
    Q_OBJECT
public:
    explicit GuiAppLifecycle(QObject* parent = nullptr);
    LifecycleState state() const override { return _state; }

private:
    LifecycleState _state = LifecycleState::Resumed;
};

class FakeAppLifecycle : public AppLifecycle {
    Q_OBJECT
public:
    using AppLifecycle::AppLifecycle;
    LifecycleState state() const override { return _state; }
    // Emits stateChanged() when the state differs.
    void setState(LifecycleState state);

private:
    LifecycleState _state = LifecycleState::Resumed;
};
