/*
 * Turns errors into reports along two paths. While the program runs on, guard, reportException and
 * reportError build a CatcherReport and start the handler at once. When the program is ending, the
 * terminate, message and signal hooks write a small text file instead, which sendPendingReport
 * reads, deletes and hands over in a later run. install stores the handler and the path before the
 * hooks go in, because a hook may need the path from then on. One static CatcherState and a few
 * globals for the signal handler are shared by all of this.
 */
#include "utils/crash/catcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSysInfo>
#include <QtGlobal>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <typeinfo>
#include <unistd.h>

#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/package_utils.h"

namespace {

// First line of a pending file. Both writers put it there and readPendingReport rejects a file
// without it, so a change makes files of earlier runs unreadable.
const char kPendingMagic[] = "ZELTO-PENDING-CRASH-REPORT";
constexpr int kMaxFrames = 64;
// The position in this array is also the index into previousActions.
const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kFatalSignalCount = int(sizeof(kFatalSignals) / sizeof(kFatalSignals[0]));

// Keeps what the hooks replaced, so that they can pass events on and catcherUnhook can put
// everything back.
struct CatcherState {
    std::unique_ptr<ReportHandler> handler;
    QString pendingPath;
    bool hooked = false;
    std::terminate_handler previousTerminate = nullptr;
    QtMessageHandler previousMessageHandler = nullptr;
    struct sigaction previousActions[kFatalSignalCount] = {};
    void* altStack = nullptr;
};

// Constructed at first use. install calls this before any hook is in, so the signal handler finds
// the state ready and does not have to construct it.
CatcherState& catcherState() {
    static CatcherState state;
    return state;
}

// Read by the signal handler: set before the hooks go in, never freed.
char g_catcherPendingPathC[4096] = {0};
// Set once a report of the ending program is written, so the abort that
// follows a fatal message or std::terminate does not write over it.
volatile std::sig_atomic_t g_catcherReportWritten = 0;
// Stays set once the signal handler has begun a report, so another caught signal raised during the
// writing skips the report and goes on to the previous action.
volatile std::sig_atomic_t g_catcherInSignal = 0;

// Falls back to the raw name when demangling fails. The result is allocated with malloc, hence the
// free, which accepts null as well.
QString catcherDemangle(const char* name) {
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString text = QString::fromUtf8(status == 0 && readable ? readable : name);
    std::free(readable);
    return text;
}

// Keeps an error text on one line, since the pending file has a single line for it.
QString catcherEscapeLine(const QString& text) {
    QString out = text;
    // Backslashes go first. Done later, this would double the ones put in for CR and LF, and the
    // text could not be restored.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    out.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return out;
}

// Undoes catcherEscapeLine in a single pass from the left. An escaped backslash followed by the
// letter n therefore comes back as those two characters, where separate replacements could take it
// for a line break.
QString catcherUnescapeLine(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A single backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
            out.append(c);
            continue;
        }
        const QChar next = text.at(++i);
        if (next == QLatin1Char('n')) out.append(QLatin1Char('\n'));
        else if (next == QLatin1Char('r')) out.append(QLatin1Char('\r'));
        else out.append(next);
    }
    return out;
}

// Async-signal-safe helpers of the signal handler.
void catcherWriteAll(int fd, const char* text, size_t length) {
    // write may take only part of the text, so the loop goes on from where it stopped. An error or
    // a zero result ends it quietly and leaves a shorter report.
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0) return;
        text += written;
        length -= size_t(written);
    }
}

void catcherWriteText(int fd, const char* text) { catcherWriteAll(fd, text, std::strlen(text)); }

// Stands in for printf, which a signal handler must not call. Digits come out last first and are
// written backwards: 139 is stored as 9, 3, 1.
void catcherWriteNumber(int fd, long long value) {
    char digits[24];
    int n = 0;
    bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive value
    // does not fit the signed type.
    unsigned long long rest = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // The body runs at least once, so that 0 gives one digit.
    do {
        digits[n++] = char('0' + rest % 10);
        rest /= 10;
    } while (rest > 0 && n < 23);
    if (negative) catcherWriteText(fd, "-");
    while (n > 0) catcherWriteAll(fd, &digits[--n], 1);
}

