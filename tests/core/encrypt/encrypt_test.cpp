/*
 * Exercises the sealing of secrets, first through Encrypt directly and then through the KV
 * preference store that uses it. Current values start with "v3:" and open under the name they were
 * sealed for. Values starting with "v2:" carry no name, and the store rewrites them as "v3:" when
 * it decrypts them. The oldest form has no prefix and is opened by legacyDecrypt alone. The key
 * sits in a file below the test home and is also held in memory, so tests that switch homes or
 * delete that file call Encrypt::resetForTests before the next cipher call.
 */
#include "core/encrypt/encrypt.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/kv/kv.h"
#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/logger.h"

namespace {

// Passed as the bound name when a test calls the cipher directly. Sealing and opening must use the
// same name, or the open fails for a reason the test did not mean to check.
const QString kEncryptTestKeyName = QStringLiteral("u_actok2_1");

// Returns the permission bits without the file type bits. A failed stat gives 0, which can't equal
// the expected 0600, so a missing key file fails the comparison too.
mode_t keyFileModeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

// Values of the earlier form, made outside this program (OpenSSL's command
// line, AES-256-CTR over PKCS#7-padded UTF-8) with the default key and IV.
struct LegacyFixture {
    const char* plain;
    const char* stored;
};
// The lengths cover the padding edges: the empty text becomes one whole block of padding, 15 bytes
// take a single padding byte, and exactly 16 bytes take a second block of padding, giving 32
// stored bytes.
const LegacyFixture kLegacy[] = {
    {"", "SUSBg6HYzq0ihDmEDQ3oEA=="},
    {"hello token 123", "MTH9/97oqtJZ8Ue0LC/LAQ=="},
    {"0123456789abcdef", "aWWjoIX96IoKrUj2fnmdZpddtxFEoE5bcFIr+a/lz/o="},
    {"张三的令牌", "vOgxdwlBOSe2cJIw+pR0AQ=="},
    {R"({"id":"1234567890123456789","name":"测试用户","email":"a@b.c"})",
     "Inb495Py/IwApx2hKyrAObd8lTJghWh8WHsZxZ2bvoeigexaXOk5byb/skTYQDehSPfzAGZ83nOb60Qzmh//lpKt05yL5kw85x9tttJIctA="},
};

// The home is a member, so it exists before SetUp initialises the store and outlives the reset in
// TearDown.
class EncryptTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV::resetForTests();
        KV::init();
        logger::captureForTests(true);
    }
    void TearDown() override {
        logger::captureForTests(false);
        KV::resetForTests();
    }

    // Replaces one decoded byte of a current-form value.
    static QString flipByte(const QString& sealed, qsizetype index) {
        // The change is made on decoded bytes, so the result is still well-formed base64 and has
        // to be caught by the integrity check. A negative index counts from the end: with 43 raw
        // bytes, -1 becomes 42, the last byte of the tag.
        QByteArray raw = QByteArray::fromBase64(sealed.mid(Encrypt::currentPrefix().size()).toLatin1());
        if (index < 0) index += raw.size();
        raw[index] = static_cast<char>(raw[index] ^ 0x01);
        return Encrypt::currentPrefix() + QString::fromLatin1(raw.toBase64());
    }

    TestHome _home;
};

