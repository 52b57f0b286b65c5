// The crash catcher: each kind of crash leaves a report that reaches the own
// server, at once (a failed coroutine) or at the next start (the program
// ended: an uncaught exception, a fatal Qt message, a fatal signal).
#include "utils/crash/catcher.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTimer>
#include <qcoro/qcorotimer.h>
#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

#include "utils/crash/crash_test_support.h"
#include "utils/crash/crashkit/crash_kit_handler.h"

namespace {

// The contract between CatcherTest and its child process: the first variable picks the crash and,
// by being set at all, allows it; the second carries the path of the pending report file.
const char kChildKindEnv[] = "ZELTO_CATCHER_CHILD_KIND";
const char kChildFileEnv[] = "ZELTO_CATCHER_CHILD_FILE";

// Finishes at once without sending anything, for tests that look at the report file itself.
class CatcherSilentHandler final : public ReportHandler {
public:
    QCoro::Task<bool> handle(CatcherReport) override { co_return true; }
};

[[noreturn]] void catcherChildThrow() { throw std::runtime_error("child boom"); }

// Runs only inside the child process that CatcherTest starts: installs the
// catcher and crashes the way it is told.
TEST(CatcherChild, Crash) {
    // An ordinary run of the whole test program also reaches this test, and without this check it
    // would crash there.
    if (!qEnvironmentVariableIsSet(kChildKindEnv)) {
        GTEST_SKIP() << "runs as the crashing child of CatcherTest";
    }
    // The crashes are deliberate, so soft and hard limits of 0 keep them from leaving core dumps
    // behind.
    const rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // Has to come before the crash, with the parent's path, so that the report lands where the
    // parent looks for it.
    Catcher::install(std::make_unique<CatcherSilentHandler>(), qEnvironmentVariable(kChildFileEnv));
    const QByteArray kind = qgetenv(kChildKindEnv);
    if (kind == "exception") {
        // Leaves a noexcept function: std::terminate.
        [&]() noexcept { catcherChildThrow(); }();
    } else if (kind == "fatal") {
        qFatal("child fatal message");
    } else if (kind == "signal") {
        std::raise(SIGSEGV);
    }
    // Reached when the kind is unknown or the crash did not end the process.
    FAIL() << "still alive";
}

class CatcherTest : public CrashServerTest {
protected:
    QString pendingFile() const { return _home.file(QStringLiteral("crash_report.pending")); }

    // Runs this test program as the crashing child; true when it crashed.
    bool runCrashingChild(const char* kind) {
        // The child is this same executable, filtered to one test. The inherited environment keeps
        // what the program needs to start, and the additions tell it how to crash.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildKindEnv), QString::fromLatin1(kind));
        env.insert(QString::fromLatin1(kChildFileEnv), pendingFile());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The sanitizers would report the signal themselves first.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("handle_segv=0:handle_abort=0:detect_leaks=0"));
        env.insert(QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("handle_segv=0:handle_abort=0"));
        child.setProcessEnvironment(env);
        // One merged stream, so that readAll() below returns stderr as well and a failed assertion
        // can show all of it.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CatcherChild.Crash")});
        // A child that hangs for 60 s counts as not crashed. It is killed and waited for before
        // the QProcess goes out of scope.
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished();
            return false;
        }
        _childOutput = child.readAll();
        // A nonzero exit code counts too, as a crash may end in an ordinary exit. A plain test
        // failure in the child also gives one, so callers check the report file as well.
        return child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0;
    }

    QByteArray _childOutput;
};

