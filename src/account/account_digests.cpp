/*
 * Turns account texts into MD5 hex digests through one shared helper. The code digest looks up its
 * middle text on each call: first the test value, then the environment, then the default.
 */
#include "account/account_digests.h"

#include <QCryptographicHash>

namespace {

std::optional<QString>& accountDigestsTestText() {
    static std::optional<QString> text;
    return text;
}

QString accountDigestsMd5(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

}  // namespace

namespace account_digests {

QString passwordDigest(const QString& password) { return accountDigestsMd5(password.trimmed()); }

QString codeDigest(const QString& account, const QString& code) {
    return accountDigestsMd5(account.trimmed() + codeDigestText() + code.trimmed());
}

QString codeDigestText() {
    // A test value is used as it stands, whatever its length.
    if (accountDigestsTestText()) return *accountDigestsTestText();
    const QString fromEnvironment = qEnvironmentVariable("ZELTO_CODE_DIGEST_TEXT");
    // An unset variable reads as empty text and so falls through to the default.
    if (fromEnvironment.size() == 3) return fromEnvironment;
    return QString::fromLatin1(kDefaultCodeDigestText);
}

void setCodeDigestTextForTests(const std::optional<QString>& text) { accountDigestsTestText() = text; }

}  // namespace account_digests
