#pragma once

#include <QTest>
#include <optional>
#include <QWidget>
#include <QWindow>

// A click sent to the window at a point of `target` (its centre when no point
// is given), so the window delivers it as a real one: to the widget under the
// pointer, through the event filters and the press's grab, to whichever
// widget is there when the button goes up.
inline void clickInWindow(QWidget* target, std::optional<QPoint> at = std::nullopt) {
    QWidget* top = target->window();
    const QPoint point = target->mapTo(top, at.value_or(target->rect().center()));
    QWindow* handle = top->windowHandle();
    QTest::mousePress(handle, Qt::LeftButton, {}, point);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, point);
}
