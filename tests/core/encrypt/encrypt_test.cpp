#include "core/encrypt/encrypt.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/kv/kv.h"
#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/logger.h"

namespace {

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
const LegacyFixture kLegacy[] = {
    {"", "SUSBg6HYzq0ihDmEDQ3oEA=="},
    {"hello token 123", "MTH9/97oqtJZ8Ue0LC/LAQ=="},
    {"0123456789abcdef", "aWWjoIX96IoKrUj2fnmdZpddtxFEoE5bcFIr+a/lz/o="},
    {"张三的令牌", "vOgxdwlBOSe2cJIw+pR0AQ=="},
    {R"({"id":"1234567890123456789","name":"测试用户","email":"a@b.c"})",
     "Inb495Py/IwApx2hKyrAObd8lTJghWh8WHsZxZ2bvoeigexaXOk5byb/skTYQDehSPfzAGZ83nOb60Qzmh//lpKt05yL5kw85x9tttJIctA="},
};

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
        QByteArray raw = QByteArray::fromBase64(sealed.mid(Encrypt::currentPrefix().size()).toLatin1());
        if (index < 0) index += raw.size();
        raw[index] = static_cast<char>(raw[index] ^ 0x01);
        return Encrypt::currentPrefix() + QString::fromLatin1(raw.toBase64());
    }

    TestHome _home;
};

