/*
 * Turns a scroll bar's value changes into show and hide callbacks. Calling init again first drops
 * the earlier connection, so one list at a time drives onScroll.
 */
#include "ui/base/scroll_hide_view_wrapper.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

void ScrollHideViewWrapper::init(QAbstractScrollArea* controller, Callback callback) {
    dispose();
    _controller = controller;
    _callback = std::move(callback);
    if (controller)
        _connection = connect(controller->verticalScrollBar(), &QScrollBar::valueChanged, this,
                              [this](int value) { onScroll(value); });
}

void ScrollHideViewWrapper::dispose() {
    if (_connection) disconnect(_connection);
    _connection = {};
    _controller = nullptr;
}

void ScrollHideViewWrapper::onScroll(double offset) {
    const double step = offset - _lastOffset;
    if (step > 10 && _visible) {
        _visible = false;
        if (_callback) _callback(false);
    } else if (step < -10 && !_visible) {
        _visible = true;
        if (_callback) _callback(true);
    }
    // Stored on each update, flipped or not: offsets 0, 8, 16 are two steps of 8 and hide nothing.
    _lastOffset = offset;
}
