#pragma once

#include <QString>
#include <exception>
#include <memory>

#include <qcoro/qcorotask.h>

#include "utils/crash/catcher_report.h"

// The crash catcher: catches what would end the program unreported and hands
// it, as a CatcherReport, to its one handler.
//
// Caught while the program runs on: an exception that leaves a coroutine
// started through guard(), and what reportException()/reportError() are
// given. Caught as the program ends: an uncaught C++ exception
// (std::terminate), a fatal Qt message and a fatal signal (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT). Those are written to the pending-report file
// (the signal's by an async-signal-safe handler) and handed to the handler
// at the next start, by sendPendingReport().
class Catcher {
public:
    // Installs the handler (owned) and the process-wide hooks; the pending
    // report goes to `pendingPath`. A second call replaces the handler and
    // the path.
    static void install(std::unique_ptr<ReportHandler> handler, const QString& pendingPath);
    // Removes the hooks and the handler.
    static void uninstall();
    static bool isInstalled();
    static ReportHandler* handler();

    // Hands a report of the error to the handler (not awaited).
    static void reportError(const QString& error, const QString& stackTrace = QString());
    static void reportException(std::exception_ptr error);
    // Runs the task to its end; an exception that leaves it is reported.
    static void guard(QCoro::Task<> task);

    // Hands the report a previous run left behind to the handler and removes
    // the file. False when there was none (or it could not be read).
    static bool sendPendingReport();

    // The exception as text: its type and, for a std::exception, what().
    static QString describe(std::exception_ptr error);
    // The stack of the calling thread, a frame per line.
    static QString currentStackTrace();
    // The parameters gathered about the device and the application.
    static CatcherReport::Parameters deviceParameters();
    static CatcherReport::Parameters applicationParameters();

    // Writes a report for the next start (what the ending program does).
    static bool writePendingReport(const QString& error, const QString& stackTrace);
    // Reads a report file; false when it holds none.
    static bool readPendingReport(const QString& path, CatcherReport* report);
    static QString pendingPath();
};
