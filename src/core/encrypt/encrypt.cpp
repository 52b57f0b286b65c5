/*
 * Encrypts text under a key kept in a file of this installation, and decrypts it together with two
 * older forms. New values are AES-256-GCM, written as "v3:" and the base64 of nonce, ciphertext
 * and tag, and authenticated together with the name they are stored under. A "v2:" value is read
 * the same way but without a name, while legacyDecrypt reads bare base64 in AES-256-CTR with a
 * separate key and IV. The installation key is made by an encryption that finds none, never by a
 * decryption, and is cached with its path. OpenSSL is loaded at run time through LibCrypto::get();
 * without it the ciphers fail and the callers get nullopt.
 */
#include "core/encrypt/encrypt.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/encrypt/libcrypto.h"
#include "utils/app_paths.h"
#include "utils/clock.h"
#include "utils/logger.h"

namespace {

// Settings of the earlier form, for Encrypt::legacyDecrypt only. They are
// the defaults of Encrypt::setLegacyCipher.
const char* const kLegacyKeyBase64 = "3rWH3f5LS9CwPq7DXk0jWDbPphkxrJqQpyMlrAldScg=";
const char* const kLegacyIvBase64 = "1cdczq2FKVvhMM/+XEzEnw==";

const char* const kKeyFileName = "zelto_prefs.key";
// Sizes in bytes. AES-256 takes a key of 32, and a sealed value carries a nonce of 12 in front and
// a tag of 16 behind.
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
// The AES block, which is also the length of the IV in CTR mode.
constexpr int kBlockSize = 16;

// A cipher context of the loaded library; none when the library is missing.
struct CtxFree {
    // Null only beside a null context, and for that unique_ptr does not call the deleter.
    const LibCrypto* crypto;
    void operator()(EVP_CIPHER_CTX* ctx) const { crypto->EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

CipherCtx newCipherCtx(const LibCrypto* crypto) {
    return crypto ? CipherCtx(crypto->EVP_CIPHER_CTX_new(), CtxFree{crypto}) : CipherCtx(nullptr, CtxFree{nullptr});
}

// Goes through data(), which gives a shared QByteArray its own copy first, so writing here never
// changes another holder's bytes.
auto* bytes(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }
auto* bytes(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

// Refuses the whole text at a bad character, where Qt's default would skip it and decode the rest.
// Empty text decodes to an empty array, which the callers catch by its size.
std::optional<QByteArray> strictBase64(const QString& text) {
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

// Keeps the base64 text beside the decoded bytes, so that legacyCipher() gives back exactly what
// was set.
struct LegacyState {
    QByteArray key;
    QByteArray iv;
    Encrypt::LegacyCipher text;
};

// Bad base64 becomes an empty array, so one check of the sizes later covers both unreadable and
// wrongly sized settings.
LegacyState decodeLegacy(const Encrypt::LegacyCipher& cipher) {
    LegacyState s;
    s.key = strictBase64(cipher.keyBase64).value_or(QByteArray());
    s.iv = strictBase64(cipher.ivBase64).value_or(QByteArray());
    s.text = cipher;
    return s;
}

// Starts from the defaults; setLegacyCipher and resetForTests replace it as a whole.
LegacyState& legacy() {
    static LegacyState s = decodeLegacy(Encrypt::defaultLegacyCipher());
    return s;
}

// The installation key, cached with the file it was read from.
struct KeyCache {
    // The cached key counts only for this path. When keyFilePath() gives another one, the key is
    // read again.
    QString path;
    QByteArray key;
};

KeyCache& keyCache() {
    static KeyCache cache;
    return cache;
}

// Reads the key file, one byte beyond a key at most, so that a longer file
// shows as damaged.
std::optional<QByteArray> readKeyFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the encryption key %1 cannot be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // A file of 32 bytes gives 32 and one of 5000 gives 33, so shorter and longer files both fail
    // the caller's size check.
    return file.read(kKeySize + 1);
}

// Puts a new key in place without ever replacing one: the key is written to
// a temporary file of its own, then linked to the key's name, which fails
// when another process got there first. Gives the key in place afterwards
// (ours, or the one that won).
std::optional<QByteArray> createKeyFile(const QString& path, const QByteArray& key, QString* error) {
#ifdef Q_OS_UNIX
    // The temporary file lies in the key's own folder, because a hard link cannot cross file
    // systems. mkstemp replaces the X's in place with an unused name.
    QByteArray temp = QFile::encodeName(path) + ".new-XXXXXX";
    const int fd = ::mkstemp(temp.data());  // owner-only
    if (fd < 0) {
        *error = QStringLiteral("the encryption key %1 cannot be written").arg(path);
        return std::nullopt;
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    bool written = true;
    // write may take only part of the bytes or be interrupted by a signal, so the loop goes on
    // from `done` until the key is whole.
    for (qsizetype done = 0; written && done < key.size();) {
        const ssize_t n = ::write(fd, key.constData() + done, std::size_t(key.size() - done));
        if (n > 0) done += n;
        else if (n < 0 && errno == EINTR) continue;
        else written = false;
    }
    // The bytes must reach the disk before the key's name exists, or a crash could leave an
    // incomplete key under that name.
    written = written && ::fsync(fd) == 0;
    ::close(fd);
    // link fails on a name that is taken, where rename would replace the file and with it the key
    // other values were made with.
    const int linked = written ? ::link(temp.constData(), QFile::encodeName(path).constData()) : -1;
    // Kept at once, since the unlink below may change errno.
    const int linkError = errno;
    ::unlink(temp.constData());
    // The file now has the key's name; the unlink took away only the temporary one.
    if (linked == 0) return key;
    // `written` is tested first because without a link attempt linkError is left over from some
    // earlier call. Only EEXIST means that a key is already there.
    if (!written || linkError != EEXIST) {
        *error = QStringLiteral("the encryption key %1 cannot be written").arg(path);
        return std::nullopt;
    }
    // Another process made the key meanwhile: use that one.
    logger::logd(QStringLiteral("The encryption key was made by another process; using it"));
    // The size is not checked here; installationKey does that for either key.
    return readKeyFile(path, error);
#else
    QFile file(path);
    // NewOnly makes the open fail on an existing file, which does here what link does above.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (file.exists()) return readKeyFile(path, error);
        *error = QStringLiteral("the encryption key %1 cannot be written").arg(path);
        return std::nullopt;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A key written only in part is removed, so that a later call does not find a damaged file.
    if (file.write(key) != key.size() || !file.flush()) {
        file.close();
        file.remove();
        *error = QStringLiteral("the encryption key %1 cannot be written").arg(path);
        return std::nullopt;
    }
    return key;
#endif
}

// The key of this installation; made when `create` and there is none yet.
std::optional<QByteArray> installationKey(bool create, QString* error) {
    const QString path = Encrypt::keyFilePath();
    KeyCache& cache = keyCache();
    // Once read, the key comes from memory, even if the file has changed or gone since.
    if (cache.path == path && cache.key.size() == kKeySize) return cache.key;

    if (QFile::exists(path)) {
        const auto key = readKeyFile(path, error);
        if (!key) return std::nullopt;
        if (key->size() == kKeySize) {
            cache = {path, *key};
            return key;
        }
        // Keep the damaged key for inspection; values made with it cannot be
        // read any more either way.
        const QString aside = QStringLiteral("%1.damaged-%2").arg(path).arg(zelto::clock::nowMs());
        // The damaged file has to leave this name, or createKeyFile would find it taken and hand
        // the damaged key back. This happens on a decryption too, which then goes on to report
        // that there is no key.
        if (!QFile::rename(path, aside)) {
            *error = QStringLiteral("the encryption key %1 is damaged and cannot be moved aside").arg(path);
            return std::nullopt;
        }
        logger::loge(QStringLiteral("The encryption key %1 is damaged; kept it as %2").arg(path, aside));
    }
    // A new key could not open a value sealed earlier, so decrypting does not make one.
    if (!create) {
        *error = QStringLiteral("there is no encryption key (%1)").arg(path);
        return std::nullopt;
    }
    QByteArray fresh(kKeySize, '\0');
    zelto::random::fillSecure(fresh.data(), fresh.size());
    // The result may be another process's key instead of `fresh`, so only the result is cached and
    // used.
    const auto key = createKeyFile(path, fresh, error);
    if (!key) return std::nullopt;
    // A key written here has 32 bytes; only one read from another process's file can fail this.
    if (key->size() != kKeySize) {
        *error = QStringLiteral("the encryption key %1 made by another process is damaged").arg(path);
        return std::nullopt;
    }
    cache = {path, *key};
    return key;
}

// Values with this prefix are only read; aesEncrypt writes the current one.
const char* const kUnboundPrefix = "v2:";

// What a value is bound to: its form's prefix and, in the current form, the
// name it is stored under.
QByteArray sealedBoundData(const QString& boundTo) { return Encrypt::currentPrefix().toLatin1() + boundTo.toUtf8(); }
// The prefix alone, as this form knows no name. Because the prefix is authenticated, a stored
// value whose "v2:" is changed to "v3:" no longer decrypts.
QByteArray sealedUnboundData() { return QByteArray(kUnboundPrefix); }

// Fills one buffer with nonce, ciphertext and tag. GCM does not lengthen the text, so 5 bytes
// become 12 + 5 + 16 = 33.
std::optional<QByteArray> gcmEncrypt(const QByteArray& key, const QByteArray& plain, const QByteArray& extra) {
    // OpenSSL takes lengths as int. With this limit even the whole result fits one, and the cast
    // of the text's size loses nothing.
    if (plain.size() > INT_MAX - kNonceSize - kTagSize) return std::nullopt;
    QByteArray out(kNonceSize + plain.size() + kTagSize, '\0');
    unsigned char* nonce = bytes(out);
    // Each value gets a new random nonce, because GCM must not see the same one twice under one
    // key.
    zelto::random::fillSecure(nonce, kNonceSize);

    const LibCrypto* c = LibCrypto::get();
    CipherCtx ctx = newCipherCtx(c);
    int len = 0;
    // The order matters: the cipher, then the nonce length, then key and nonce, which is read by
    // that length. The bound data follows with a null output, which marks it as authenticated
    // only, and has to come before the text.
    if (!ctx || c->EVP_EncryptInit_ex(ctx.get(), c->EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        c->EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        c->EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), nonce) != 1 ||
        c->EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(extra), static_cast<int>(extra.size())) != 1 ||
        c->EVP_EncryptUpdate(ctx.get(), nonce + kNonceSize, &len, bytes(plain), static_cast<int>(plain.size())) != 1)
        return std::nullopt;
    int tail = 0;
    // The tag can be asked for only after the final step, which adds no bytes of its own in GCM.
    if (c->EVP_EncryptFinal_ex(ctx.get(), nonce + kNonceSize + len, &tail) != 1 ||
        c->EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, nonce + kNonceSize + plain.size()) != 1)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> gcmDecrypt(const QByteArray& key, const QByteArray& sealed, const QByteArray& extra) {
    // An empty text still has its nonce and tag, so 28 bytes is the least. This also keeps `size`
    // below from going negative.
    if (sealed.size() < kNonceSize + kTagSize) return std::nullopt;
    const auto* nonce = bytes(sealed);
    const int size = static_cast<int>(sealed.size()) - kNonceSize - kTagSize;
    // A copy, because the control call that sets the tag takes a pointer to non-const data.
    QByteArray tag = sealed.right(kTagSize);
    QByteArray out(size, '\0');

    const LibCrypto* c = LibCrypto::get();
    CipherCtx ctx = newCipherCtx(c);
    int len = 0;
    int tail = 0;
    // Only the final step compares the tag. Until it succeeds `out` holds unverified bytes, and on
    // failure none of them are returned.
    if (!ctx || c->EVP_DecryptInit_ex(ctx.get(), c->EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        c->EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        c->EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), nonce) != 1 ||
        c->EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(extra), static_cast<int>(extra.size())) != 1 ||
        c->EVP_DecryptUpdate(ctx.get(), bytes(out), &len, nonce + kNonceSize, size) != 1 ||
        c->EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, bytes(tag)) != 1 ||
        c->EVP_DecryptFinal_ex(ctx.get(), bytes(out) + len, &tail) != 1)
        return std::nullopt;
    return out;
}

