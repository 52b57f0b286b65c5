/*
 * Keeps the app lock of the current user in the key-value store, with the lock type also held in
 * memory. init() loads the type, saveSecurityType() changes it, and checkSecurityCode() is the
 * entry for a typed code: it applies the waiting time, has verifySecurityCode() compare, and keeps
 * the count of failures. verifySecurityCode() itself neither checks nor counts attempts, so a lock
 * screen has to go through checkSecurityCode() for the limit to hold. Codes in older forms are
 * replaced by a hash after a match.
 */
#include "core/auth/local_auth_kit.h"

#include <algorithm>

#include <QByteArray>
#include <QStringList>

#include "core/encrypt/encrypt.h"
#include "core/encrypt/libcrypto.h"
#include "core/functions/functions.h"
#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "utils/clock.h"
#include "utils/logger.h"

namespace {

// isHashedForm() recognises a hash by this name: with another one, hashes already stored would be
// taken for the older forms.
const QLatin1String kLockHashScheme("pbkdf2-sha256");
// Written into each hash, so a new number applies to new hashes while stored ones are still
// checked with their own.
constexpr int kLockHashRounds = 120000;
constexpr int kLockSaltBytes = 16;
// lockCodeMatchesHash() rejects a stored hash of another length, so a change here voids the codes
// already stored.
constexpr int kLockHashBytes = 32;

std::optional<QByteArray> lockCodeDigest(const QString& code, const QByteArray& salt, int rounds) {
    const QByteArray secret = code.toUtf8();
    QByteArray out(kLockHashBytes, Qt::Uninitialized);
    const LibCrypto* c = LibCrypto::get();
    if (!c || c->PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()), rounds,
                          c->EVP_sha256(), kLockHashBytes, reinterpret_cast<unsigned char*>(out.data())) != 1) {
        logger::loge(QStringLiteral("The lock code could not be hashed"));
        return std::nullopt;
    }
    return out;
}

// Compares in a time that does not depend on where the bytes first differ,
// with the library's vetted compare; without the library nothing matches.
bool sameBytesInConstantTime(const char* a, const char* b, qsizetype size) {
    const LibCrypto* c = LibCrypto::get();
    return c && c->CRYPTO_memcmp(a, b, static_cast<size_t>(size)) == 0;
}

bool lockCodeMatchesHash(const QString& code, const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kLockHashScheme) return false;
    bool ok = false;
    const int rounds = parts[1].toInt(&ok);
    // The rounds come from storage: the bounds keep a damaged number from failing the derivation
    // or holding the UI thread for very long.
    if (!ok || rounds < 1 || rounds > 10000000) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || expected.size() != kLockHashBytes) return false;
    const std::optional<QByteArray> digest = lockCodeDigest(code, salt, rounds);
    return digest && sameBytesInConstantTime(digest->constData(), expected.constData(), kLockHashBytes);
}

// For _getString() and _setString(), which are given the finished key; the calls ending in User
// are given the bare name.
QString lockUserKey(const QString& key) { return KV::_getUserKey(key); }

}  // namespace

const QString LocalAuthKit::kSecurityProtectKey = QStringLiteral("securityProtect");
const QString LocalAuthKit::kSecurityPinCodeKey = QStringLiteral("securityPinCode");
const QString LocalAuthKit::kBioAuthOpenKey = QStringLiteral("isBioAuthOpen");

const QString LocalAuthKit::kFailCountKey = QStringLiteral("securityFailCount");
const QString LocalAuthKit::kNextTryKey = QStringLiteral("securityNextTryMs");

int LocalAuthKit::_securityType = LocalAuthKit::Security_Protect_NONE;

// Settles the stored type into one this platform can apply, in memory only; the store is not
// rewritten. With no type stored, the older switch on and a code present, -1 becomes 1 and then 3;
// without the code it ends at -1.
void LocalAuthKit::init() {
    int type = static_cast<int>(KV::getUserInt(kSecurityProtectKey, Security_Protect_NONE).value_or(Security_Protect_NONE));
    if (type == Security_Protect_NONE && KV::getUserBool(kBioAuthOpenKey)) type = Security_Protect_BIO;
    if (type == Security_Protect_BIO) {
        // No biometrics here: the stored code opens the lock, and without one
        // there is no lock, rather than one that nothing opens.
        type = hasSecurityCode() ? Security_Protect_CODE_AND_BIO : Security_Protect_NONE;
        if (type == Security_Protect_NONE) logger::logd(QStringLiteral("LocalAuthKit: biometric lock without a code, not applied"));
    } else if (type != Security_Protect_NONE && type != Security_Protect_CODE && type != Security_Protect_CODE_AND_BIO) {
        logger::loge(QStringLiteral("LocalAuthKit: unknown lock type %1 ignored").arg(type));
        type = Security_Protect_NONE;
    }
    _securityType = type;
}

bool LocalAuthKit::needAuth(qint64 time) {
    if (time == -1) return true;
    // Strictly more: 60000 ms after `time` is still within the interval, 60001 ms is not.
    return zelto::clock::nowMs() - time > Security_Auth_Interval;
}

