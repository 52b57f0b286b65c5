#pragma once

#include <QString>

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

}  // namespace functions
