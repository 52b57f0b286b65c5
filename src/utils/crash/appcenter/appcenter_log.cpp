/*
 * Builds the JSON object for one managed-error log, plain fields first and then the nested device
 * and exception objects through their own toJson. The ordered JSON type keeps the keys in the
 * order of assignment.
 */
#include "utils/crash/appcenter/appcenter_log.h"

#include <nlohmann/json.hpp>

QString AppCenterLog::formatTimestamp(const QDateTime& time) {
    // A time that was never set gives an empty string, which toJson writes as it is.
    if (!time.isValid()) return QString();
    // Times carry milliseconds only, so the microsecond digits are always
    // zero and left out.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('Z');
}

nlohmann::ordered_json AppCenterLog::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["type"] = type.toStdString();
    json["timestamp"] = formatTimestamp(timestamp).toStdString();
    json["appLaunchTimestamp"] = formatTimestamp(appLaunchTimestamp).toStdString();
    json["id"] = id.toStdString();
    json["processId"] = processId.toStdString();
    const QString processName = device.appNamespace && !device.appNamespace->isEmpty() ? *device.appNamespace : processId;
    json["processName"] = processName.toStdString();
    json["userId"] = userId.toStdString();
    json["fatal"] = fatal;
    json["device"] = device.toJson();
    // Without an exception the key is left out, not written as null.
    if (exception) json["exception"] = exception->toJson();
    return json;
}
