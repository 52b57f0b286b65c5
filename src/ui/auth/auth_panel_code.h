#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// The lock's code panel: the lock picture, the prompt, four marks for the
// typed digits and the keypad; digits come from the keys or the keyboard
// (Backspace and Delete remove one). The fourth digit checks the code at
// once. After five wrong codes it takes no digits for a while and says how
// long. The digits are kept only until they are checked.
class AuthPanelCode : public QWidget {
    Q_OBJECT
public:
    AuthPanelCode(bool withBio, std::function<void(bool)> authCallback, QWidget* parent = nullptr);

    void _onTapNumber(int digit);
    void _onDelete();
    int typedCount() const { return int(_code.size()); }
    bool errorShown() const { return _error; }
    QLabel* promptLabel() const { return _prompt; }
    QWidget* codeDisplay() const { return _display; }
    // The keys in keypad order: 1..9, the left key, 0, delete.
    QList<QPushButton*> keys() const { return _keys; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _onKeyPressed(QKeyEvent* event);
    void _checkBioAuth();
    void _refresh();
    void _scheduleCountdown();
    QWidget* _buildCodePanel();
    QPushButton* _buildCodeButton(QWidget* content, std::function<void()> onTap, const QString& name);
    QPushButton* _buildNumberButton(int digit);

    bool _withBio;
    std::function<void(bool)> _authCallback;
    QString _code;
    bool _error = false;
    bool _countdownArmed = false;
    QLabel* _picture = nullptr;
    QLabel* _prompt = nullptr;
    QWidget* _display = nullptr;
    QWidget* _pad = nullptr;
    QList<QPushButton*> _keys;
    QLabel* _link = nullptr;
};
