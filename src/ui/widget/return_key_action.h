#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Gives Enter in a field an action of its own and stops the key there. The
// rows of the forms (OptionEditItem) would otherwise take the key as a tap
// and focus their field again.
class ReturnKeyAction : public QObject {
public:
    // Owned by the field.
    static ReturnKeyAction* install(QWidget* field, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ReturnKeyAction(QWidget* field, std::function<void()> action);
    std::function<void()> _action;
};
