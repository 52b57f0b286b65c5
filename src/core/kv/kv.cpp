/*
 * Puts named, scoped preferences on top of one KvStore that lives in a function-local state
 * together with the login source. Every read and write goes through store(), which needs init() to
 * have run first. System-scope calls pass their key on unchanged, user-scope calls first turn it
 * into a final key with _getUserKey(), and both then meet in the underscore helpers, where
 * encryption and the integer form of booleans are handled.
 */
#include "core/kv/kv.h"

#include <memory>
#include <stdexcept>

#include "core/encrypt/encrypt.h"
#include "utils/app_paths.h"
#include "utils/logger.h"

namespace {

const char* const kStoreFileName = "zelto_prefs.json";

// Both members start empty: no store means closed, and no source means nobody is logged in.
struct KvState {
    std::unique_ptr<KvStore> store;
    std::function<QString()> loginUserId;
};

// Built on first use, so other static objects can call KV during start-up whatever the order of
// initialisation.
KvState& kvState() {
    static KvState s;
    return s;
}

}  // namespace

void KV::init() {
    KvState& s = kvState();
    if (s.store) return;
    auto store = std::make_unique<KvStore>(AppPaths::appDataFile(QString::fromLatin1(kStoreFileName)));
    store->load();
    // The store is published only after load() has returned, so isOpen() is not true for a store
    // that has not read its file.
    s.store = std::move(store);
}

bool KV::isOpen() { return kvState().store != nullptr; }

QString KV::storePath() { return AppPaths::appDataFile(QString::fromLatin1(kStoreFileName)); }

void KV::setLoginUserIdSource(std::function<QString()> source) { kvState().loginUserId = std::move(source); }

void KV::resetForTests() {
    kvState() = KvState();
    Encrypt::resetForTests();
}

KvStore& KV::store() {
    KvState& s = kvState();
    // A missing init() fails loudly here; answering "absent" instead would make callers act on
    // defaults and hide the mistake.
    if (!s.store) throw std::logic_error("the preference store is used before KV::init");
    return *s.store;
}

// --- system scope ---

std::optional<QString> KV::getSysString(const QString& key, bool decrypt, const std::optional<QString>& def) {
    auto value = _getString(key, decrypt);
    // The default stands in for an absent key and, with decryption asked for, also for a value
    // that could not be decrypted.
    return value ? value : def;
}

bool KV::saveSysString(const QString& key, const std::optional<QString>& text, bool encrypt) {
    return _setString(key, text, encrypt);
}

std::optional<qint64> KV::getSysInt(const QString& key, std::optional<qint64> def) {
    auto value = _getInt(key);
    return value ? value : def;
}

bool KV::saveSysInt(const QString& key, qint64 value) { return _setInt(key, value); }

bool KV::getSysBool(const QString& key, std::optional<bool> defV) { return _getBool(key, defV); }

bool KV::saveSysBool(const QString& key, bool value) { return _setBool(key, value); }

std::optional<double> KV::getSysDouble(const QString& key) { return _getDouble(key); }

bool KV::saveSysDouble(const QString& key, double value) { return _setDouble(key, value); }

bool KV::removeSys(const QString& key) { return _remove(key); }

bool KV::containsKey(const QString& key) { return store().contains(key); }

// --- user scope ---

std::optional<QString> KV::getUserString(const QString& key, const std::optional<QString>& def) {
    auto value = _getString(_getUserKey(key));
    return value ? value : def;
}

bool KV::saveUserString(const QString& key, const std::optional<QString>& text) {
    return _setString(_getUserKey(key), text);
}

std::optional<qint64> KV::getUserInt(const QString& key, std::optional<qint64> def) {
    auto value = _getInt(_getUserKey(key));
    return value ? value : def;
}

bool KV::saveUserInt(const QString& key, qint64 value) { return _setInt(_getUserKey(key), value); }

bool KV::getUserBool(const QString& key, bool def) { return _getBool(_getUserKey(key), def); }

bool KV::saveUserBool(const QString& key, bool value) { return _setBool(_getUserKey(key), value); }

bool KV::removeUser(const QString& key) { return _remove(_getUserKey(key)); }

// --- final keys ---

QString KV::_getUserKey(const QString& key) {
    // The source is asked on each call, so a change of user takes effect with the next access.
    // With id "42" the key "theme" becomes "42_theme"; with an empty id it stays "theme" and so
    // shares its entry with the system scope.
    const auto& source = kvState().loginUserId;
    const QString userId = source ? source() : QString();
    if (userId.isEmpty()) return key;
    return userId + QLatin1Char('_') + key;
}

std::optional<QString> KV::_getString(const QString& key, bool decrypt) {
    auto stored = store().getString(key);
    if (!stored || !decrypt) return stored;
    // Only the forms this program writes: a value of the earlier cipher form
    // (fixed key, no integrity) or in clear is refused, so nobody who can
    // write the file can plant a value under an encrypted key.
    QString error;
    // The key is passed in as well because the ciphertext is tied to it: an encrypted value copied
    // or renamed to another key no longer decrypts.
    auto plain = Encrypt::aesDecrypt(*stored, key, &error);
    if (!plain) {
        logger::loge(QStringLiteral("Preference \"%1\" cannot be decrypted (%2); it reads as absent").arg(key, error));
        return std::nullopt;
    }
    if (Encrypt::isUnboundForm(*stored)) {
        // Written before values were bound to their key: store it again,
        // bound to this key.
        if (_setString(key, plain, true)) logger::logd(QStringLiteral("Preference \"%1\" re-encrypted").arg(key));
        else logger::loge(QStringLiteral("Preference \"%1\" could not be re-encrypted").arg(key));
    }
    return plain;
}

bool KV::_setString(const QString& key, const std::optional<QString>& text, bool encrypt) {
    // Null removes the entry, while an empty but non-null text is stored as a value.
    if (!text) return _remove(key);
    if (!encrypt) return store().set(key, *text);
    // Fetched before encrypting, so a call ahead of init() throws before any encryption work is
    // done.
    KvStore& kv = store();
    const auto sealed = Encrypt::aesEncrypt(*text, key);
    if (!sealed) {
        logger::loge(QStringLiteral("Preference \"%1\" is not saved: it cannot be encrypted").arg(key));
        // Nothing is written in clear as a fallback, and a value stored earlier under the key
        // stays as it was.
        return false;
    }
    return kv.set(key, *sealed);
}

std::optional<qint64> KV::_getInt(const QString& key) { return store().getInt(key); }

bool KV::_setInt(const QString& key, qint64 value) { return store().set(key, value); }

bool KV::_getBool(const QString& key, std::optional<bool> def) {
    // A stored value of another kind throws here, before the default is considered.
    const auto stored = _getInt(key);
    if (!stored) return def.value_or(false);
    return *stored == 1;
}

bool KV::_setBool(const QString& key, bool value) { return _setInt(key, value ? 1 : 0); }

std::optional<double> KV::_getDouble(const QString& key) { return store().getDouble(key); }

bool KV::_setDouble(const QString& key, double value) { return store().set(key, value); }

bool KV::_remove(const QString& key) { return store().remove(key); }
