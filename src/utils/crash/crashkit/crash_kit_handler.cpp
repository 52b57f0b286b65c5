/*
 * Turns a CatcherReport into a plain-text report and uploads it, and passes on failures that other
 * features report. handle checks the switch and the white list, filters the error text, has
 * buildReport join the sections and gives the result to uploadCrash, which starts uploadLog
 * without waiting. The reply to an upload sets the switch that handle reads, so the server can
 * turn later crash reports on or off. uploadCrash and reportManagedError do not read that switch
 * themselves.
 */
#include "utils/crash/crashkit/crash_kit_handler.h"

#include <QRegularExpression>
#include <nlohmann/json.hpp>

#include "core/config/api_configs.h"
#include "core/network/api/client_api.h"
#include "utils/crash/appcenter/app_error_white_list.h"
#include "utils/crash/appcenter/appcenter_error_uploader.h"
#include "utils/crash/catcher.h"
#include "utils/logger.h"
#include "utils/package_utils.h"

namespace {

const QString kCrashKitCrLf = QStringLiteral("\r\n");

QString crashKitParameterLines(const CatcherReport::Parameters& parameters) {
    QString out;
    for (const auto& [name, value] : parameters)
        out += QLatin1Char(' ') + name + QStringLiteral(": ") + value + kCrashKitCrLf;
    return out;
}

}  // namespace

QCoro::Task<bool> CrashKitHandler::handle(CatcherReport report) {
    if (!ApiConfigs::getBool()) co_return true;
    QString text = report.error;
    // Matched against the unfiltered text; filtering comes after.
    if (AppErrorWhiteList::shouldIgnore(text)) {
        logger::logd(QStringLiteral("AppCenterCrashHandler ignore error:") + text);
        co_return true;
    }
    text = AppErrorWhiteList::filterErrorMsg(text);
    const QString reportText = buildReport(report, text);
    logger::logd(reportText);
    uploadCrash(reportText);
    co_return true;
}

// Takes the error text separately, because handle passes the filtered one and report.error still
// holds the original.
QString CrashKitHandler::buildReport(const CatcherReport& report, const QString& errorText) {
    QString out;
    out += QStringLiteral("============================== CATCHER LOG ==============================") + kCrashKitCrLf;
    out += QStringLiteral(" Crash occured on ") + report.dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
           kCrashKitCrLf;
    out += _printDeviceParametersFormatted(report.deviceParameters) + kCrashKitCrLf;
    out += _printApplicationParametersFormatted(getApplicationParameters(report)) + kCrashKitCrLf;
    out += QStringLiteral("---------- ERROR ----------") + kCrashKitCrLf + errorText + kCrashKitCrLf;
    out += _printStackTraceFormatted(report.stackTrace) + kCrashKitCrLf;
    out += QStringLiteral("======================================================================") + kCrashKitCrLf;
    return out;
}

// With the catcher's appName, version and packageName, "version" is overwritten in its place and
// "buildNumber" is appended as the fourth entry.
CatcherReport::Parameters CrashKitHandler::getApplicationParameters(const CatcherReport& report) {
    CatcherReport::Parameters parameters = report.applicationParameters;
    const PackageInfo info = PackageUtils::getPackageInfoCompat();
    // A build number that is not a whole number becomes "0".
    const QList<QPair<QString, QString>> added = {
        {QStringLiteral("version"), info.version},
        {QStringLiteral("buildNumber"), QString::number(info.buildNumber.toInt())},
    };
    for (const auto& [name, value] : added) {
        bool replaced = false;
        for (auto& parameter : parameters) {
            if (parameter.first != name) continue;
            parameter.second = value;
            replaced = true;
        }
        if (!replaced) parameters.append({name, value});
    }
    return parameters;
}

QString CrashKitHandler::_printDeviceParametersFormatted(const CatcherReport::Parameters& parameters) {
    return QStringLiteral("------- DEVICE INFO -------") + kCrashKitCrLf + crashKitParameterLines(parameters);
}

QString CrashKitHandler::_printApplicationParametersFormatted(const CatcherReport::Parameters& parameters) {
    return QStringLiteral("------- APP INFO -------") + kCrashKitCrLf + crashKitParameterLines(parameters);
}

QString CrashKitHandler::_printStackTraceFormatted(const QString& stackTrace) {
    QString out = QStringLiteral("------- STACK TRACE -------") + kCrashKitCrLf;
    // Splitting an empty text would give one empty line, so only the heading is returned.
    if (stackTrace.isEmpty()) return out;
    for (const QString& line : stackTrace.split(QLatin1Char('\n'))) out += line + kCrashKitCrLf;
    return out;
}

QString CrashKitHandler::stripAddressQueries(const QString& text) {
    static const QRegularExpression address(QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.\-]*://[^\s?#]*)[?#][^\s]*)"));
    QString out = text;
    out.replace(address, QStringLiteral("\\1"));
    return out;
}

void CrashKitHandler::uploadCrash(const QString& text) {
    Catcher::guard(uploadLog(QString::fromLatin1(kAppErrorLog), stripAddressQueries(text), nlohmann::ordered_json::object()));
}

void CrashKitHandler::reportManagedError(const QString& type) {
    Catcher::guard(AppCenterErrorUploader::onReport(type));
}

// Parameters are taken by value because callers do not wait: references could dangle after the
// first suspension.
QCoro::Task<> CrashKitHandler::uploadLog(QString type, QString log, nlohmann::ordered_json params) {
    // Failures end here and are only logged. Let out, they would reach Catcher::guard, which would
    // report them and start another upload.
    try {
        const APIResult result = co_await ClientAPI().uploadLog(type, log, params);
        // A failed request leaves the switch as it was.
        if (!result.isSuccess()) co_return;
        // Stays on when the reply has no "enable" or it is null. Only the number 1 or the string
        // "1" keeps it on otherwise; 0, true or "yes" turn it off.
        int enable = 1;
        if (result.json && result.json->is_object()) {
            const auto it = result.json->find("enable");
            if (it != result.json->end() && !it->is_null()) {
                const bool one = (it->is_number() && it->get<double>() == 1.0) || (it->is_string() && *it == "1");
                enable = one ? 1 : 0;
            }
        }
        ApiConfigs::updateCrashKit(enable == 1);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("uploadLog: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        logger::loge(QStringLiteral("uploadLog: unknown error"));
    }
}
