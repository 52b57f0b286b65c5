#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The app lock of the logged-in user: the lock type, the lock code and the
// rule of when the code is asked for again. The lock code is never stored in
// a form it can be read back from: only a salted PBKDF2-HMAC-SHA256 hash is
// kept, and a typed code is checked against it. A code stored by an older
// version (encrypted, or in clear) is accepted once and then rewritten as a
// hash. UI thread only.
class LocalAuthKit {
public:
    // Lock types, as stored under "securityProtect".
    static constexpr int Security_Protect_NONE = -1;
    static constexpr int Security_Protect_BIO = 1;
    static constexpr int Security_Protect_CODE = 2;
    static constexpr int Security_Protect_CODE_AND_BIO = 3;
    // Milliseconds after which the code is due again.
    static constexpr qint64 Security_Auth_Interval = 60000;

    static const QString kSecurityProtectKey;  // "securityProtect"
    static const QString kSecurityPinCodeKey;  // "securityPinCode"
    static const QString kBioAuthOpenKey;      // "isBioAuthOpen"

    // Loads the lock type of the current user. The older biometric switch
    // counts as a lock only where a stored code can open it, since the
    // desktop has no biometrics: then it is the code lock.
    static void init();
    static int securityType() { return _securityType; }
    static bool isNotSet() { return _securityType == Security_Protect_NONE; }
    // Whether more than the interval has passed since `time` (milliseconds
    // since the epoch); always for -1.
    static bool needAuth(qint64 time);

    // Stores a lock type, and for the code types the code (four digits).
    // Refused (false, nothing changes) for an unsupported type, a code that
    // is not four digits, or a code type with no code given nor stored.
    // -1 removes the lock, the code and the older biometric switch.
    static bool saveSecurityType(int type, const std::optional<QString>& code = std::nullopt);

    static bool isSecurityBioSupported() { return false; }
    // Biometrics are not offered on the desktop: toasts so and answers 0
    // (not verified).
    static int showBioAuth();

    // The result of a typed code at the lock.
    enum class CodeCheck { Verified, Wrong, Throttled };
    // Five wrong codes in a row and the lock takes no code for 30 s, twice
    // as long after each further wrong code, up to an hour. The count and
    // the next allowed time are kept per user, so a restart changes
    // nothing; a right code clears them.
    static constexpr int kFreeAttempts = 5;
    static constexpr qint64 kFirstWaitMs = 30000;
    static constexpr qint64 kLongestWaitMs = 3600000;
    static const QString kFailCountKey;    // "securityFailCount"
    static const QString kNextTryKey;      // "securityNextTryMs"
    // Checks a typed code against the stored one, within the attempt limit.
    // The code itself is neither logged nor kept.
    static CodeCheck checkSecurityCode(const QString& code);
    // Milliseconds until the lock takes a code again; 0 when it does now.
    static qint64 codeWaitLeftMs();
    // Wrong codes in a row so far.
    static int failedAttempts();

    // Whether a lock code is stored for the current user.
    static bool hasSecurityCode();
    // Whether the typed code is the stored one.
    static bool verifySecurityCode(const QString& code);

    // A four-digit code.
    static bool isValidCode(const QString& code);
    // The stored form of a code: "pbkdf2-sha256$<rounds>$<salt>$<hash>"
    // (salt and hash in base64).
    static QString hashCode(const QString& code);
    static bool isHashedForm(const QString& stored);

    // Back to -1, as before init().
    static void resetForTests();

private:
    static std::optional<QString> _storedCode();
    static int _securityType;
};