// Each row plays two program runs: the child crashes and leaves the file, then this process
// installs the real handler on the same path and sends it, as the next start would.
TEST_F(CatcherTest, EndingCrashesAreSentAtTheNextStart) {
    struct Row {
        const char* kind;
        const char* error;
    };
    const Row rows[] = {
        {"exception", "Uncaught exception: std::runtime_error: child boom"},
        {"fatal", "Fatal Qt message: child fatal message"},
        {"signal", "Fatal signal 11 (SIGSEGV)"},
    };
    // The server's record grows over the rows, so the rows wait for 1, 2 and 3 requests, and
    // back() is the row's own one.
    size_t sent = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // Without a leftover file, its existence below proves that this child wrote it.
        QFile::remove(pendingFile());
        ASSERT_TRUE(runCrashingChild(row.kind)) << _childOutput.toStdString();
        ASSERT_TRUE(QFile::exists(pendingFile())) << _childOutput.toStdString();
        CatcherReport read;
        // Reading leaves the file in place; sendPendingReport() below still finds it.
        ASSERT_TRUE(Catcher::readPendingReport(pendingFile(), &read));
        EXPECT_EQ(read.error, QString::fromLatin1(row.error));
        EXPECT_FALSE(read.stackTrace.isEmpty());
        EXPECT_TRUE(read.dateTime.isValid());

        Catcher::install(std::make_unique<CrashKitHandler>(), pendingFile());
        EXPECT_TRUE(Catcher::sendPendingReport());
        EXPECT_FALSE(QFile::exists(pendingFile())) << "a report is sent once";
        // The file is gone, so a second call has nothing to send.
        EXPECT_FALSE(Catcher::sendPendingReport());
        const auto requests = waitForRequests("client/log", ++sent);
        ASSERT_EQ(requests.size(), sent);
        const Json& form = requests.back()["form"];
        EXPECT_EQ(form["did"], "AppErrorLog");
        const QString text = QString::fromStdString(form["v"]);
        EXPECT_TRUE(text.contains(QStringLiteral("---------- ERROR ----------\r\n") + QString::fromLatin1(row.error) +
                                  QStringLiteral("\r\n")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(" buildNumber: 1345\r\n")));
        Catcher::uninstall();
    }
}

TEST_F(CatcherTest, FailedCoroutineIsReportedAtOnce) {
    Catcher::install(std::make_unique<CrashKitHandler>(), pendingFile());
    // Waiting on the timer first makes the coroutine fail after guard() has returned, from the
    // event loop that waitForRequests() runs.
    auto failing = []() -> QCoro::Task<> {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(1);
        co_await timer;
        throw std::logic_error("task boom");
    };
    Catcher::guard(failing());
    const auto requests = waitForRequests("client/log", 1);
    ASSERT_EQ(requests.size(), 1u);
    const QString text = QString::fromStdString(requests[0]["form"]["v"]);
    EXPECT_TRUE(text.contains(QLatin1String("\r\nstd::logic_error: task boom\r\n"))) << text.toStdString();
    // The program goes on after a failed coroutine, so nothing is left for the next start to send
    // again.
    EXPECT_FALSE(QFile::exists(pendingFile()));
}

TEST_F(CatcherTest, DamagedOrForeignReportFilesAreDropped) {
    Catcher::install(std::make_unique<CatcherSilentHandler>(), pendingFile());
    // An empty file, a foreign one, and one with the right first line but an incomplete body. Each
    // is refused and still removed, so it can't come up again at every start.
    for (const QByteArray& content : {QByteArray(), QByteArray("hello\n"), QByteArray("ZELTO-PENDING-CRASH-REPORT\nerror=x\n")}) {
        QFile file(pendingFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        EXPECT_FALSE(Catcher::sendPendingReport());
        EXPECT_FALSE(QFile::exists(pendingFile()));
    }
    // An error of several lines survives the file.
    ASSERT_TRUE(Catcher::writePendingReport(QStringLiteral("line one\nline two \\n"), QStringLiteral("#0 a\n#1 b")));
    CatcherReport read;
    ASSERT_TRUE(Catcher::readPendingReport(pendingFile(), &read));
    // The text holds a real line break and also a backslash followed by the letter n. Both must
    // come back as they were, so the file format has to keep them apart.
    EXPECT_EQ(read.error, QStringLiteral("line one\nline two \\n"));
    EXPECT_EQ(read.stackTrace, QStringLiteral("#0 a\n#1 b"));
}

// A standard exception gives its type and what(), a thrown value of another type only the type
// name, and a null pointer a fixed text.
TEST(CatcherDescribe, NamesTheExceptionType) {
    EXPECT_EQ(Catcher::describe(std::make_exception_ptr(std::out_of_range("idx"))), QStringLiteral("std::out_of_range: idx"));
    EXPECT_EQ(Catcher::describe(std::make_exception_ptr(42)), QStringLiteral("int"));
    EXPECT_EQ(Catcher::describe(nullptr), QStringLiteral("no exception"));
}

}  // namespace
