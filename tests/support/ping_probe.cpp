/*
 * Measures how long a server on loopback keeps a small request waiting, using plain non-blocking
 * sockets, so the timing does not depend on the test's event loop. The constructor starts a thread
 * that repeats one ping after another and stores the results in atomics, which the test's thread
 * may read at any moment. Stopping sets a flag that is checked between pings and then joins the
 * thread, so the figures are final once that returns.
 */
#include "support/ping_probe.h"

#include <QByteArray>
#include <chrono>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/test_signing.h"

namespace {

using Clock = std::chrono::steady_clock;

qint64 microsecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

// The request as the client sends it: signed, a small form body.
QByteArray pingRequest(quint16 port) {
    // The path has to name the same pair that is signed below, and the length of 3 is that of the
    // body a=1. The signature uses the helper's fixed default time, so each ping sends the same
    // bytes.
    QByteArray out = "POST /common/ping HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    for (const auto& [name, value] : test_signing::signedHeaders("common", "ping")) out += name + ": " + value + "\r\n";
    out += "Content-Length: 3\r\n\r\na=1";
    return out;
}

// Waits for the socket to be ready for events until the deadline; false on
// a timeout or an error.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // The time left is worked out anew on each pass, so interrupted polls cannot stretch the
        // deadline. It is cut to whole milliseconds: with 0.6 ms left it is 0 and counts as a
        // timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, int(left));
        // An error or hang-up on the socket also makes poll return a positive number, so true only
        // means that the caller's next socket call will not block; that call finds out what
        // happened.
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

}  // namespace

PingProbe::PingProbe(quint16 port, int intervalMs) : _port(port), _intervalMs(intervalMs) {
    _thread = std::thread([this] { run(); });
}

PingProbe::~PingProbe() { stop(); }

void PingProbe::stop() {
    _stopping.store(true);
    // The check makes a second call harmless, such as the destructor's after an explicit stop;
    // joining a thread twice would throw.
    if (_thread.joinable()) _thread.join();
}

bool PingProbe::waitForPings(int n, int timeoutMs) const {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Failures count too, so a server that refuses connections does not hold the test here until
    // the timeout.
    while (count() + failures() < n) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void PingProbe::run() {
    while (!_stopping.load()) {
        const auto started = Clock::now();
        int elapsedUs = 0;
        const qint64 roundTrip = pingOnce(elapsedUs);
        if (roundTrip >= 0)
            _count.fetch_add(1);
        else
            _failures.fetch_add(1);
        // A failed ping counts with the time it took to fail, so one that times out after 30 s
        // raises the longest wait to about 30000 ms instead of vanishing from it. It stays 0 when
        // no socket could be opened.
        const qint64 measured = roundTrip >= 0 ? roundTrip : elapsedUs;
        qint64 longest = _longestUs.load();
        // A failed exchange loads the current value into longest, so the loop compares again and a
        // larger value is never overwritten by a smaller one.
        while (measured > longest && !_longestUs.compare_exchange_weak(longest, measured)) {
        }
        // The next ping starts intervalMs after this one started, or at once
        // when this one took longer.
        const auto next = started + std::chrono::milliseconds(_intervalMs);
        while (!_stopping.load() && Clock::now() < next)
            std::this_thread::sleep_for(std::min<Clock::duration>(next - Clock::now(), std::chrono::milliseconds(5)));
    }
}

qint64 PingProbe::pingOnce(int& elapsedUs) {
    const auto started = Clock::now();
    const auto deadline = started + std::chrono::milliseconds(kTimeoutMs);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    // Closes the socket on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    const auto failed = [&] {
        elapsedUs = int(microsecondsSince(started));
        return qint64(-1);
    };
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // A non-blocking connect normally reports EINPROGRESS and goes on in the background. The
        // socket turns writable when it ends, whether it succeeded or not, so SO_ERROR must be
        // read to tell the two apart.
        if (errno != EINPROGRESS || !waitFor(fd, POLLOUT, deadline)) return failed();
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return failed();
    }

    const QByteArray request = pingRequest(_port);
    qsizetype written = 0;
    while (written < request.size()) {
        // One send may take only part of the request, so the next starts at the written offset.
        // Without MSG_NOSIGNAL, a connection closed by the server would raise SIGPIPE and end the
        // test process.
        const ssize_t n = ::send(fd, request.constData() + written, size_t(request.size() - written), MSG_NOSIGNAL);
        if (n > 0) {
            written += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(fd, POLLOUT, deadline)) return failed();
        } else {
            return failed();
        }
    }

    // The server closes the connection after its answer.
    QByteArray answer;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            answer.append(buffer, n);
        } else if (n == 0) {
            break;
        } else if (errno == EAGAIN || errno == EINTR) {
            if (!waitFor(fd, POLLIN, deadline)) return failed();
        } else {
            return failed();
        }
    }
    // Taken before the answer is parsed, so it covers connecting, sending and reading up to the
    // server's close, but not the checks below.
    const qint64 roundTrip = microsecondsSince(started);
    const qsizetype headEnd = answer.indexOf("\r\n\r\n");
    if (!answer.startsWith("HTTP/1.1 200 ") || headEnd < 0) return failed();
    // With exceptions off, a body that is not JSON gives a discarded value, which is no object and
    // so counts as a failure.
    const auto body = nlohmann::json::parse(answer.mid(headEnd + 4).toStdString(), nullptr, false);
    if (!body.is_object() || body.value("ec", 0) != 200) return failed();
    return roundTrip;
}
