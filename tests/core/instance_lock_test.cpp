#include "core/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>

#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/app_paths.h"

namespace {

// Another process holding the data folder: a child that takes the lock,
// says so through a pipe, and ends (without letting go) when told to. With
// a name, the child runs under that process name (as the program does).
class OtherInstance {
public:
    explicit OtherInstance(const QString& dataDir, const char* processName = nullptr) {
        int ready[2];
        int stop[2];
        if (::pipe(ready) != 0 || ::pipe(stop) != 0) return;
        _pid = ::fork();
        if (_pid == 0) {
            ::close(ready[0]);
            ::close(stop[1]);
            if (processName) ::prctl(PR_SET_NAME, processName, 0, 0, 0);
            InstanceLock lock(dataDir);
            const char held = lock.claim({}) == InstanceLock::Claim::Held ? 'y' : 'n';
            if (::write(ready[1], &held, 1) != 1) ::_exit(2);
            char go = 0;
            if (::read(stop[0], &go, 1) < 0) ::_exit(3);
            ::_exit(0);  // as a crash would: the lock file stays behind
        }
        ::close(ready[1]);
        ::close(stop[0]);
        _stop = stop[1];
        char held = 0;
        _held = ::read(ready[0], &held, 1) == 1 && held == 'y';
        ::close(ready[0]);
    }
    ~OtherInstance() { end(); }

    bool held() const { return _held; }
    void end() {
        if (_pid <= 0) return;
        const char go = 1;
        (void)::write(_stop, &go, 1);
        ::close(_stop);
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _pid = -1;
    }

private:
    pid_t _pid = -1;
    int _stop = -1;
    bool _held = false;
};

class InstanceLockTest : public ::testing::Test {
protected:
    void TearDown() override { InstanceLock::setHandover({}); }
    TestHome _home;
};

TEST_F(InstanceLockTest, ASecondStartHandsItsActionToTheRunningInstance) {
    OtherInstance running(AppPaths::appDataDir());
    ASSERT_TRUE(running.held());

    QList<QStringList> received;
    InstanceLock::setHandover([&received](const QStringList& arguments) {
        received.append(arguments);
        return true;
    });
    const QStringList action{QStringLiteral("--action"), QStringLiteral("com.varneltech.zelto.fltand.add_spend")};
    InstanceLock second;
    EXPECT_EQ(second.claim(action), InstanceLock::Claim::HandedOver);
    EXPECT_FALSE(second.isHeld());
    EXPECT_EQ(received, QList<QStringList>{action});
}

TEST_F(InstanceLockTest, WithoutARunningInstanceToReachTheFolderIsInUse) {
    OtherInstance running(AppPaths::appDataDir());
    ASSERT_TRUE(running.held());
    for (const bool withHandover : {false, true}) {
        SCOPED_TRACE(withHandover);
        // The way to the running instance exists but finds nobody listening.
        if (withHandover) InstanceLock::setHandover([](const QStringList&) { return false; });
        InstanceLock second;
        EXPECT_EQ(second.claim({}), InstanceLock::Claim::InUse);
        EXPECT_FALSE(second.isHeld());
    }
    EXPECT_TRUE(InstanceLock::inUseMessage(_home.path()).contains(_home.path()));
}

TEST_F(InstanceLockTest, TheLockIsHeldForTheLifeOfTheHolderAndTakenOverAfterACrash) {
    {
        OtherInstance crashed(AppPaths::appDataDir());
        ASSERT_TRUE(crashed.held());
    }  // ended without letting go
    ASSERT_TRUE(QFile::exists(AppPaths::appDataFile(QStringLiteral("zelto.lock"))));

    int handedOver = 0;
    InstanceLock::setHandover([&handedOver](const QStringList&) { return ++handedOver, true; });
    {
        InstanceLock first;
        EXPECT_EQ(first.claim({}), InstanceLock::Claim::Held);
        EXPECT_TRUE(first.isHeld());
        EXPECT_EQ(first.claim({}), InstanceLock::Claim::Held) << "claiming again changes nothing";

        // Another data folder is another instance.
        TestHome other;
        InstanceLock elsewhere;
        EXPECT_EQ(elsewhere.claim({}), InstanceLock::Claim::Held);
    }
    EXPECT_FALSE(QFile::exists(AppPaths::appDataFile(QStringLiteral("zelto.lock")))) << "let go when it ends";
    EXPECT_EQ(handedOver, 0);
    OtherInstance next(AppPaths::appDataDir());
    EXPECT_TRUE(next.held());
}

// run.sh asks scripts/running_instance.sh whether Zelto runs on the data
// folder before it starts a local server on that folder's data file: only a
// running process named zelto that holds the instance lock counts.
TEST_F(InstanceLockTest, RunShFindsTheRunningInstanceByItsLock) {
    const auto running = [this] {
        QProcess script;
        script.start(QStringLiteral("bash"), {QStringLiteral(ZELTO_SOURCE_DIR "/scripts/running_instance.sh"), _home.path()});
        if (!script.waitForFinished(10000)) return -1;
        return script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
    };
    EXPECT_EQ(running(), 1) << "no lock";
    {
        OtherInstance zelto(AppPaths::appDataDir(), "zelto");
        ASSERT_TRUE(zelto.held());
        EXPECT_EQ(running(), 0) << "Zelto holds the folder";
    }
    EXPECT_EQ(running(), 1) << "the holder ended without letting go";
    {
        OtherInstance other(AppPaths::appDataDir(), "not-zelto");
        ASSERT_TRUE(other.held());
        EXPECT_EQ(running(), 1) << "the lock's process id now names another program";
    }
    QFile lock(AppPaths::appDataFile(QStringLiteral("zelto.lock")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lock.write("not a number\n");
    lock.close();
    EXPECT_EQ(running(), 1) << "a damaged lock";
}

}  // namespace
