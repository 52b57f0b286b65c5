// The shared ping probe: it counts answered pings, and a server that stops
// answering for a while shows as a long round trip.
#include <gtest/gtest.h>

#include <chrono>
#include <signal.h>
#include <thread>

#include "support/ping_probe.h"
#include "support/test_server.h"

TEST(PingProbeTest, CountsAnswersAndSeesAStalledServer) {
    TestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();

    PingProbe probe(server.port());
    ASSERT_TRUE(probe.waitForPings(5));
    // The server stops answering for a moment: the ping in flight then waits.
    ASSERT_EQ(::kill(pid_t(server.processId()), SIGSTOP), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(::kill(pid_t(server.processId()), SIGCONT), 0);
    const int before = probe.count();
    ASSERT_TRUE(probe.waitForPings(before + 3));
    probe.stop();

    EXPECT_EQ(probe.failures(), 0);
    EXPECT_GE(probe.count(), 8);
    EXPECT_GE(probe.longestMs(), 250.0);
    EXPECT_LT(probe.longestMs(), double(PingProbe::kTimeoutMs));
}

TEST(PingProbeTest, CountsAServerThatIsGoneAsFailures) {
    quint16 port = 0;
    {
        TestServer server;
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        port = server.port();
    }
    PingProbe probe(port);
    ASSERT_TRUE(probe.waitForPings(2));
    probe.stop();
    EXPECT_EQ(probe.count(), 0);
    EXPECT_GE(probe.failures(), 2);
}
