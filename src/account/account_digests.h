#pragma once

#include <QString>
#include <optional>

// The digests the account requests carry. A password leaves the device only
// as the MD5 digest of its trimmed text; a verification code is checked
// against the digest the server sent with it, made with a three-character
// text shared with the server (a setting on both sides, the same default).
namespace account_digests {

// The default shared text of the code digest (the server's default too).
inline constexpr const char* kDefaultCodeDigestText = "vQ7";

// MD5 (32 lower-case hex digits) of the UTF-8 bytes of the trimmed password.
QString passwordDigest(const QString& password);
// MD5 of the trimmed account, the shared text and the trimmed code.
QString codeDigest(const QString& account, const QString& code);
// The shared text: ZELTO_CODE_DIGEST_TEXT when it holds three characters,
// else the default (or the tests' value).
QString codeDigestText();
void setCodeDigestTextForTests(const std::optional<QString>& text);

}  // namespace account_digests
