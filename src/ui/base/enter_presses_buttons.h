#pragma once

#include <QObject>

// Desktop keyboards press a focused button with Enter as well as with
// Space. Qt's push and tool buttons only take Space outside dialogs, so this
// application-wide filter gives them Enter too. Buttons that keep Enter for
// something else (the entry form's chips leave it to the keypad) are not
// push or tool buttons, and dialogs keep their own default-button rule.
class EnterPressesButtons final : public QObject {
public:
    // Filters every key press of the application while `owner` lives.
    static void install(QObject* owner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EnterPressesButtons(QObject* owner) : QObject(owner) {}
};
