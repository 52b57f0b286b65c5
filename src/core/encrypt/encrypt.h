#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Encryption of stored texts (login token, user record, lock code).
//
// Values are written with AES-256-GCM under a key made once per
// installation and kept in its own owner-only file beside the preference
// store; each value gets a fresh random nonce and carries an authentication
// tag, so an altered value is detected. Each value is bound to the name it
// is stored under (associated data), so a value copied to another name does
// not decrypt. The written form is "v3:" + base64(nonce | ciphertext | tag).
//
// Values of the unbound form "v2:" (same cipher, no name) are still read, so
// the store can rewrite them in the bound form.
//
// The earlier cipher (base64 of AES-256-CTR over PKCS#7-padded text, under
// one configured key and IV, without integrity) is kept as a setting for
// legacyDecrypt(); aesDecrypt() never accepts it, so nobody who can write
// the preference file can plant a value in that form.
class Encrypt {
public:
    // The key and IV of the earlier form, as base64 text (44 and 24 characters).
    struct LegacyCipher {
        QString keyBase64;
        QString ivBase64;
    };

    // The text every value of the current (bound) form begins with.
    static QString currentPrefix();
    static bool isCurrentForm(const QString& text);
    // Whether the text is of the unbound form that is read once more and then
    // rewritten in the current form.
    static bool isUnboundForm(const QString& text);

    // The text in the current form, bound to `boundTo` (the name it is stored
    // under). None when the installation key cannot be made or read, or the
    // cipher fails (logged); nothing is ever returned in clear.
    static std::optional<QString> aesEncrypt(const QString& text, const QString& boundTo);
    // The plain text of a value of the current form bound to `boundTo`, or of
    // the unbound form. None when the text is neither, was altered, belongs
    // to another name, or its key is missing; the reason goes to *error when
    // given, otherwise to the log.
    static std::optional<QString> aesDecrypt(const QString& text, const QString& boundTo, QString* error = nullptr);

    // The plain text of a value of the earlier form, under the configured key
    // and IV; none (with the reason, as above) when it is not such a value.
    // Malformed UTF-8 becomes U+FFFD.
    static std::optional<QString> legacyDecrypt(const QString& text, QString* error = nullptr);

    // The IV of the earlier form, as base64 text.
    static QString _generateIV();

    static LegacyCipher defaultLegacyCipher();
    static LegacyCipher legacyCipher();
    // Configures the key and IV of the earlier form. False (and the setting
    // unchanged) when they are not base64 of 32 and 16 bytes.
    static bool setLegacyCipher(const LegacyCipher& cipher);

    // The installation key's file, in the application-data folder. It is made
    // exclusively: when several processes make it at once, one key wins and
    // every process uses that one.
    static QString keyFilePath();

    // Forgets the cached installation key and restores the default legacy
    // cipher.
    static void resetForTests();
};