// The caller has to check the sizes first: OpenSSL reads 32 bytes of key and 16 of IV from bare
// pointers. CTR carries no tag, so a wrong key gives other bytes and not an error, and
// legacyDecrypt goes by the padding instead.
std::optional<QByteArray> ctrDecrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& cipher) {
    QByteArray out(cipher.size(), '\0');
    const LibCrypto* c = LibCrypto::get();
    CipherCtx ctx = newCipherCtx(c);
    int len = 0;
    int tail = 0;
    if (!ctx || c->EVP_DecryptInit_ex(ctx.get(), c->EVP_aes_256_ctr(), nullptr, bytes(key), bytes(iv)) != 1 ||
        c->EVP_DecryptUpdate(ctx.get(), bytes(out), &len, bytes(cipher), static_cast<int>(cipher.size())) != 1 ||
        c->EVP_DecryptFinal_ex(ctx.get(), bytes(out) + len, &tail) != 1)
        return std::nullopt;
    return out;
}

// The reason goes either to the caller or to the log, never to both, so a caller that passes
// `error` has to report it.
std::optional<QString> fail(QString* error, const QString& reason) {
    if (error) *error = reason;
    else logger::loge(QStringLiteral("Encrypted text cannot be read: %1").arg(reason));
    return std::nullopt;
}

}  // namespace

