/*
 * Builds the upload address and the image host from the environment or, failing that, from
 * HostSettings. The variable is read on every call, so nothing is cached here.
 */
#include "core/storage_host_config.h"

#include "core/host_settings.h"
#include "core/network/host_policy.h"

namespace {

// The allowed ZELTO_STORAGE_HOST with a trailing "/", empty when unset or refused.
QString storageHostFromEnvironment() {
    QString value = qEnvironmentVariable("ZELTO_STORAGE_HOST").trimmed();
    if (value.isEmpty()) return QString();
    // The callers append "storage/..." without a leading slash, so the host must end in one before
    // it is checked and returned.
    if (!value.endsWith(QLatin1Char('/'))) value.append(QLatin1Char('/'));
    return HostPolicy::checkServerHost(value, QStringLiteral("ZELTO_STORAGE_HOST")) ? value : QString();
}

}  // namespace

QString StorageHostConfig::uploadUrl() {
    const QString host = storageHostFromEnvironment();
    return host.isEmpty() ? HostSettings::current().storageUploadUrl : host + QStringLiteral("storage/upload");
}

QString StorageHostConfig::imageHost() {
    const QString host = storageHostFromEnvironment();
    return host.isEmpty() ? HostSettings::current().billImageHost : host + QStringLiteral("storage/");
}
