/*
 * Runs a server program as a child process and learns its port from the first line it prints.
 * start() launches it, waits for "LISTENING <port>" and records the port; pointHostsAtIt() then
 * publishes the address in environment variables, so it has an effect only after a successful
 * start(). A nonzero _port marks a completed start, and stop() clears it from the destructor, from
 * a failed start and before a new one.
 */
#include "core/platform/local_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "utils/logger.h"
#include "utils/program_files.h"

#ifdef Q_OS_LINUX
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace {

const char* const kHostVariables[] = {"ZELTO_API_HOST", "ZELTO_STORAGE_HOST", "ZELTO_RES_HOST", "ZELTO_WECHAT_HOST"};

}  // namespace

LocalServer::~LocalServer() { stop(); }

bool LocalServer::wanted() { return qEnvironmentVariable("ZELTO_API_HOST").trimmed().isEmpty(); }

QString LocalServer::defaultProgram() { return ProgramFiles::find(QStringLiteral("zelto-server")); }

bool LocalServer::start(const QString& program, const QString& dataFile, int timeoutMs) {
    // One QProcess runs one program at a time, so an earlier child has to end before another is
    // launched.
    stop();
    _error.clear();
    if (program.isEmpty()) {
        QStringList places = ProgramFiles::candidates(QStringLiteral("zelto-server"));
        for (QString& place : places) place = QDir::toNativeSeparators(place);
        _error = QStringLiteral("The server program was not found; it belongs at %1.").arg(places.join(QStringLiteral(" or ")));
        return false;
    }
    if (!QFileInfo(program).isExecutable()) {
        _error = QStringLiteral("The server program %1 is missing or cannot be run.").arg(QDir::toNativeSeparators(program));
        return false;
    }
    // Its complaints and the verification codes it prints go where this
    // program's own output goes.
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process.setReadChannel(QProcess::StandardOutput);
#ifdef Q_OS_LINUX
    // The server ends with the program, also when the program is killed or
    // crashes: a server left behind would keep the data file busy.
    const pid_t parent = ::getpid();
    _process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have died before prctl() took effect, and then no signal would ever come.
        // A changed parent id shows this, and the child leaves before it runs the server.
        if (::getppid() != parent) ::_exit(1);
    });
#endif
    // Port 0 lets the system choose a free port, which is why the real number has to be read back
    // below.
    _process.start(program, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataFile});
    // One deadline covers both the launch and the wait for the line: with 20000 ms, a launch that
    // takes 3000 ms leaves 17000 ms.
    const QDeadlineTimer deadline(timeoutMs);
    if (!_process.waitForStarted(int(deadline.remainingTime()))) {
        _error = QStringLiteral("The server program %1 could not be started: %2")
                     .arg(QDir::toNativeSeparators(program), _process.errorString());
        return false;
    }
    // A wake-up may bring only part of a line, so the wait repeats until a line break is there,
    // the child ends or the time is up.
    while (!_process.canReadLine() && _process.state() == QProcess::Running && !deadline.hasExpired())
        _process.waitForReadyRead(int(deadline.remainingTime()));
    const QByteArray line = _process.canReadLine() ? _process.readLine().trimmed() : QByteArray();
    bool portRead = false;
    // The prefix is 10 characters long, so "LISTENING 43117" leaves "43117". "LISTENING 70000" is
    // read as a number too, but the range check below refuses it.
    const uint port = line.startsWith("LISTENING ") ? line.mid(10).toUInt(&portRead) : 0;
    if (!portRead || port == 0 || port > 0xffff) {
        if (_process.state() == QProcess::Running) {
            _error = line.isEmpty() ? QStringLiteral("The server did not start listening within %1 seconds.").arg(timeoutMs / 1000)
                                    : QStringLiteral("The server did not start listening; it said: %1").arg(QString::fromUtf8(line));
        } else {
            _error = QStringLiteral("The server ended while starting (exit code %1); its messages are on the standard error output.")
                         .arg(_process.exitCode());
        }
        // The message is composed first, because stop() changes the process state that it depends
        // on.
        stop();
        return false;
    }
    _port = quint16(port);
    // Connected only now, since forwarding during the wait would have consumed the start-up line.
    QObject::connect(&_process, &QProcess::readyReadStandardOutput, &_process, [this] { _forwardOutput(); });
    // Output that came together with the start-up line is already buffered and would otherwise lie
    // there until the server printed again.
    _forwardOutput();
    logger::logd(QStringLiteral("Local server listening on %1 with %2").arg(baseUrl(), dataFile));
    return true;
}

void LocalServer::pointHostsAtIt() const {
    if (!isRunning()) return;
    const QByteArray url = baseUrl().toUtf8();
    // Values set earlier are overwritten. From here on wanted() is false in this process, because
    // ZELTO_API_HOST is no longer empty.
    for (const char* variable : kHostVariables) qputenv(variable, url);
}

void LocalServer::stop() {
    _port = 0;
    if (_process.state() == QProcess::NotRunning) return;
    // What the server still prints while it shuts down is not forwarded.
    QObject::disconnect(&_process, &QProcess::readyReadStandardOutput, &_process, nullptr);
    _process.terminate();
    if (!_process.waitForFinished(kStopTimeoutMs)) {
        _process.kill();
        _process.waitForFinished(kStopTimeoutMs);
    }
}

// Both tests are needed: during start() the process runs while the port is still 0, and after a
// crash the port is still set while the process is gone.
bool LocalServer::isRunning() const { return _port != 0 && _process.state() == QProcess::Running; }

QString LocalServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(_port); }

void LocalServer::_forwardOutput() {
    const QByteArray output = _process.readAllStandardOutput();
    if (output.isEmpty()) return;
    std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
    std::fflush(stdout);
}