const char* catcherSignalName(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// Gives -1 for a signal outside the list; the handler then restores the default action.
int catcherSignalIndex(int signal) {
    for (int i = 0; i < kFatalSignalCount; ++i)
        if (kFatalSignals[i] == signal) return i;
    return -1;
}

// Writes the same layout as writePendingReport, so one reader serves both. If a report exists
// already, one is being written or no path is set, it only passes the signal on.
extern "C" void zeltoCatcherSignalHandler(int signal) {
    if (!g_catcherReportWritten && !g_catcherInSignal && g_catcherPendingPathC[0] != 0) {
        g_catcherInSignal = 1;
        const int fd = ::open(g_catcherPendingPathC, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            catcherWriteText(fd, kPendingMagic);
            catcherWriteText(fd, "\ntime=");
            catcherWriteNumber(fd, static_cast<long long>(::time(nullptr)));
            // For SIGSEGV, which is 11 on Linux, the line reads "error=Fatal signal 11 (SIGSEGV)".
            // It needs no escaping, as it holds neither a backslash nor a line break.
            catcherWriteText(fd, "\nerror=Fatal signal ");
            catcherWriteNumber(fd, signal);
            catcherWriteText(fd, " (");
            catcherWriteText(fd, catcherSignalName(signal));
            catcherWriteText(fd, ")\n");
            void* frames[kMaxFrames];
            // The frames go straight to the descriptor, because backtrace_symbols would allocate
            // memory.
            const int count = ::backtrace(frames, kMaxFrames);
            ::backtrace_symbols_fd(frames, count, fd);
            ::close(fd);
            g_catcherReportWritten = 1;
        }
    }
    // The handler that was there before (the default one: the program ends)
    // takes the signal again once this one returns.
    const int index = catcherSignalIndex(signal);
    // The signal is blocked while its own handler runs, so the raise below stays pending until the
    // return. By then the previous action must be back, or this handler would be entered again.
    if (index >= 0) ::sigaction(signal, &catcherState().previousActions[index], nullptr);
    else ::signal(signal, SIG_DFL);
    ::raise(signal);
}

[[noreturn]] void zeltoCatcherTerminate() {
    // Null when std::terminate was called with no exception being handled.
    const std::exception_ptr error = std::current_exception();
    if (!g_catcherReportWritten) {
        const QString text = error ? QStringLiteral("Uncaught exception: ") + Catcher::describe(error)
                                   : QStringLiteral("std::terminate called without an exception");
        // Set only after a successful write. If the file could not be written, the SIGABRT that
        // follows still gets its chance to leave a report.
        if (Catcher::writePendingReport(text, Catcher::currentStackTrace())) g_catcherReportWritten = 1;
    }
    // A previous handler is expected to end the program; abort covers a missing one and one that
    // returns.
    if (std::terminate_handler previous = catcherState().previousTerminate) previous();
    std::abort();
}

// Receives every Qt message, not just fatal ones, and passes each on. Qt itself ends the program
// after a fatal message has been handled.
void zeltoCatcherMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg && !g_catcherReportWritten) {
        if (Catcher::writePendingReport(QStringLiteral("Fatal Qt message: ") + message, Catcher::currentStackTrace()))
            g_catcherReportWritten = 1;
    }
    if (QtMessageHandler previous = catcherState().previousMessageHandler) previous(type, context, message);
    else std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

void catcherHook() {
    CatcherState& state = catcherState();
    // Hooking twice would save these handlers as their own predecessors, and passing an event on
    // would then loop.
    if (state.hooked) return;
    state.hooked = true;
    // Cleared so that a new install after an uninstall can write a report again.
    g_catcherReportWritten = 0;
    g_catcherInSignal = 0;
    // Loads the unwinder now: its first use may allocate, which a signal
    // handler must not. No frame is asked for: walking even one would read
    // the program's unwind tables, which would then stay resident for nothing.
    void* warmUp[1];
    ::backtrace(warmUp, 0);
    // A stack of its own, so that a stack overflow is reported too.
    constexpr size_t kAltStackSize = 64 * 1024;
    // Allocated once and used again by later hooks. If malloc fails, the signals are handled on
    // the normal stack. sigaltstack applies to the calling thread.
    if (!state.altStack) state.altStack = std::malloc(kAltStackSize);
    if (state.altStack) {
        stack_t stack = {};
        stack.ss_sp = state.altStack;
        stack.ss_size = kAltStackSize;
        ::sigaltstack(&stack, nullptr);
    }
    for (int i = 0; i < kFatalSignalCount; ++i) {
        struct sigaction action = {};
        action.sa_handler = zeltoCatcherSignalHandler;
        sigemptyset(&action.sa_mask);
        // SA_ONSTACK makes the handler use the stack set above. SA_NODEFER is left out on purpose:
        // the raise at the end of the handler relies on the signal being blocked until then.
        action.sa_flags = SA_ONSTACK;
        ::sigaction(kFatalSignals[i], &action, &state.previousActions[i]);
    }
    state.previousTerminate = std::set_terminate(zeltoCatcherTerminate);
    state.previousMessageHandler = qInstallMessageHandler(zeltoCatcherMessageHandler);
}

