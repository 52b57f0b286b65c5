/*
 * Keeps a token and its fetch time as two entries that share one suffix, which is what ties them
 * together. Reading looks at the time first and touches the token only while it is young enough.
 * Reading and saving use the location mark configured at that moment, while dropping and scrubbing
 * walk the fixed list of marks.
 */
#include "imageupload/upload_token_store.h"

#include "core/image_host_config.h"
#include "core/kv/kv.h"
#include "utils/clock.h"
#include "utils/logger.h"

namespace {

const char* const kUploadTokenKey = "qiniu_upload_token_";
const char* const kUploadTokenTimeKey = "qiniu_upload_tokentime_";
// Every location mark a token may be cached under.
const char* const kUploadTokenMarks[] = {"", "xp"};

// Turns an exception into an empty result, so callers treat an unreadable token like an absent
// one.
std::optional<QString> readUploadToken(const QString& key) {
    try {
        return KV::getSysString(key, true);
    } catch (const std::exception& error) {
        logger::loge(QStringLiteral("the cached upload token cannot be read: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

}  // namespace

QString UploadTokenStore::suffix() { return QStringLiteral("1") + ImageHostConfig::getLocationConfig(); }

QString UploadTokenStore::tokenKey() { return QString::fromLatin1(kUploadTokenKey) + suffix(); }

QString UploadTokenStore::timeKey() { return QString::fromLatin1(kUploadTokenTimeKey) + suffix(); }

std::optional<QString> UploadTokenStore::cached() {
    qint64 fetched = 0;
    try {
        // A missing or unreadable time becomes 0, which makes the token count as expired.
        fetched = KV::getSysInt(timeKey()).value_or(0);
    } catch (const std::exception&) {
        fetched = 0;
    }
    // A token fetched at second 10000 still passes at 13600 and is expired at 13601.
    if (fetched + kLifetimeSeconds < zelto::clock::nowSeconds()) return std::nullopt;
    std::optional<QString> token = readUploadToken(tokenKey());
    if (token && token->isEmpty()) return std::nullopt;
    return token;
}

void UploadTokenStore::save(const QString& token) {
    KV::saveSysInt(timeKey(), zelto::clock::nowSeconds());
    KV::saveSysString(tokenKey(), token, true);
}

void UploadTokenStore::dropAll() {
    for (const char* mark : kUploadTokenMarks) {
        // The leading "1" must match the one in suffix(), or the entries would not be found.
        const QString tail = QStringLiteral("1") + QString::fromLatin1(mark);
        KV::removeSys(QString::fromLatin1(kUploadTokenKey) + tail);
        KV::removeSys(QString::fromLatin1(kUploadTokenTimeKey) + tail);
    }
}

QString UploadTokenStore::scrub(QString text, const QString& token) {
    // Replacing an empty search text would insert the stars between all characters.
    if (!token.isEmpty()) text.replace(token, QStringLiteral("***"));
    for (const char* mark : kUploadTokenMarks) {
        const std::optional<QString> stored =
            KV::isOpen() ? readUploadToken(QString::fromLatin1(kUploadTokenKey) + QStringLiteral("1") +
                                           QString::fromLatin1(mark))
                         : std::nullopt;
        if (stored && !stored->isEmpty()) text.replace(*stored, QStringLiteral("***"));
    }
    return text;
}
