#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <qcoro/qcorotask.h>

// One caught crash: when it happened, the error as text, the stack trace (a
// line each, may be empty) and the parameters the catcher gathered about the
// device and the application.
struct CatcherReport {
    using Parameters = QList<QPair<QString, QString>>;

    QDateTime dateTime;
    QString error;
    QString stackTrace;
    Parameters deviceParameters;
    Parameters applicationParameters;
};

// What the crash catcher hands its reports to.
class ReportHandler {
public:
    virtual ~ReportHandler() = default;
    // Handles one report; the answer tells whether it was handled.
    virtual QCoro::Task<bool> handle(CatcherReport report) = 0;
};
