#pragma once

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

// Puts one local file of the user to the object storage under a new key: an
// upload token for the purpose ("common/uploadtoken" "dt"), then the file in parts
// of 4 MB, at most 5 at a time. Only the key is logged, never the token.
struct TokenFileUpload {
    std::optional<QString> key;  // the stored object's key; none after a failure
    bool tokenRefused = false;   // the server refused the token (it showed why)

    static QCoro::Task<TokenFileUpload> put(QString file, QString userId, int purpose);
};