// Puts back the signal actions, the terminate handler and the message handler. The alternate stack
// is kept, as it is still registered with the system and must not be freed.
void catcherUnhook() {
    CatcherState& state = catcherState();
    if (!state.hooked) return;
    state.hooked = false;
    for (int i = 0; i < kFatalSignalCount; ++i) ::sigaction(kFatalSignals[i], &state.previousActions[i], nullptr);
    std::set_terminate(state.previousTerminate);
    qInstallMessageHandler(state.previousMessageHandler);
    state.previousTerminate = nullptr;
    state.previousMessageHandler = nullptr;
}

// Takes the task by value, so that it lives in this coroutine's frame until it ends. Without the
// catch, the exception would stay in a task that nobody awaits and be lost.
QCoro::Task<> catcherGuardRun(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        Catcher::reportException(std::current_exception());
    }
}

}  // namespace

void Catcher::install(std::unique_ptr<ReportHandler> handler, const QString& pendingPath) {
    CatcherState& state = catcherState();
    state.handler = std::move(handler);
    state.pendingPath = pendingPath;
    // Encoded here because the signal handler must not convert a QString.
    const QByteArray path = QFile::encodeName(pendingPath);
    // Cut to 4095 bytes at most, which leaves room for the closing zero.
    const size_t length = std::min(size_t(path.size()), sizeof(g_catcherPendingPathC) - 1);
    std::memcpy(g_catcherPendingPathC, path.constData(), length);
    g_catcherPendingPathC[length] = 0;
    catcherHook();
}

void Catcher::uninstall() {
    // The hooks come out first, so that none is in place while the handler and the path are
    // cleared.
    catcherUnhook();
    CatcherState& state = catcherState();
    state.handler.reset();
    state.pendingPath.clear();
    g_catcherPendingPathC[0] = 0;
}

bool Catcher::isInstalled() { return catcherState().hooked; }

ReportHandler* Catcher::handler() { return catcherState().handler.get(); }

QString Catcher::pendingPath() { return catcherState().pendingPath; }

void Catcher::reportError(const QString& error, const QString& stackTrace) {
    ReportHandler* handler = catcherState().handler.get();
    // Without a handler the error text goes to the log and the stack trace is dropped.
    if (!handler) {
        logger::loge(QStringLiteral("Uncaught error: ") + error);
        return;
    }
    CatcherReport report;
    report.dateTime = QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs());
    report.error = error;
    report.stackTrace = stackTrace;
    report.deviceParameters = deviceParameters();
    report.applicationParameters = applicationParameters();
    // Runs on by itself; the handler never throws to its caller.
    auto running = handler->handle(std::move(report));
    // Dropping a QCoro task does not cancel it: the coroutine runs on and frees itself at the end.
    Q_UNUSED(running);
}

// No stack trace goes along, since the frames that threw are already unwound when the exception is
// caught.
void Catcher::reportException(std::exception_ptr error) { reportError(describe(error)); }

// A QCoro task starts when it is called, so this one may have run or even failed already. Its
// exception is held in the task and comes out at the co_await in catcherGuardRun.
void Catcher::guard(QCoro::Task<> task) {
    auto running = catcherGuardRun(std::move(task));
    Q_UNUSED(running);
}

