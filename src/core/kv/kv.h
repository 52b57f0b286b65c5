#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "core/kv/kv_store.h"

// The application's preference store: the one way every feature reads and
// writes its preferences.
//
// Two scopes: the system scope uses a key unchanged; the user scope puts the
// logged-in user's id and "_" before the key (the key unchanged while nobody
// is logged in). Stored kinds are text, 64-bit integer and double; booleans
// are stored as the integers 1 and 0. Texts can be stored encrypted
// (Encrypt); the reader asks for decryption of exactly the keys written
// encrypted.
//
// Reads answer from memory. Writes change the memory copy at once and save
// it; they return whether the change reached the disk. Reading a value as a
// kind other than the stored one throws KVTypeError. Using the store before
// init() throws std::logic_error. UI thread only.
class KV {
public:
    // Opens the store file in the application-data folder; later calls do
    // nothing.
    static void init();
    static bool isOpen();
    // The file the store is kept in.
    static QString storePath();

    // Where the user scope gets the logged-in user's id: the id while a user
    // and a login token are both held, else the empty text. Without a source
    // nobody counts as logged in.
    static void setLoginUserIdSource(std::function<QString()> source);

    // Closes the store (the next init() reads the file again) and forgets the
    // login source and the cached encryption key.
    static void resetForTests();

    // System scope.
    static std::optional<QString> getSysString(const QString& key, bool decrypt = false,
                                               const std::optional<QString>& def = std::nullopt);
    // A null text removes the key.
    static bool saveSysString(const QString& key, const std::optional<QString>& text, bool encrypt = false);
    static std::optional<qint64> getSysInt(const QString& key, std::optional<qint64> def = std::nullopt);
    static bool saveSysInt(const QString& key, qint64 value);
    static bool getSysBool(const QString& key, std::optional<bool> defV = std::nullopt);
    static bool saveSysBool(const QString& key, bool value);
    static std::optional<double> getSysDouble(const QString& key);
    static bool saveSysDouble(const QString& key, double value);
    static bool removeSys(const QString& key);
    // Whether anything is stored under exactly this key.
    static bool containsKey(const QString& key);

    // User scope. Texts here are never encrypted.
    static std::optional<QString> getUserString(const QString& key, const std::optional<QString>& def = std::nullopt);
    static bool saveUserString(const QString& key, const std::optional<QString>& text);
    static std::optional<qint64> getUserInt(const QString& key, std::optional<qint64> def = std::nullopt);
    static bool saveUserInt(const QString& key, qint64 value);
    static bool getUserBool(const QString& key, bool def = false);
    static bool saveUserBool(const QString& key, bool value);
    static bool removeUser(const QString& key);

    // Operations on a ready-made key (a user-scope key included).
    static QString _getUserKey(const QString& key);
    // With `decrypt`, a value that cannot be decrypted (altered, not
    // encrypted, of the earlier cipher form, or encrypted for another key) is
    // logged and reads as absent and stays stored; a value of the unbound
    // encrypted form is rewritten bound to its key. Encrypted values are
    // bound to the key they are stored under.
    static std::optional<QString> _getString(const QString& key, bool decrypt = false);
    static bool _setString(const QString& key, const std::optional<QString>& text, bool encrypt = false);
    static std::optional<qint64> _getInt(const QString& key);
    static bool _setInt(const QString& key, qint64 value);
    // True for a stored 1. With a true default, an absent key reads as true;
    // any other stored integer reads as false whatever the default.
    static bool _getBool(const QString& key, std::optional<bool> def = std::nullopt);
    static bool _setBool(const QString& key, bool value);
    static std::optional<double> _getDouble(const QString& key);
    static bool _setDouble(const QString& key, double value);
    static bool _remove(const QString& key);

    // A text literal would otherwise turn into the `decrypt` flag.
    static std::optional<QString> getSysString(const QString& key, const char* def) = delete;
    static std::optional<QString> _getString(const QString& key, const char* def) = delete;

private:
    static KvStore& store();
};