TEST_F(EncryptTest, RoundTripWithAFreshNoncePerValue) {
    // Covers empty text, plain ASCII, multi-byte and control characters, and a text many cipher
    // blocks long.
    const QString texts[] = {QString(), QStringLiteral("token-abc"), QStringLiteral("张三 😀 \n\t\""),
                             QString(10'000, QLatin1Char('x'))};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(20).toStdString());
        const auto a = Encrypt::aesEncrypt(text, QStringLiteral("k"));
        const auto b = Encrypt::aesEncrypt(text, QStringLiteral("k"));
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(a->startsWith(QStringLiteral("v3:")));
        EXPECT_NE(*a, *b) << "the same text never encrypts the same way twice";
        // Every string contains the empty string, so this check would fail for the empty text
        // without meaning anything.
        if (!text.isEmpty()) {
            EXPECT_FALSE(a->contains(text));
        }
        EXPECT_EQ(Encrypt::aesDecrypt(*a, QStringLiteral("k")), text);
        EXPECT_EQ(Encrypt::aesDecrypt(*b, QStringLiteral("k")), text);
    }
}

TEST_F(EncryptTest, TheInstallationKeyIsMadeOnceInAnOwnerOnlyFile) {
    // The key is made by the first encryption, not by setting up the store.
    EXPECT_FALSE(QFile::exists(Encrypt::keyFilePath()));
    const auto sealed = Encrypt::aesEncrypt(QStringLiteral("secret"), kEncryptTestKeyName);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(keyFileModeOf(Encrypt::keyFilePath()), 0600u);
    EXPECT_EQ(QFileInfo(Encrypt::keyFilePath()).size(), 32);

    // A later run reads the same key from the file.
    Encrypt::resetForTests();
    EXPECT_EQ(Encrypt::aesDecrypt(*sealed, kEncryptTestKeyName), QStringLiteral("secret"));

    // Another installation (another key) cannot read it.
    {
        TestHome other;
        Encrypt::resetForTests();
        // This makes the second home's own key. Without it the next decrypt would fail just
        // because no key exists there, and would say nothing about a wrong key.
        ASSERT_TRUE(Encrypt::aesEncrypt(QStringLiteral("x"), kEncryptTestKeyName));
        EXPECT_EQ(Encrypt::aesDecrypt(*sealed, kEncryptTestKeyName), std::nullopt);
    }
}

TEST_F(EncryptTest, AlteredValuesAreDetected) {
    // These 15 bytes give 12 + 15 + 16 = 43 raw bytes, or 60 base64 characters after the prefix.
    // Cutting 8 characters leaves 52, still whole base64 groups (39 bytes) and longer than nonce
    // plus tag, so that case can't be refused on its format alone.
    const auto sealed = Encrypt::aesEncrypt(QStringLiteral("the login token"), kEncryptTestKeyName);
    ASSERT_TRUE(sealed);
    const QString cases[] = {
        flipByte(*sealed, 0),                      // nonce
        flipByte(*sealed, 12),                     // ciphertext
        flipByte(*sealed, -1),                     // tag
        sealed->left(sealed->size() - 8),          // cut short
        QStringLiteral("v3:") + QStringLiteral("AAAA"),  // too short to hold a tag
        QStringLiteral("v3:not*base64"),
        QStringLiteral("v3:"),
        QStringLiteral("v2:") + sealed->mid(3),          // the bound value read as unbound
    };
    for (const QString& altered : cases) {
        SCOPED_TRACE(altered.toStdString());
        // Starts an empty capture for each case; otherwise the lines would add up and the count of
        // one would hold for the first case only.
        logger::captureForTests(true);
        EXPECT_EQ(Encrypt::aesDecrypt(altered, kEncryptTestKeyName), std::nullopt);
        EXPECT_EQ(logger::capturedLines().size(), 1) << "the failure is logged";
    }
}

TEST_F(EncryptTest, AMissingOrDamagedKeyFailsTheReadWithoutACrash) {
    const auto sealed = Encrypt::aesEncrypt(QStringLiteral("secret"), kEncryptTestKeyName);
    ASSERT_TRUE(sealed);
    // Drops the key held in memory, so that the next read has to look for the file that is about
    // to be removed.
    Encrypt::resetForTests();
    QFile::remove(Encrypt::keyFilePath());
    EXPECT_EQ(Encrypt::aesDecrypt(*sealed, kEncryptTestKeyName), std::nullopt);
    EXPECT_FALSE(QFile::exists(Encrypt::keyFilePath())) << "a read never makes a key";

    {
        // The inner scope closes the file, which flushes the five bytes before the next decrypt
        // looks at it. A whole key has 32.
        QFile f(Encrypt::keyFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("short");
    }
    EXPECT_EQ(Encrypt::aesDecrypt(*sealed, kEncryptTestKeyName), std::nullopt);
    // The damaged key is kept aside, and a new one is made for new values.
    const QStringList aside = QDir(_home.path()).entryList({QStringLiteral("zelto_prefs.key.damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    const auto fresh = Encrypt::aesEncrypt(QStringLiteral("new"), kEncryptTestKeyName);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(Encrypt::aesDecrypt(*fresh, kEncryptTestKeyName), QStringLiteral("new"));
}

TEST_F(EncryptTest, ValuesOfTheEarlierFormAreReadOnlyAsSuch) {
    // Each stored value is tried both ways: legacyDecrypt must return the text, and aesDecrypt
    // must refuse the same input because it lacks a known prefix.
    for (const auto& [plain, stored] : kLegacy) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(Encrypt::legacyDecrypt(QString::fromLatin1(stored)), QString::fromUtf8(plain));
        EXPECT_EQ(Encrypt::aesDecrypt(QString::fromLatin1(stored), kEncryptTestKeyName), std::nullopt)
            << "no integrity, so never taken for a stored secret";
    }
    // Despite its name this returns the IV in force, not a new one; after setLegacyCipher it
    // returns the IV of that setting.
    EXPECT_EQ(Encrypt::_generateIV(), QStringLiteral("1cdczq2FKVvhMM/+XEzEnw=="));
}

TEST_F(EncryptTest, TheEarlierFormCountsOverTheWholeBlock) {
    // The counter carries from the low half of the IV into the high half.
    ASSERT_TRUE(Encrypt::setLegacyCipher({Encrypt::defaultLegacyCipher().keyBase64,
                                          QStringLiteral("AAAAAAAAAAD//////////w==")}));
    // The text is 32 bytes and pads to 48, so three blocks are decrypted and the counter advances
    // twice. A counter that wrapped inside its low half would get the first block right and garble
    // the following ones.
    EXPECT_EQ(Encrypt::legacyDecrypt(QStringLiteral(
                  "u+7sjxOYewolG0SWytJJvvFZG+OYNeiFWN5lhZikGCufeJXqK2jd/ae+m5L+UKao")),
              QStringLiteral("counter carries over the middle!"));
}

TEST_F(EncryptTest, TheEarlierKeyAndIvAreASetting) {
    const Encrypt::LegacyCipher other{QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAE="),
                                      QStringLiteral("AAAAAAAAAAAAAAAAAAAABw==")};
    const QString stored = QStringLiteral("zXFYaQty6FVgAx8bZJ6+/w==");
    // Shows that the default cipher does not yield this text, so the success below must come from
    // the new setting. Both a failed padding check and garbage text satisfy the comparison.
    EXPECT_NE(Encrypt::legacyDecrypt(stored), QStringLiteral("other"));
    ASSERT_TRUE(Encrypt::setLegacyCipher(other));
    EXPECT_EQ(Encrypt::legacyDecrypt(stored), QStringLiteral("other"));
    EXPECT_EQ(Encrypt::_generateIV(), other.ivBase64);

    // Invalid settings are refused and change nothing.
    EXPECT_FALSE(Encrypt::setLegacyCipher({QStringLiteral("c2hvcnQ="), other.ivBase64}));
    // Each refused call pairs one bad field with one good one, so a setter that stored a field
    // before checking the other would be noticed by the decrypt that follows.
    EXPECT_FALSE(Encrypt::setLegacyCipher({other.keyBase64, QStringLiteral("not base64!")}));
    EXPECT_EQ(Encrypt::legacyDecrypt(stored), QStringLiteral("other"));
}

TEST_F(EncryptTest, MalformedValuesOfTheEarlierFormFail) {
    // The first case is valid base64, but four characters decode to 3 bytes, and the cipher text
    // must be a multiple of 16.
    const char* cases[] = {
        "1234",                      // a plain lock code: not whole blocks
        "not base64 at all!",
        "AAAAAAAAAAAAAAAAAAAAAA==",  // one block whose padding does not check out
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // A new string for each case, so the message found below must come from this call.
        QString error;
        EXPECT_EQ(Encrypt::legacyDecrypt(QString::fromLatin1(text), &error), std::nullopt);
        EXPECT_FALSE(error.isEmpty());
    }
}

// The same through the preference store.
TEST_F(EncryptTest, EncryptedPreferences) {
    // The third argument asks for encryption. Reading without the matching flag, as below, returns
    // the stored text as it is, which lets the tests look at the sealed form.
    ASSERT_TRUE(KV::saveSysString(QStringLiteral("u_actok2_7"), QStringLiteral("tok-123"), true));
    const auto stored = KV::getSysString(QStringLiteral("u_actok2_7"));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->startsWith(QStringLiteral("v3:")));
    {
        QFile f(KV::storePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("tok-123")) << "the secret is never on disk in clear";
    }
    KV::resetForTests();
    KV::init();
    // The store was reset and loaded again, so this value comes from the file and not from memory.
    EXPECT_EQ(KV::getSysString(QStringLiteral("u_actok2_7"), true), QStringLiteral("tok-123"));
    // An absent key gives the default without touching the cipher.
    logger::captureForTests(true);
    EXPECT_EQ(KV::getSysString(QStringLiteral("absent"), true, QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_TRUE(logger::capturedLines().isEmpty());
}

TEST_F(EncryptTest, AnAlteredPreferenceReadsAsAbsentAndStaysStored) {
    ASSERT_TRUE(KV::saveSysString(QStringLiteral("u_account_datav2"), QStringLiteral("{\"id\":\"7\"}"), true));
    // The ten bytes of JSON occupy positions 12 to 21 of the decoded value, after the nonce and
    // before the tag, so index 20 changes the ciphertext.
    const QString altered = flipByte(*KV::getSysString(QStringLiteral("u_account_datav2")), 20);
    // Saved without the encryption flag, so the altered text is stored as it is and not sealed a
    // second time.
    KV::saveSysString(QStringLiteral("u_account_datav2"), altered);

    logger::captureForTests(true);
    EXPECT_EQ(KV::getSysString(QStringLiteral("u_account_datav2"), true), std::nullopt);
    EXPECT_EQ(KV::getSysString(QStringLiteral("u_account_datav2"), true, QStringLiteral("def")),
              QStringLiteral("def"));
    const QStringList errors = logger::capturedLines().filter(QStringLiteral("u_account_datav2"));
    // One line for each of the two decrypting reads above. Giving a default changes the result but
    // does not silence the log.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("cannot be decrypted")));
    EXPECT_EQ(KV::getSysString(QStringLiteral("u_account_datav2")), altered) << "nothing is lost";
}

// Anyone who can write the preference file could otherwise plant a chosen
// lock code or token in the earlier form (fixed key, no integrity) or in
// clear. Refused, logged, and left as it is.
TEST_F(EncryptTest, APreferenceOfTheEarlierFormOrInClearIsRefused) {
    QList<QString> planted;
    // legacyDecrypt can open each of these, so a refusal by the store shows that it does not fall
    // back to that method.
    for (const auto& [plain, stored] : kLegacy) planted.append(QString::fromLatin1(stored));
    planted.append(QStringLiteral("1234"));
    for (const QString& value : planted) {
        SCOPED_TRACE(value.toStdString());
        KV::saveSysString(QStringLiteral("u_actok2_7"), value);
        logger::captureForTests(true);
        EXPECT_EQ(KV::getSysString(QStringLiteral("u_actok2_7"), true), std::nullopt);
        EXPECT_EQ(logger::capturedLines().filter(QStringLiteral("cannot be decrypted")).size(), 1);
        EXPECT_EQ(KV::getSysString(QStringLiteral("u_actok2_7")), value) << "nothing is rewritten or lost";
    }
}

// A value copied to another key (another user's token, the lock code of
// another user) does not decrypt there.
TEST_F(EncryptTest, AValueMovedToAnotherKeyIsRefused) {
    ASSERT_TRUE(KV::saveSysString(QStringLiteral("u_actok2_7"), QStringLiteral("tok-7"), true));
    ASSERT_TRUE(KV::_setString(QStringLiteral("u9_securityPinCode"), QStringLiteral("4321"), true));
    // The moves cover the same kind of value for another user as well as a different kind of
    // value, for both token and lock code.
    const struct {
        const char* from;
        const char* to;
    } moves[] = {{"u_actok2_7", "u_actok2_8"}, {"u_actok2_7", "u_account_datav2"}, {"u9_securityPinCode", "u8_securityPinCode"},
                 {"u9_securityPinCode", "u_actok2_9"}};
    for (const auto& move : moves) {
        SCOPED_TRACE(std::string(move.from) + " -> " + move.to);
        const QString from = QString::fromLatin1(move.from);
        const QString to = QString::fromLatin1(move.to);
        // Read without decrypting, so the sealed text itself is copied to the other key.
        const QString value = *KV::_getString(from);
        KV::_setString(to, value);
        EXPECT_EQ(KV::_getString(to, true), std::nullopt);
        EXPECT_EQ(KV::_getString(to), value);
        // Repeats the refusal directly on the cipher with the target key as the name, which ties
        // the store's result to the binding and not to some check of its own.
        EXPECT_EQ(Encrypt::aesDecrypt(value, to), std::nullopt);
    }
    // Under their own keys they still read.
    EXPECT_EQ(KV::getSysString(QStringLiteral("u_actok2_7"), true), QStringLiteral("tok-7"));
    EXPECT_EQ(KV::_getString(QStringLiteral("u9_securityPinCode"), true), QStringLiteral("4321"));
}

// What earlier builds wrote: "v2:" + base64(nonce | AES-256-GCM | tag) with
// the prefix as the only associated data.
QString sealUnbound(const QByteArray& key, const QByteArray& plain) {
    // The output is laid out in one buffer: "tok-123" gives 12 + 7 + 16 = 35 bytes, with
    // ciphertext at 12 to 18 and the tag from 19.
    QByteArray out(12 + plain.size() + 16, '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // The nonce bytes are fixed (1, 8, 15 up to 78), so the same key and text give the same value
    // in each run.
    for (int i = 0; i < 12; ++i) nonce[i] = static_cast<unsigned char>(i * 7 + 1);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // The cipher is chosen first, without key or nonce, because the nonce length has to be set
    // before the nonce is handed over.
    EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr);
    EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()), nonce);
    // A null output buffer marks this input as associated data: it is authenticated but not
    // written out. It has to go in before the plain text.
    EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>("v2:"), 3);
    EVP_EncryptUpdate(ctx, nonce + 12, &len, reinterpret_cast<const unsigned char*>(plain.constData()),
                      static_cast<int>(plain.size()));
    // GCM adds no bytes here, but the call completes the tag, which can't be fetched before it.
    EVP_EncryptFinal_ex(ctx, nonce + 12 + len, &len);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, nonce + 12 + plain.size());
    EVP_CIPHER_CTX_free(ctx);
    return QStringLiteral("v2:") + QString::fromLatin1(out.toBase64());
}

TEST_F(EncryptTest, AnUnboundValueIsReadOnceAndRewrittenBoundToItsKey) {
    // Encrypting anything creates the key file. Its raw bytes are then used to build the older
    // form under the same key.
    ASSERT_TRUE(Encrypt::aesEncrypt(QStringLiteral("make the key"), kEncryptTestKeyName));
    QFile keyFile(Encrypt::keyFilePath());
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    const QByteArray key = keyFile.readAll();
    // The empty text is included because an empty secret must come back as an empty string and not
    // as a failed read.
    for (const char* plain : {"tok-123", "", "张三"}) {
        SCOPED_TRACE(plain);
        const QString unbound = sealUnbound(key, QByteArray(plain));
        KV::saveSysString(QStringLiteral("u_actok2_7"), unbound);
        // This read also has a side effect: it replaces the stored value, which the lines below
        // check.
        EXPECT_EQ(KV::getSysString(QStringLiteral("u_actok2_7"), true), QString::fromUtf8(plain));

        const QString rewritten = *KV::getSysString(QStringLiteral("u_actok2_7"));
        EXPECT_TRUE(rewritten.startsWith(QStringLiteral("v3:")));
        KV::resetForTests();
        KV::init();
        EXPECT_EQ(KV::getSysString(QStringLiteral("u_actok2_7")), rewritten) << "the bound form was saved";
        EXPECT_EQ(KV::getSysString(QStringLiteral("u_actok2_7"), true), QString::fromUtf8(plain));
        EXPECT_EQ(Encrypt::aesDecrypt(rewritten, QStringLiteral("u_actok2_8")), std::nullopt);
    }
}

// Several processes started together each find no key and make one. The
// first to put its key in place wins; the others read that key, so every
// value any of them wrote stays readable.
TEST_F(EncryptTest, ProcessesStartedTogetherAgreeOnOneKey) {
    // The race need not show itself in one attempt, so it is run several times, each in a new home
    // without a key.
    constexpr int kRounds = 8;
    constexpr int kProcesses = 4;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        TestHome home;
        Encrypt::resetForTests();
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kProcesses; ++i) {
            // The parent holds no key at this point because of the reset above, so no child can
            // inherit one and each must find or make it.
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(gate[1]);
                char go = 0;
                // Blocks until the parent writes. Each child takes one byte, and the end of the
                // pipe without a byte counts as a failure. The exit codes tell the failures apart:
                // 2 for the gate, 3 for encryption, 4 for the output file.
                if (::read(gate[0], &go, 1) != 1) ::_exit(2);
                const auto sealed = Encrypt::aesEncrypt(QStringLiteral("value %1").arg(i), kEncryptTestKeyName);
                if (!sealed) ::_exit(3);
                QFile out(home.file(QStringLiteral("out-%1").arg(i)));
                if (!out.open(QIODevice::WriteOnly) || out.write(sealed->toLatin1()) != sealed->size()) ::_exit(4);
                // Closed by hand because _exit runs no destructors and would lose buffered data.
                // For the same reason the child does not tear down the home that its parent still
                // uses.
                out.close();
                ::_exit(0);
            }
            children.push_back(pid);
        }
        ::close(gate[0]);
        // Opened together: every child is waiting on the gate.
        const char go[kProcesses] = {};
        // One byte for each child, sent in a single write so that they are released together.
        ASSERT_EQ(::write(gate[1], go, kProcesses), kProcesses);
        ::close(gate[1]);
        for (const pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        }

        // The parent must load the key from the file the children agreed on.
        Encrypt::resetForTests();
        for (int i = 0; i < kProcesses; ++i) {
            QFile in(home.file(QStringLiteral("out-%1").arg(i)));
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            EXPECT_EQ(Encrypt::aesDecrypt(QString::fromLatin1(in.readAll()), kEncryptTestKeyName), QStringLiteral("value %1").arg(i))
                << "value of process " << i;
        }
        // The pattern matches any name that begins like the key file, so leftovers with an added
        // suffix would appear in the list.
        EXPECT_EQ(QDir(home.path()).entryList({QStringLiteral("zelto_prefs.key*")}, QDir::Files),
                  QStringList{QStringLiteral("zelto_prefs.key")})
            << "no temporary key file is left behind";
    }
}

TEST_F(EncryptTest, AnEncryptedUserScopeValue) {
    // The user key depends on the logged-in user, so the source is set before the key is built.
    KV::setLoginUserIdSource([] { return QStringLiteral("u9"); });
    const QString key = KV::_getUserKey(QStringLiteral("securityPinCode"));
    ASSERT_TRUE(KV::_setString(key, QStringLiteral("4321"), true));
    EXPECT_NE(KV::_getString(key), QStringLiteral("4321"));
    EXPECT_EQ(KV::_getString(key, true), QStringLiteral("4321"));
    // Takes the short name and still finds the entry written under the full key, but returns its
    // sealed text.
    EXPECT_EQ(KV::getUserString(QStringLiteral("securityPinCode")), KV::_getString(key))
        << "the user-scope reader never decrypts";
}

}  // namespace
