#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractScrollArea;

// Hides a control while a list scrolls down and shows it again when the list
// scrolls up: a single update of more than 10 pixels flips the state; slow
// scrolling in small steps never does.
class ScrollHideViewWrapper : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(bool visible)>;

    explicit ScrollHideViewWrapper(QObject* parent = nullptr) : QObject(parent) {}

    // Listens to the list's vertical scrolling.
    void init(QAbstractScrollArea* controller, Callback callback);
    // Stops listening.
    void dispose();

    // One scroll update at the given offset (logical pixels).
    void onScroll(double offset);
    bool visible() const { return _visible; }

private:
    QPointer<QAbstractScrollArea> _controller;
    QMetaObject::Connection _connection;
    Callback _callback;
    bool _visible = true;
    double _lastOffset = 0;
};