// An exception_ptr can be looked into only by throwing it again. A std::runtime_error with the
// text "disk full" gives "std::runtime_error: disk full", and a thrown int gives "int".
QString Catcher::describe(std::exception_ptr error) {
    if (!error) return QStringLiteral("no exception");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // typeid on the reference gives the type that was thrown, not std::exception.
        return catcherDemangle(typeid(e).name()) + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return type ? catcherDemangle(type->name()) : QStringLiteral("unknown exception");
    }
}

QString Catcher::currentStackTrace() {
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    char** symbols = ::backtrace_symbols(frames, count);
    // Null means that memory ran out, and the trace is then empty. Otherwise all lines lie in one
    // block, which a single free releases.
    if (!symbols) return QString();
    QStringList lines;
    // The first frame is this function.
    for (int i = 1; i < count; ++i) lines.append(QString::fromLocal8Bit(symbols[i]));
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
}

CatcherReport::Parameters Catcher::deviceParameters() {
    return {
        {QStringLiteral("osName"), QSysInfo::productType()},
        {QStringLiteral("osVersion"), QSysInfo::productVersion()},
        {QStringLiteral("kernel"), QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion()},
        {QStringLiteral("cpuArchitecture"), QSysInfo::currentCpuArchitecture()},
        {QStringLiteral("locale"), QLocale::system().name()},
    };
}

CatcherReport::Parameters Catcher::applicationParameters() {
    return {
        {QStringLiteral("appName"), QCoreApplication::applicationName()},
        {QStringLiteral("version"), QCoreApplication::applicationVersion()},
        {QStringLiteral("packageName"), QString::fromLatin1(PackageUtils::kPackageName)},
    };
}

// False when no path is set, the file cannot be opened or not every byte was taken.
bool Catcher::writePendingReport(const QString& error, const QString& stackTrace) {
    const QString path = catcherState().pendingPath;
    if (path.isEmpty()) return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QByteArray out = QByteArray(kPendingMagic) + "\ntime=" + QByteArray::number(zelto::clock::nowSeconds()) +
                     "\nerror=" + catcherEscapeLine(error).toUtf8() + '\n' + stackTrace.toUtf8();
    if (!out.endsWith('\n')) out += '\n';
    const bool ok = file.write(out) == out.size();
    file.close();
    return ok;
}

// Fills the report only after the three header lines have passed, so it is untouched when the
// answer is false.
bool Catcher::readPendingReport(const QString& path, CatcherReport* report) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // A report is a few kilobytes; anything far larger is not one of ours.
    const QByteArray data = file.read(1 << 20);
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    if (lines.size() < 3 || lines[0] != QLatin1String(kPendingMagic) || !lines[1].startsWith(QLatin1String("time=")) ||
        !lines[2].startsWith(QLatin1String("error=")))
        return false;
    bool ok = false;
    // Skips the five characters of "time="; below, 6 does the same for "error=". A bad number
    // gives an invalid date, but the report is still used.
    const qint64 seconds = lines[1].mid(5).toLongLong(&ok);
    report->dateTime = ok ? QDateTime::fromSecsSinceEpoch(seconds) : QDateTime();
    report->error = catcherUnescapeLine(lines[2].mid(6));
    // The file ends in a line break, so split leaves an empty last entry, which is removed.
    QStringList stack = lines.mid(3);
    while (!stack.isEmpty() && stack.last().isEmpty()) stack.removeLast();
    report->stackTrace = stack.join(QLatin1Char('\n'));
    // Read now, not from the file: these describe the run that reads the report, which after an
    // update can differ from the one that crashed.
    report->deviceParameters = deviceParameters();
    report->applicationParameters = applicationParameters();
    return true;
}

bool Catcher::sendPendingReport() {
    const QString path = catcherState().pendingPath;
    if (path.isEmpty() || !QFile::exists(path)) return false;
    CatcherReport report;
    // Read, then removed, then handed over. If handling the report ended the program, a file still
    // in place would do so again at every start.
    const bool read = readPendingReport(path, &report);
    // Sent once: a report that cannot be read is not tried again either.
    QFile::remove(path);
    if (!read) {
        logger::loge(QStringLiteral("Crash catcher: the report of the previous run could not be read"));
        return false;
    }
    ReportHandler* handler = catcherState().handler.get();
    if (!handler) return false;
    auto running = handler->handle(std::move(report));
    Q_UNUSED(running);
    // Tells that the handler was started, not that the report has arrived.
    return true;
}
