#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <nlohmann/json.hpp>

#ifdef Q_OS_LINUX
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>
#endif

// Runs zelto-server (ZELTO_SERVER_PATH) on a free loopback port for
// the lifetime of the object, and drives its control API. Header-only so
// that every test binary can use it.
//
// Control API of the server:
//   GET  /__control/requests  recorded API requests (JSON list)
//   POST /__control/reset     forget requests, scripts and module state
//   POST /__control/script    add a script (see tools/testserver/script.h)
//   POST /__control/configkit replace the configuration document (GET zt.json)
//   POST /__control/shutdown  end the server
class TestServer {
public:
    struct Reply {
        int status = 0;  // 0: no HTTP answer
        QByteArray body;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        // The reply's header lines; a redirection is not followed.
        QList<QNetworkReply::RawHeaderPair> headers;
        QByteArray header(const QByteArray& name) const {
            for (const auto& [key, value] : headers)
                if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
            return {};
        }
    };

    // The bound of the waits here: it only ends a failing test, and a loaded
    // machine may take many seconds to start or answer.
    static constexpr int kWaitMs = 60000;

    // Starts the server with these extra arguments (e.g. "--clock-ms", "5")
    // and waits up to kWaitMs for its LISTENING line.
    explicit TestServer(const QStringList& arguments = {}) {
        _client.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
#ifdef ZELTO_SERVER_PATH
        // The server's complaints (stderr) show in the test output.
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.setReadChannel(QProcess::StandardOutput);
#ifdef Q_OS_LINUX
        // A test that crashes takes its server with it: a server left behind
        // holds the runner's output pipe open and the whole run waits on it.
        const pid_t testPid = ::getpid();
        _process.setChildProcessModifier([testPid] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != testPid) ::_exit(1);
        });
#endif
        _process.start(QStringLiteral(ZELTO_SERVER_PATH), QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
        if (!_process.waitForStarted(kWaitMs)) {
            _error = QStringLiteral("the server did not start: ") + _process.errorString();
            return;
        }
        QElapsedTimer waited;
        waited.start();
        while (!_process.canReadLine() && waited.elapsed() < kWaitMs && _process.state() == QProcess::Running)
            _process.waitForReadyRead(int(kWaitMs - waited.elapsed()));
        const QByteArray line = _process.readLine().trimmed();
        if (!line.startsWith("LISTENING ")) {
            _error = QStringLiteral("no LISTENING line from the server: ") + QString::fromUtf8(line);
            stop();
            return;
        }
        _port = line.mid(10).toUShort();
#else
        (void)arguments;
        _error = QStringLiteral("ZELTO_SERVER_PATH is not defined for this test binary");
#endif
    }

    ~TestServer() { stop(); }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool isRunning() const { return _port != 0 && _process.state() == QProcess::Running; }
    // Why the server is not running, when it is not.
    const QString& error() const { return _error; }
    quint16 port() const { return _port; }
    // The server's process id; 0 when it does not run.
    qint64 processId() const { return _process.processId(); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(_port); }

    // The recorded requests, oldest first; an empty list when they cannot be read.
    nlohmann::ordered_json requests() {
        const Reply reply = call("GET", QStringLiteral("__control/requests"));
        auto json = nlohmann::ordered_json::parse(reply.body.toStdString(), nullptr, false);
        return json.is_array() ? json : nlohmann::ordered_json::array();
    }
    bool script(const nlohmann::ordered_json& script) {
        return call("POST", QStringLiteral("__control/script"), QByteArray::fromStdString(script.dump())).status == 200;
    }
    bool reset() { return call("POST", QStringLiteral("__control/reset")).status == 200; }

    // Stops the server with SIGTERM (a kill after 5 s) and gives its exit
    // code, or -1 when it did not end normally.
    int stop() {
        if (_process.state() == QProcess::NotRunning) return finishedCode();
        _process.terminate();
        if (!_process.waitForFinished(5000)) {
            _process.kill();
            _process.waitForFinished(2000);
        }
        return finishedCode();
    }
    // Waits up to timeoutMs for the server to end by itself; its exit code or -1.
    int waitForExit(int timeoutMs) {
        if (_process.state() != QProcess::NotRunning && !_process.waitForFinished(timeoutMs)) return -1;
        return finishedCode();
    }

    // One request to the server (path relative to baseUrl), waited for at
    // most timeoutMs.
    Reply call(const QByteArray& method, const QString& path, const QByteArray& body = {},
               const QList<QPair<QByteArray, QByteArray>>& headers = {}, int timeoutMs = kWaitMs) {
        QNetworkRequest request(QUrl(baseUrl() + path));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto& [name, value] : headers) request.setRawHeader(name, value);
        if (!body.isEmpty() && !request.hasRawHeader("Content-Type"))
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply* reply = _client.sendCustomRequest(request, method, body);
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        if (!reply->isFinished()) loop.exec();
        Reply out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->isOpen()) out.body = reply->readAll();
        out.error = reply->error();
        out.headers = reply->rawHeaderPairs();
        delete reply;
        return out;
    }

private:
    int finishedCode() const {
        return _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -1;
    }

    QProcess _process;
    QNetworkAccessManager _client;
    quint16 _port = 0;
    QString _error;
};
