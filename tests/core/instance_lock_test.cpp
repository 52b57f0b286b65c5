/*
 * Tests the lock on the data folder against a real second process, because the cases need a holder
 * that can end without cleaning up. OtherInstance forks a child that claims the lock and keeps it
 * until told to end; the test process then makes its own claims. A claim ends as held, handed over
 * to the running instance, or in use, depending on the other process and on the handover function.
 * That function is shared by all locks in the process, so the fixture clears it after each test.
 */
#include "core/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>

#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/app_paths.h"

namespace {

// Another process holding the data folder: a child that takes the lock,
// says so through a pipe, and ends (without letting go) when told to.
class OtherInstance {
public:
    // Returns only once the child has reported, so held() is settled from then on. The ready pipe
    // runs from child to parent, the stop pipe from parent to child. If a pipe or the fork fails,
    // held() stays false.
    explicit OtherInstance(const QString& dataDir) {
        int ready[2];
        int stop[2];
        if (::pipe(ready) != 0 || ::pipe(stop) != 0) return;
        _pid = ::fork();
        // The child must leave through ::_exit. Returning from here would run the rest of the test
        // a second time in the child.
        if (_pid == 0) {
            ::close(ready[0]);
            ::close(stop[1]);
            InstanceLock lock(dataDir);
            const char held = lock.claim({}) == InstanceLock::Claim::Held ? 'y' : 'n';
            if (::write(ready[1], &held, 1) != 1) ::_exit(2);
            char go = 0;
            // End of file reads as 0 and also ends the child, so it does not outlive a parent that
            // died without writing.
            if (::read(stop[0], &go, 1) < 0) ::_exit(3);
            ::_exit(0);  // as a crash would: the lock file stays behind
        }
        ::close(ready[1]);
        ::close(stop[0]);
        _stop = stop[1];
        char held = 0;
        // The parent has closed its own write end, so a child that dies early gives end of file
        // here, not an endless wait.
        _held = ::read(ready[0], &held, 1) == 1 && held == 'y';
        ::close(ready[0]);
    }
    ~OtherInstance() { end(); }

    bool held() const { return _held; }
    // Waits until the child is gone, so its hold on the folder has ended when this returns. A
    // second call does nothing, because _pid is reset.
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
    // The handover functions capture locals of the test by reference and must not outlive it.
    void TearDown() override { InstanceLock::setHandover({}); }
    TestHome _home;
};

TEST_F(InstanceLockTest, ASecondStartHandsItsActionToTheRunningInstance) {
    OtherInstance running(AppPaths::appDataDir());
    ASSERT_TRUE(running.held());

    QList<QStringList> received;
    InstanceLock::setHandover([&received](const QStringList& arguments) {
        received.append(arguments);
        // True means the running instance took the action, which makes the claim HandedOver; false
        // leads to InUse.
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
    // The pass without a handover must come first, as the second pass installs one that stays set.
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
    // The file alone does not mean the folder is held: the next claim has to succeed although it
    // is there.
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
        // Locals end in reverse order, so this lock is let go before its temporary home is
        // removed, and first goes last.
        InstanceLock elsewhere;
        EXPECT_EQ(elsewhere.claim({}), InstanceLock::Claim::Held);
    }
    EXPECT_FALSE(QFile::exists(AppPaths::appDataFile(QStringLiteral("zelto.lock")))) << "let go when it ends";
    EXPECT_EQ(handedOver, 0);
    // A claim from another process shows that the release is visible outside this one.
    OtherInstance next(AppPaths::appDataDir());
    EXPECT_TRUE(next.held());
}

}  // namespace