// The prefix is part of the authenticated data too, so changing it would leave the values already
// written unreadable.
QString Encrypt::currentPrefix() { return QStringLiteral("v3:"); }

// Base64 has no colon, so a value of the earlier form cannot be taken for one with a prefix.
bool Encrypt::isCurrentForm(const QString& text) { return text.startsWith(currentPrefix()); }

bool Encrypt::isUnboundForm(const QString& text) { return text.startsWith(QLatin1String(kUnboundPrefix)); }

// aesDecrypt needs the same boundTo, so a value moved to another name has to be encrypted again.
// On failure the reason goes to the log only.
std::optional<QString> Encrypt::aesEncrypt(const QString& text, const QString& boundTo) {
    QString error;
    const auto key = installationKey(true, &error);
    if (!key) {
        logger::loge(QStringLiteral("Text cannot be encrypted: %1").arg(error));
        return std::nullopt;
    }
    const auto sealed = gcmEncrypt(*key, text.toUtf8(), sealedBoundData(boundTo));
    if (!sealed) {
        logger::loge(QStringLiteral("Text cannot be encrypted: the cipher failed"));
        return std::nullopt;
    }
    return currentPrefix() + QString::fromLatin1(sealed->toBase64());
}

// The form of the text is checked before the key is fetched, so a malformed value never touches
// the key file. boundTo is used for the current form only.
std::optional<QString> Encrypt::aesDecrypt(const QString& text, const QString& boundTo, QString* error) {
    const bool bound = isCurrentForm(text);
    if (!bound && !isUnboundForm(text)) return fail(error, QStringLiteral("not a value this program encrypts"));
    const qsizetype prefixSize = bound ? currentPrefix().size() : qsizetype(std::strlen(kUnboundPrefix));
    const auto sealed = strictBase64(text.mid(prefixSize));
    if (!sealed) return fail(error, QStringLiteral("not base64"));
    // gcmDecrypt has the same limit; testing it here gives a cut-off value a reason of its own.
    if (sealed->size() < kNonceSize + kTagSize) return fail(error, QStringLiteral("too short"));
    QString keyError;
    const auto key = installationKey(false, &keyError);
    if (!key) return fail(error, keyError);
    const auto plain = gcmDecrypt(*key, *sealed, bound ? sealedBoundData(boundTo) : sealedUnboundData());
    // A failed tag check does not tell these cases apart, so the message names them together. A
    // missing OpenSSL library ends here as well.
    if (!plain) return fail(error, QStringLiteral("it was altered, belongs to another name or was made with another key"));
    return QString::fromUtf8(*plain);
}

