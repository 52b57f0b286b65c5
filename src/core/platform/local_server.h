#pragma once

#include <QProcess>
#include <QString>

// The program's own server. Unless ZELTO_API_HOST names another server,
// Zelto starts zelto-server on a free loopback port with its data in the
// application-data folder, points the API, storage, resource and sign-in
// hosts at it, and stops it when the program ends. The server is a child
// that ends with the program even when the program does not end normally.
class LocalServer {
public:
    // The server's start-up line is awaited this long at most.
    static constexpr int kStartTimeoutMs = 20000;
    // A server that does not end within this after being asked is killed.
    static constexpr int kStopTimeoutMs = 5000;

    // The data file in the application-data folder.
    static constexpr const char* kDataFileName = "zelto-server.db";

    LocalServer() = default;
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // Whether the program should start its own server: ZELTO_API_HOST is
    // unset or empty.
    static bool wanted();
    // The server program: beside this program or in the installation's
    // private program folder; empty when it is in neither.
    static QString defaultProgram();

    // Starts `program` (an empty one: the server was not found) on a free loopback port with `dataFile` and waits for
    // it to listen. False, with error() telling why, when it cannot be
    // started, ends early or does not listen within `timeoutMs`.
    bool start(const QString& program, const QString& dataFile, int timeoutMs = kStartTimeoutMs);
    // Points this process's hosts (ZELTO_API_HOST, ZELTO_STORAGE_HOST,
    // ZELTO_RES_HOST, ZELTO_WECHAT_HOST) at the running server.
    void pointHostsAtIt() const;
    // Asks the server to end, and kills it when it does not; nothing when it
    // is not running.
    void stop();

    bool isRunning() const;
    quint16 port() const { return _port; }
    // "http://127.0.0.1:<port>/".
    QString baseUrl() const;
    const QString& error() const { return _error; }

private:
    void _forwardOutput();

    QProcess _process;
    quint16 _port = 0;
    QString _error;
};
