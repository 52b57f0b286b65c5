#pragma once

#include <QString>
#include <optional>

// The cached object-storage upload token of bill images, per location
// mark, in the device preferences: the token encrypted under
// "qiniu_upload_token_" + suffix, its fetch time (seconds) under
// "qiniu_upload_tokentime_" + suffix; the suffix is "1" and the mark.
class UploadTokenStore {
public:
    static constexpr qint64 kLifetimeSeconds = 3600;

    static QString suffix();
    static QString tokenKey();
    static QString timeKey();

    // The cached token while it is at most an hour old, else none.
    static std::optional<QString> cached();
    // Stores a fresh token fetched now.
    static void save(const QString& token);
    // Forgets the tokens of every location.
    static void dropAll();

    // The text with the token, and any cached token, replaced by "***".
    static QString scrub(QString text, const QString& token = QString());
};