bool LocalAuthKit::saveSecurityType(int type, const std::optional<QString>& code) {
    switch (type) {
    case Security_Protect_CODE:
    case Security_Protect_CODE_AND_BIO: {
        std::optional<QString> stored;
        if (code) {
            if (!isValidCode(*code)) {
                logger::loge(QStringLiteral("LocalAuthKit: a lock code must be four digits"));
                return false;
            }
            stored = hashCode(*code);
            if (stored->isEmpty()) return false;
        } else if (!hasSecurityCode()) {
            logger::loge(QStringLiteral("LocalAuthKit: a code lock needs a code"));
            return false;
        }
        // All refusals lie above, so a refused call has touched neither the memory nor the store.
        _securityType = type;
        // A new code clears the failure count and the wait; changing between types 2 and 3 without
        // one leaves code, count and wait alone.
        if (stored) {
            KV::_setString(lockUserKey(kSecurityPinCodeKey), stored);
            KV::removeUser(kFailCountKey);
            KV::removeUser(kNextTryKey);
        }
        KV::saveUserInt(kSecurityProtectKey, type);
        return true;
    }
    case Security_Protect_BIO:
        if (!isSecurityBioSupported()) return false;
        _securityType = type;
        KV::saveUserInt(kSecurityProtectKey, type);
        return true;
    case Security_Protect_NONE:
        _securityType = type;
        KV::saveUserInt(kSecurityProtectKey, type);
        KV::removeUser(kSecurityPinCodeKey);
        // Left on, this switch would send the next init() down the biometric path again, as the
        // type is -1.
        KV::removeUser(kBioAuthOpenKey);
        KV::removeUser(kFailCountKey);
        KV::removeUser(kNextTryKey);
        return true;
    default:
        return false;
    }
}

int LocalAuthKit::showBioAuth() {
    functions::toast(S::current().bio_disabled(), 2000, ToastGravity::Top);
    return 0;
}

std::optional<QString> LocalAuthKit::_storedCode() {
    std::optional<QString> raw = KV::_getString(lockUserKey(kSecurityPinCodeKey));
    if (!raw || raw->isEmpty()) return std::nullopt;
    return raw;
}

bool LocalAuthKit::hasSecurityCode() { return _storedCode().has_value(); }

bool LocalAuthKit::verifySecurityCode(const QString& code) {
    const std::optional<QString> stored = _storedCode();
    if (!stored || code.isEmpty()) return false;
    if (isHashedForm(*stored)) return lockCodeMatchesHash(code, *stored);
    // An older version kept the code itself, encrypted or in clear.
    const QString key = lockUserKey(kSecurityPinCodeKey);
    std::optional<QString> decrypted;
    if (Encrypt::isCurrentForm(*stored) || Encrypt::isUnboundForm(*stored)) {
        decrypted = KV::_getString(key, true);
        // Ends here rather than comparing the typed code with the still encrypted text.
        if (!decrypted) return false;
    } else {
        QString ignored;
        decrypted = Encrypt::legacyDecrypt(*stored, &ignored);
    }
    // When legacyDecrypt() gives nothing, the stored text is taken as a code in clear.
    const QString legacy = decrypted.value_or(*stored);
    const QByteArray a = legacy.toUtf8();
    const QByteArray b = code.toUtf8();
    const bool match = a.size() == b.size() && sameBytesInConstantTime(a.constData(), b.constData(), a.size());
    if (match) {
        const QString hashed = hashCode(code);
        // If hashing fails, the old form stays and the match still counts, so the rewrite is tried
        // again at the next right code.
        if (!hashed.isEmpty()) KV::_setString(key, hashed);
    }
    return match;
}

int LocalAuthKit::failedAttempts() {
    return static_cast<int>(std::max<qint64>(0, KV::getUserInt(kFailCountKey, 0).value_or(0)));
}

qint64 LocalAuthKit::codeWaitLeftMs() {
    const qint64 next = KV::getUserInt(kNextTryKey, 0).value_or(0);
    const qint64 left = next - zelto::clock::nowMs();
    // A clock set back never makes the wait longer than the longest one.
    return std::clamp<qint64>(left, 0, kLongestWaitMs);
}

LocalAuthKit::CodeCheck LocalAuthKit::checkSecurityCode(const QString& code) {
    // Comes before the compare: during the wait even the right code is not accepted, and a try
    // neither counts nor lengthens the wait.
    if (codeWaitLeftMs() > 0) return CodeCheck::Throttled;
    if (verifySecurityCode(code)) {
        KV::removeUser(kFailCountKey);
        KV::removeUser(kNextTryKey);
        return CodeCheck::Verified;
    }
    const int failed = failedAttempts() + 1;
    KV::saveUserInt(kFailCountKey, failed);
    if (failed >= kFreeAttempts) {
        // The fifth failure waits 30 s, the sixth 60 s, the eleventh 1920 s; the twelfth would
        // give 3840 s and is capped at 3600 s. The limit of 20 keeps the shift from overflowing
        // however high the count goes.
        const int doublings = std::min(failed - kFreeAttempts, 20);
        const qint64 wait = std::min(kFirstWaitMs << doublings, kLongestWaitMs);
        KV::saveUserInt(kNextTryKey, zelto::clock::nowMs() + wait);
        logger::logd(QStringLiteral("LocalAuthKit: %1 wrong codes, the next try in %2 s").arg(failed).arg(wait / 1000));
    }
    return CodeCheck::Wrong;
}

bool LocalAuthKit::isValidCode(const QString& code) {
    if (code.size() != 4) return false;
    for (const QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

QString LocalAuthKit::hashCode(const QString& code) {
    QByteArray salt(kLockSaltBytes, Qt::Uninitialized);
    // A fresh salt each time gives equal codes different stored texts, so two hashes cannot be
    // compared as strings.
    zelto::random::fillSecure(salt.data(), salt.size());
    const std::optional<QByteArray> digest = lockCodeDigest(code, salt, kLockHashRounds);
    // Empty text means failure; saveSecurityType() and verifySecurityCode() test for it before
    // storing.
    if (!digest) return QString();
    return kLockHashScheme + QLatin1Char('$') + QString::number(kLockHashRounds) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(digest->toBase64());
}

bool LocalAuthKit::isHashedForm(const QString& stored) { return stored.startsWith(kLockHashScheme + QLatin1Char('$')); }

void LocalAuthKit::resetForTests() { _securityType = Security_Protect_NONE; }
