#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "utils/crash/appcenter/appcenter_log_device.h"
#include "utils/crash/appcenter/appcenter_log_exception.h"

// One managed-error log for the outside crash-report service.
struct AppCenterLog {
    QString type = QStringLiteral("managedError");
    QDateTime timestamp;
    QDateTime appLaunchTimestamp;
    QString id;
    QString processId;
    QString userId;
    bool fatal = true;
    AppCenterLogDevice device;
    std::optional<AppCenterLogException> exception;

    nlohmann::ordered_json toJson() const;

    // A time in UTC as the service reads it: "2024-03-05 02:15:30.123Z".
    static QString formatTimestamp(const QDateTime& time);
};
