/*
 * Turns Return and keypad Enter into a click on the focused push or tool button, through an event
 * filter on the application object. A press that passes the tests is consumed; anything else goes
 * on to its widget as usual.
 */
#include "ui/base/enter_presses_buttons.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

void EnterPressesButtons::install(QObject* owner) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(new EnterPressesButtons(owner));
}

bool EnterPressesButtons::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // The keypad's Enter carries KeypadModifier, so that flag is masked out; Ctrl+Enter and the
    // like pass on.
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    QAbstractButton* button = qobject_cast<QPushButton*>(watched);
    if (!button) button = qobject_cast<QToolButton*>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible()) return false;
    if (qobject_cast<QDialog*>(button->window())) return false;
    // A held Enter presses once.
    if (!key->isAutoRepeat()) button->click();
    return true;
}
