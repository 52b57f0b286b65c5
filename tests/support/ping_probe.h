#pragma once

#include <QtGlobal>
#include <atomic>
#include <thread>

// Sends a signed common/ping to a zelto-server on loopback every intervalMs
// from a thread of its own, each on a fresh connection, while the test does
// other work on its own thread; it tells how long the longest round trip
// took. A request that waits behind long work on the server's loop shows
// here as a long round trip.
//
//     PingProbe probe(server.port());
//     ... the long work ...
//     probe.stop();
//     EXPECT_LT(probe.longestMs(), PingProbe::kLongestWaitMs);
class PingProbe {
public:
    // The longest a ping may wait behind another request's work. Work held
    // on the server's loop made it wait for seconds; a loop that answers
    // between short steps answers in tens of milliseconds on a quiet
    // machine, and the rest of this margin is for a loaded one (a round trip
    // of 105 ms was seen with the CPUs busy twice over).
    static constexpr double kLongestWaitMs = 500;

    // The longest a single ping is waited for; a ping that takes this long
    // counts as a failure (and as a round trip of this length).
    static constexpr int kTimeoutMs = 30000;

    explicit PingProbe(quint16 port, int intervalMs = 10);
    ~PingProbe();
    PingProbe(const PingProbe&) = delete;
    PingProbe& operator=(const PingProbe&) = delete;

    // Ends the probe after the ping in flight (which is counted); again is harmless.
    void stop();

    // The longest round trip so far, in milliseconds (0 before the first answer).
    double longestMs() const { return double(_longestUs.load()) / 1000.0; }
    // Pings answered with HTTP 200 and "ec" 200.
    int count() const { return _count.load(); }
    // Pings that got no such answer (refused, cut off, timed out, another answer).
    int failures() const { return _failures.load(); }
    // Waits (sleeping, on the calling thread) until at least n pings were
    // answered or failed, at most timeoutMs; whether they were.
    bool waitForPings(int n, int timeoutMs = kTimeoutMs) const;

private:
    void run();
    // One ping: its round trip in microseconds, or -1 when it failed.
    qint64 pingOnce(int& elapsedUs);

    const quint16 _port;
    const int _intervalMs;
    std::atomic<bool> _stopping{false};
    std::atomic<qint64> _longestUs{0};
    std::atomic<int> _count{0};
    std::atomic<int> _failures{0};
    std::thread _thread;
};
