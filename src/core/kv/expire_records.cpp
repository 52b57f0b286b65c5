#include "core/kv/expire_records.h"

#include "core/kv/kv.h"
#include "utils/clock.h"
#include "utils/device_utils.h"
#include "utils/logger.h"

namespace functions {

bool isExpired(const QString& key, qint64 lifetimeMs, bool userKV) {
    const qint64 now = zelto::clock::nowMs();
    std::optional<qint64> stored;
    try {
        stored = userKV ? KV::getUserInt(key) : KV::getSysInt(key);
    } catch (const KVTypeError& e) {
        // Not a time: as good as no record; the next recordExpire replaces it.
        logger::loge(QStringLiteral("Expiry record: %1").arg(QString::fromStdString(e.what())));
        return true;
    }
    if (!stored) return true;
    qint64 elapsed = 0;
    // A difference beyond 64 bits: far in the past is expired, far in the
    // future is not.
    if (__builtin_sub_overflow(now, *stored, &elapsed)) return *stored < now;
    return elapsed > lifetimeMs;
}

void recordExpire(const QString& key, bool userKV) {
    const qint64 now = zelto::clock::nowMs();
    if (userKV) KV::saveUserInt(key, now);
    else KV::_setInt(key, now);
}

namespace {

QString languageRecordKey(const QString& key) { return key + QStringLiteral("_language"); }

// The language the server answers in: the one the requests name.
QString requestLanguage() {
    const AppLocale locale = DeviceUtils::currentAppLocale();
    return locale.countryCode.isEmpty() ? locale.languageCode : locale.languageCode + QLatin1Char('_') + locale.countryCode;
}

}  // namespace

std::optional<QString> recordedLanguage(const QString& key) { return KV::getSysString(languageRecordKey(key)); }

bool isExpiredInLanguage(const QString& key, qint64 lifetimeMs, bool userKV) {
    if (recordedLanguage(key) != requestLanguage()) return true;
    return isExpired(key, lifetimeMs, userKV);
}

void recordLanguage(const QString& key) { KV::saveSysString(languageRecordKey(key), requestLanguage()); }

void recordExpireInLanguage(const QString& key, bool userKV) {
    recordExpire(key, userKV);
    recordLanguage(key);
}

}  // namespace functions
