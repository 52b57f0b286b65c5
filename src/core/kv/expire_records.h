#pragma once

#include <QString>
#include <optional>

// Expiry records: the time (milliseconds since the epoch) at which a guarded
// refresh from the server last succeeded, kept in the preference store under
// the caller's key, in the user scope unless `userKV` is false.
namespace functions {

// True when no record is stored under the key (or it is not an integer), or
// when more than `lifetimeMs` has passed since it. Exactly the lifetime is not
// expired; a record in the future (clock set back) is not expired.
bool isExpired(const QString& key, qint64 lifetimeMs, bool userKV = true);
// Records now under the key.
void recordExpire(const QString& key, bool userKV = true);

// The same for a server list cached in the interface's language (asset
// types, banks, book types, icons, currency names): besides the time, the
// record keeps the language the list was fetched in, on the device, since
// the cached rows are the device's whatever user is logged in. A list of
// another language, or of none recorded, is expired at once.
bool isExpiredInLanguage(const QString& key, qint64 lifetimeMs, bool userKV = true);
void recordExpireInLanguage(const QString& key, bool userKV = true);
// The language name recorded with the key's list; none before the first.
std::optional<QString> recordedLanguage(const QString& key);
// Records the interface's language alone for the key's list.
void recordLanguage(const QString& key);

}  // namespace functions
