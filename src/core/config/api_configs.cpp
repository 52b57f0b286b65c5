/*
 * Stores app configs from a JSON map in the system part of the key-value store and reads them back
 * with defaults. saveConfigs() passes each entry to save(), which picks the stored type from the
 * JSON type. The getters use the same key prefix and answer their default when the stored type is
 * not the one asked for. ClientSettings supplies the default links and image host.
 */
#include "core/config/api_configs.h"

#include "bean/json_utils.h"
#include "core/kv/kv.h"
#include "utils/client_settings.h"
#include "utils/logger.h"

namespace {

const QString kCrashKit = QStringLiteral("crashkit_enable");

}  // namespace

QString ApiConfigs::_getRealKey(const QString& key) { return QStringLiteral("apiconfa_") + key; }

void ApiConfigs::saveConfigs(const Json& map) {
    // A null map changes nothing, whereas a null value inside a map makes save() remove that one
    // entry.
    if (map.is_null()) return;
    if (!map.is_object()) {
        logger::loge(QStringLiteral("App configs are not stored: not a map"));
        return;
    }
    for (const auto& [key, value] : map.items()) save(QString::fromStdString(key), value);
}

bool ApiConfigs::save(const QString& key, const Json& value) {
    const QString realKey = _getRealKey(key);
    if (value.is_null()) return KV::removeSys(realKey);
    // Kept as JSON text, so getString() returns it for the caller to parse.
    if (value.is_object()) return KV::saveSysString(realKey, QString::fromStdString(value.dump()));
    if (json_utils::isInteger(value)) return KV::saveSysInt(realKey, value.get<qint64>());
    if (value.is_string()) return KV::saveSysString(realKey, QString::fromStdString(value.get<std::string>()));
    if (value.is_boolean()) return KV::saveSysBool(realKey, value.get<bool>());
    logger::loge(QStringLiteral("App config \"%1\" is not stored: values of this kind are not kept").arg(key));
    return false;
}

// Shares its key with a "crashkit_enable" entry given to saveConfigs(), so the later write wins.
void ApiConfigs::updateCrashKit(bool enabled) { save(kCrashKit, Json(enabled)); }

std::optional<QString> ApiConfigs::getString(const QString& key, const std::optional<QString>& def) {
    try {
        return KV::getSysString(_getRealKey(key), false, def);
    } catch (const KVTypeError& e) {
        logger::loge(QString::fromUtf8(e.what()));
        return def;
    }
}

// Answers for the crash kit switch alone; on unless a stored boolean says otherwise.
bool ApiConfigs::getBool() {
    try {
        return KV::getSysBool(_getRealKey(kCrashKit), true);
    } catch (const KVTypeError& e) {
        logger::loge(QString::fromUtf8(e.what()));
        return true;
    }
}

QString ApiConfigs::getShareBookGuideUrl() {
    return getString(QStringLiteral("sharebook_url"), ClientSettings::current().shareBookGuideUrl).value_or(QString());
}

QString ApiConfigs::getRepeatTaskGuideUrl() {
    return getString(QStringLiteral("repeattask_url"), ClientSettings::current().repeatTaskGuideUrl)
        .value_or(QString());
}

QString ApiConfigs::getInstallmentGuideUrl() {
    return getString(QStringLiteral("instalment_url"), ClientSettings::current().installmentGuideUrl)
        .value_or(QString());
}

QString ApiConfigs::getCoverImageHost() {
    return getString(QStringLiteral("pub_image_host"), ClientSettings::current().publicImageHost).value_or(QString());
}

// No default is passed, so none stands for nothing stored or a value of another type.
std::optional<QString> ApiConfigs::getAppBeiAn() { return getString(QStringLiteral("app_beian")); }

QString ApiConfigs::getXHSEntry() {
    return getString(QStringLiteral("xhs_profile"), ClientSettings::current().socialProfileLink).value_or(QString());
}
