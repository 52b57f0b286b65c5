#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Encryption of stored texts (login token, user record, lock code).
//
// Values are written with AES-256-GCM under a key made once per
// installation and kept in its own owner-only file beside the preference
// store; each value gets a fresh random nonce and carries an authentication
// tag, so an altered value is detected. The written form is
// "v2:" + base64(nonce | ciphertext | tag).
//
// Values written by earlier versions (no prefix: base64 of AES-256-CTR over
// PKCS#7-padded text, under one fixed key and IV) can still be read, with the
// key and IV of legacyCipher(); nothing is written in that form any more.
class Encrypt {
public:
    // The key and IV of the earlier form, as base64 text (44 and 24 characters).
    struct LegacyCipher {
        QString keyBase64;
        QString ivBase64;
    };

    // The text every value of the current form begins with.
    static QString currentPrefix();
    static bool isCurrentForm(const QString& text);

    // The text in the current form. None when the installation key cannot be
    // made or read, or the cipher fails (logged); nothing is ever returned in
    // clear.
    static std::optional<QString> aesEncrypt(const QString& text);
    // The plain text of a value of either form. None when the text is not such
    // a value, was altered, or its key is missing; the reason goes to *error
    // when given, otherwise to the log. Malformed UTF-8 in an old-form value
    // becomes U+FFFD.
    static std::optional<QString> aesDecrypt(const QString& text, QString* error = nullptr);

    // The IV of the earlier form, as base64 text.
    static QString _generateIV();

    static LegacyCipher defaultLegacyCipher();
    static LegacyCipher legacyCipher();
    // Configures the key and IV used to read earlier values. False (and the
    // setting unchanged) when they are not base64 of 32 and 16 bytes.
    static bool setLegacyCipher(const LegacyCipher& cipher);

    // The installation key's file, in the application-data folder.
    static QString keyFilePath();

    // Forgets the cached installation key and restores the default legacy
    // cipher.
    static void resetForTests();
};
