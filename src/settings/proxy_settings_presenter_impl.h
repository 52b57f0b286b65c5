#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// The proxy settings: no proxy or an HTTP proxy by host and port, saved as
// the device preference "server_proxy" ("host:port"); a test sends one GET
// through the typed proxy on a client of its own and never touches the
// saved value.
class ProxySettingsPresenterImpl {
public:
    static constexpr int kTestNone = 0;
    static constexpr int kTestOk = 1;
    static constexpr int kTestFailed = -1;

    ProxySettingsPresenterImpl();
    ~ProxySettingsPresenterImpl();

    const QString& openingValue() const { return _openingValue; }
    bool hasValue() const { return !_protocol.isEmpty(); }
    // The fields' texts from the saved value (empty when it has no ":").
    const QString& initialHost() const { return _initialHost; }
    const QString& initialPort() const { return _initialPort; }
    void switchProtocol();

    // The field checks: the message to show, none when valid.
    static std::optional<QString> validateHost(const QString& host);
    static std::optional<QString> validatePort(const QString& port);

    // Stores the choice; the toast to show (none when nothing to say).
    std::optional<QString> save(const QString& host, const QString& port);

    int testResult() const { return _testResult; }
    bool testing() const { return _testing; }
    void setListener(std::function<void()> listener) { _listener = std::move(listener); }
    // One test at a time; a second call while one runs does nothing.
    QCoro::Task<> startTest(const QString& host, const QString& port);
    // The wait before the request (300 ms; the tests shorten it).
    static void setTestDelayForTests(std::optional<int> ms);

private:
    void _changed();

    QString _openingValue;
    QString _protocol;
    QString _initialHost;
    QString _initialPort;
    int _testResult = kTestNone;
    bool _testing = false;
    std::function<void()> _listener;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
