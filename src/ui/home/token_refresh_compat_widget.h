#pragma once

#include <QWidget>

class QPushButton;

// Stands in for the whole home while the stored login has a user but an
// empty token: the account needs a new login. Its button logs out and opens
// the login page.
class TokenRefreshCompatWidget : public QWidget {
    Q_OBJECT
public:
    explicit TokenRefreshCompatWidget(QWidget* parent = nullptr);
    QPushButton* button() const { return _button; }
    // A user and a token are stored, but the token is empty.
    static bool needRefresh();

private:
    QPushButton* _button;
};