TEST_F(EncryptTest, RoundTripWithAFreshNoncePerValue) {
    const QString texts[] = {QString(), QStringLiteral("token-abc"), QStringLiteral("张三 😀 \n\t\""),
                             QString(10'000, QLatin1Char('x'))};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(20).toStdString());
        const auto a = Encrypt::aesEncrypt(text);
        const auto b = Encrypt::aesEncrypt(text);
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(a->startsWith(QStringLiteral("v2:")));
        EXPECT_NE(*a, *b) << "the same text never encrypts the same way twice";
        if (!text.isEmpty()) {
            EXPECT_FALSE(a->contains(text));
        }
        EXPECT_EQ(Encrypt::aesDecrypt(*a), text);
        EXPECT_EQ(Encrypt::aesDecrypt(*b), text);
    }
}

TEST_F(EncryptTest, TheInstallationKeyIsMadeOnceInAnOwnerOnlyFile) {
    EXPECT_FALSE(QFile::exists(Encrypt::keyFilePath()));
    const auto sealed = Encrypt::aesEncrypt(QStringLiteral("secret"));
    ASSERT_TRUE(sealed);
    EXPECT_EQ(keyFileModeOf(Encrypt::keyFilePath()), 0600u);
    EXPECT_EQ(QFileInfo(Encrypt::keyFilePath()).size(), 32);

    // A later run reads the same key from the file.
    Encrypt::resetForTests();
    EXPECT_EQ(Encrypt::aesDecrypt(*sealed), QStringLiteral("secret"));

    // Another installation (another key) cannot read it.
    {
        TestHome other;
        Encrypt::resetForTests();
        ASSERT_TRUE(Encrypt::aesEncrypt(QStringLiteral("x")));
        EXPECT_EQ(Encrypt::aesDecrypt(*sealed), std::nullopt);
    }
}

TEST_F(EncryptTest, AlteredValuesAreDetected) {
    const auto sealed = Encrypt::aesEncrypt(QStringLiteral("the login token"));
    ASSERT_TRUE(sealed);
    const QString cases[] = {
        flipByte(*sealed, 0),                      // nonce
        flipByte(*sealed, 12),                     // ciphertext
        flipByte(*sealed, -1),                     // tag
        sealed->left(sealed->size() - 8),          // cut short
        QStringLiteral("v2:") + QStringLiteral("AAAA"),  // too short to hold a tag
        QStringLiteral("v2:not*base64"),
        QStringLiteral("v2:"),
    };
    for (const QString& altered : cases) {
        SCOPED_TRACE(altered.toStdString());
        logger::captureForTests(true);
        EXPECT_EQ(Encrypt::aesDecrypt(altered), std::nullopt);
        EXPECT_EQ(logger::capturedLines().size(), 1) << "the failure is logged";
    }
}

TEST_F(EncryptTest, AMissingOrDamagedKeyFailsTheReadWithoutACrash) {
    const auto sealed = Encrypt::aesEncrypt(QStringLiteral("secret"));
    ASSERT_TRUE(sealed);
    Encrypt::resetForTests();
    QFile::remove(Encrypt::keyFilePath());
    EXPECT_EQ(Encrypt::aesDecrypt(*sealed), std::nullopt);
    EXPECT_FALSE(QFile::exists(Encrypt::keyFilePath())) << "a read never makes a key";

    {
        QFile f(Encrypt::keyFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("short");
    }
    EXPECT_EQ(Encrypt::aesDecrypt(*sealed), std::nullopt);
    // The damaged key is kept aside, and a new one is made for new values.
    const QStringList aside = QDir(_home.path()).entryList({QStringLiteral("zelto_prefs.key.damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    const auto fresh = Encrypt::aesEncrypt(QStringLiteral("new"));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(Encrypt::aesDecrypt(*fresh), QStringLiteral("new"));
}

TEST_F(EncryptTest, ValuesOfTheEarlierFormAreRead) {
    for (const auto& [plain, stored] : kLegacy) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(Encrypt::aesDecrypt(QString::fromLatin1(stored)), QString::fromUtf8(plain));
    }
    EXPECT_EQ(Encrypt::_generateIV(), QStringLiteral("1cdczq2FKVvhMM/+XEzEnw=="));
}

TEST_F(EncryptTest, TheEarlierFormCountsOverTheWholeBlock) {
    // The counter carries from the low half of the IV into the high half.
    ASSERT_TRUE(Encrypt::setLegacyCipher({Encrypt::defaultLegacyCipher().keyBase64,
                                          QStringLiteral("AAAAAAAAAAD//////////w==")}));
    EXPECT_EQ(Encrypt::aesDecrypt(QStringLiteral(
                  "u+7sjxOYewolG0SWytJJvvFZG+OYNeiFWN5lhZikGCufeJXqK2jd/ae+m5L+UKao")),
              QStringLiteral("counter carries over the middle!"));
}

TEST_F(EncryptTest, TheEarlierKeyAndIvAreASetting) {
    const Encrypt::LegacyCipher other{QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAE="),
                                      QStringLiteral("AAAAAAAAAAAAAAAAAAAABw==")};
    const QString stored = QStringLiteral("zXFYaQty6FVgAx8bZJ6+/w==");
    EXPECT_NE(Encrypt::aesDecrypt(stored), QStringLiteral("other"));
    ASSERT_TRUE(Encrypt::setLegacyCipher(other));
    EXPECT_EQ(Encrypt::aesDecrypt(stored), QStringLiteral("other"));
    EXPECT_EQ(Encrypt::_generateIV(), other.ivBase64);

    // Invalid settings are refused and change nothing.
    EXPECT_FALSE(Encrypt::setLegacyCipher({QStringLiteral("c2hvcnQ="), other.ivBase64}));
    EXPECT_FALSE(Encrypt::setLegacyCipher({other.keyBase64, QStringLiteral("not base64!")}));
    EXPECT_EQ(Encrypt::aesDecrypt(stored), QStringLiteral("other"));
}

TEST_F(EncryptTest, MalformedValuesOfTheEarlierFormFail) {
    const char* cases[] = {
        "1234",                      // a plain lock code: not whole blocks
        "not base64 at all!",
        "AAAAAAAAAAAAAAAAAAAAAA==",  // one block whose padding does not check out
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        QString error;
        EXPECT_EQ(Encrypt::aesDecrypt(QString::fromLatin1(text), &error), std::nullopt);
        EXPECT_FALSE(error.isEmpty());
    }
}

// The same through the preference store.
TEST_F(EncryptTest, EncryptedPreferences) {
    ASSERT_TRUE(KV::saveSysString(QStringLiteral("u_actok2_7"), QStringLiteral("tok-123"), true));
    const auto stored = KV::getSysString(QStringLiteral("u_actok2_7"));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->startsWith(QStringLiteral("v2:")));
    {
        QFile f(KV::storePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("tok-123")) << "the secret is never on disk in clear";
    }
    KV::resetForTests();
    KV::init();
    EXPECT_EQ(KV::getSysString(QStringLiteral("u_actok2_7"), true), QStringLiteral("tok-123"));
    // An absent key gives the default without touching the cipher.
    logger::captureForTests(true);
    EXPECT_EQ(KV::getSysString(QStringLiteral("absent"), true, QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_TRUE(logger::capturedLines().isEmpty());
}

TEST_F(EncryptTest, AnAlteredPreferenceReadsAsAbsentAndStaysStored) {
    ASSERT_TRUE(KV::saveSysString(QStringLiteral("u_account_datav2"), QStringLiteral("{\"id\":\"7\"}"), true));
    const QString altered = flipByte(*KV::getSysString(QStringLiteral("u_account_datav2")), 20);
    KV::saveSysString(QStringLiteral("u_account_datav2"), altered);

    logger::captureForTests(true);
    EXPECT_EQ(KV::getSysString(QStringLiteral("u_account_datav2"), true), std::nullopt);
    EXPECT_EQ(KV::getSysString(QStringLiteral("u_account_datav2"), true, QStringLiteral("def")),
              QStringLiteral("def"));
    const QStringList errors = logger::capturedLines().filter(QStringLiteral("u_account_datav2"));
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("cannot be decrypted")));
    EXPECT_EQ(KV::getSysString(QStringLiteral("u_account_datav2")), altered) << "nothing is lost";
}

TEST_F(EncryptTest, APreferenceOfTheEarlierFormIsRewrittenOnFirstRead) {
    for (const auto& [plain, stored] : kLegacy) {
        SCOPED_TRACE(plain);
        KV::saveSysString(QStringLiteral("token"), QString::fromLatin1(stored));
        EXPECT_EQ(KV::getSysString(QStringLiteral("token"), true), QString::fromUtf8(plain));

        const auto rewritten = KV::getSysString(QStringLiteral("token"));
        ASSERT_TRUE(rewritten);
        EXPECT_TRUE(rewritten->startsWith(QStringLiteral("v2:")));
        KV::resetForTests();
        KV::init();
        EXPECT_EQ(KV::getSysString(QStringLiteral("token")), rewritten) << "the new form was saved";
        EXPECT_EQ(KV::getSysString(QStringLiteral("token"), true), QString::fromUtf8(plain));
    }
}

TEST_F(EncryptTest, AnEncryptedUserScopeValue) {
    KV::setLoginUserIdSource([] { return QStringLiteral("u9"); });
    const QString key = KV::_getUserKey(QStringLiteral("securityPinCode"));
    ASSERT_TRUE(KV::_setString(key, QStringLiteral("4321"), true));
    EXPECT_NE(KV::_getString(key), QStringLiteral("4321"));
    EXPECT_EQ(KV::_getString(key, true), QStringLiteral("4321"));
    EXPECT_EQ(KV::getUserString(QStringLiteral("securityPinCode")), KV::_getString(key))
        << "the user-scope reader never decrypts";
}

}  // namespace
