#pragma once

#include <QWidget>
#include <memory>

#include "settings/proxy_settings_presenter_impl.h"

class AccountOptionRow;
class QLabel;
class QLineEdit;
class QPushButton;
class ZTActivityIndicator;
class AccountInputDecoration;

// Chooses between no proxy and an HTTP proxy by host and port, tests a
// proxy and saves the choice. Shown in a dialog; its own buttons close it.
class ProxySettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit ProxySettingsPage(QWidget* parent = nullptr);
    ~ProxySettingsPage() override;

    // The page in the app's dialog titled "Proxy Settings".
    static void show(QWidget* context);

    ProxySettingsPresenterImpl& presenter() { return *_presenter; }
    QLineEdit* hostField() const { return _host; }
    QLineEdit* portField() const { return _port; }
    QPushButton* testButton() const { return _test; }
    QPushButton* saveButton() const { return _save; }
    QPushButton* cancelButton() const { return _cancel; }
    AccountOptionRow* protocolRow() const { return _protocol; }
    QLabel* testResult() const { return _result; }

    void switchProtocol();
    // Checks the shown fields; saves and closes when they pass.
    void save();
    void startTest();

private:
    void _refresh();
    void _close();

    std::unique_ptr<ProxySettingsPresenterImpl> _presenter;
    AccountOptionRow* _protocol;
    QWidget* _fields;
    QLineEdit* _host;
    QLineEdit* _port;
    AccountInputDecoration* _hostBox;
    AccountInputDecoration* _portBox;
    QPushButton* _test;
    QLabel* _result;
    ZTActivityIndicator* _testing;
    QPushButton* _cancel;
    QPushButton* _save;
};
