/*
 * Filters the key presses of a field and runs a stored function on Return or keypad Enter, before
 * the field handles the key.
 */
#include "ui/widget/return_key_action.h"

#include <QKeyEvent>
#include <QWidget>

ReturnKeyAction::ReturnKeyAction(QWidget* field, std::function<void()> action)
    : QObject(field), _action(std::move(action)) {
    field->installEventFilter(this);
}

ReturnKeyAction* ReturnKeyAction::install(QWidget* field, std::function<void()> action) {
    return field ? new ReturnKeyAction(field, std::move(action)) : nullptr;
}

bool ReturnKeyAction::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    if (_action) _action();
    // Even with an empty action the key ends here; other events pass on to the field.
    return true;
}