std::optional<QString> Encrypt::legacyDecrypt(const QString& text, QString* error) {
    const LegacyState& old = legacy();
    if (old.key.size() != kKeySize || old.iv.size() != kBlockSize)
        return fail(error, QStringLiteral("the key and IV of the earlier form are not configured"));
    const auto cipher = strictBase64(text);
    if (!cipher) return fail(error, QStringLiteral("not base64"));
    // The padding fills the text up to whole 16-byte blocks. Refusing an empty value also keeps
    // back() below from reading an empty array.
    if (cipher->isEmpty() || cipher->size() % kBlockSize != 0)
        return fail(error, QStringLiteral("not a whole number of blocks"));
    auto plain = ctrDecrypt(old.key, old.iv, *cipher);
    if (!plain) return fail(error, QStringLiteral("the cipher failed"));
    const int pad = static_cast<unsigned char>(plain->back());
    // The last byte tells how many padding bytes there are, and each of them holds that number.
    // Sixteen bytes ending in 3, 3, 3 are 13 bytes of text; a last byte of 0 or above 16 is
    // refused.
    bool padded = pad >= 1 && pad <= kBlockSize;
    for (int i = 1; padded && i <= pad; ++i) padded = static_cast<unsigned char>(plain->at(plain->size() - i)) == pad;
    if (!padded) return fail(error, QStringLiteral("bad padding"));
    plain->chop(pad);
    return QString::fromUtf8(*plain);
}

