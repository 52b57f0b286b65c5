#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;

// The lock laid over the whole window while the app lock is due: the panel
// of the stored lock type on a cover that hides the books below. The
// callback gets true once the user is verified.
class LocalAuthPage : public QWidget {
    Q_OBJECT
public:
    explicit LocalAuthPage(std::function<void(bool)> authCallback, QWidget* parent = nullptr);
    // The panel shown: an AuthPanelCode, an AuthPanelBio or none.
    QWidget* panel() const { return _panel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _authCallback(bool success);

    std::function<void(bool)> _onAuth;
    QPointer<QWidget> _panel;
};

// The biometric panel; biometrics are never available here, so it only
// says so and leads to the error sheet.
class AuthPanelBio : public QWidget {
    Q_OBJECT
public:
    explicit AuthPanelBio(std::function<void(bool)> authCallback, QWidget* parent = nullptr);
    void _checkBioAuth();

private:
    std::function<void(bool)> _authCallback;
};