// Gives the configured IV in base64; no new one is made.
QString Encrypt::_generateIV() { return legacy().text.ivBase64; }

Encrypt::LegacyCipher Encrypt::defaultLegacyCipher() {
    return {QString::fromLatin1(kLegacyKeyBase64), QString::fromLatin1(kLegacyIvBase64)};
}

Encrypt::LegacyCipher Encrypt::legacyCipher() { return legacy().text; }

bool Encrypt::setLegacyCipher(const LegacyCipher& cipher) {
    // Decoded aside first, so that a refused setting leaves the one in use untouched.
    LegacyState next = decodeLegacy(cipher);
    if (next.key.size() != kKeySize || next.iv.size() != kBlockSize) {
        logger::loge(QStringLiteral("The key and IV of the earlier encrypted form must be base64 of 32 and 16 bytes"));
        return false;
    }
    legacy() = std::move(next);
    return true;
}

QString Encrypt::keyFilePath() { return AppPaths::appDataFile(QString::fromLatin1(kKeyFileName)); }

// Clears only what is held in memory. The key file stays, and the next call reads it again.
void Encrypt::resetForTests() {
    keyCache() = KeyCache();
    legacy() = decodeLegacy(defaultLegacyCipher());
}

namespace {

// OpenSSL 3 keeps this name for every 3.x release (the build asks for 3).
const char* const kLibCryptoName = "libcrypto.so.3";

// The cast takes its type from the field it fills, so each field gets a pointer of its declared
// type.
template <typename F>
bool resolveLibCryptoFunction(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    if (!function) logger::loge(QStringLiteral("libcrypto has no ") + QString::fromLatin1(name));
    return function != nullptr;
}

std::optional<LibCrypto> loadLibCrypto() {
    // Never unloaded: OpenSSL keeps its own state for the life of the process.
    void* library = dlopen(kLibCryptoName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        logger::loge(QStringLiteral("libcrypto could not be loaded: ") + QString::fromLocal8Bit(dlerror()));
        return std::nullopt;
    }
    LibCrypto c;
// One word gives both the name dlsym looks up and the field it is stored in, so the two cannot
// drift apart.
#define ZELTO_RESOLVE(name) resolveLibCryptoFunction(library, #name, c.name)
    // The chain stops at the first function that is missing, so the log names just that one.
    const bool complete = ZELTO_RESOLVE(EVP_CIPHER_CTX_new) && ZELTO_RESOLVE(EVP_CIPHER_CTX_free) &&
                          ZELTO_RESOLVE(EVP_CIPHER_CTX_ctrl) && ZELTO_RESOLVE(EVP_EncryptInit_ex) &&
                          ZELTO_RESOLVE(EVP_EncryptUpdate) && ZELTO_RESOLVE(EVP_EncryptFinal_ex) &&
                          ZELTO_RESOLVE(EVP_DecryptInit_ex) && ZELTO_RESOLVE(EVP_DecryptUpdate) &&
                          ZELTO_RESOLVE(EVP_DecryptFinal_ex) && ZELTO_RESOLVE(EVP_aes_256_gcm) &&
                          ZELTO_RESOLVE(EVP_aes_256_ctr) && ZELTO_RESOLVE(EVP_sha256) &&
                          ZELTO_RESOLVE(PKCS5_PBKDF2_HMAC) && ZELTO_RESOLVE(CRYPTO_memcmp);
#undef ZELTO_RESOLVE
    // A library that lacks one of these counts as not loaded, so callers test a single pointer and
    // not each function.
    if (!complete) return std::nullopt;
    return c;
}

}  // namespace

const LibCrypto* LibCrypto::get() {
    // Loaded once, thread-safe (the image worker may decrypt too).
    static const std::optional<LibCrypto> loaded = loadLibCrypto();
    // After a failed load this stays null for the rest of the run, as loading is not tried again.
    return loaded ? &*loaded : nullptr;
}
