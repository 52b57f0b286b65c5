#include "utils/package_utils.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "support/qt_printers.h"
#include "utils/client_settings.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/session_test_support.h"

namespace {

const char* const kLoggedOutAgent =
    ";ztclient=zelto;os=7;ztmk=fltwin;ztvc=1345;ztpkg=com.dorviktech.zelto.fltwin;;";

class PackageUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        zelto::clock::setForTests([] { return qint64(1700000000123); });
        ClientSettings settings;
        settings.webLoginSaltWord = QStringLiteral("salt");
        settings.webLoginSaltNumber = QStringLiteral("1234");
        settings.webLoginUidPrefix = QStringLiteral("abcd");
        settings.webLoginUidSuffix = QStringLiteral("yz");
        settings.developerAccounts = {QStringLiteral("20000000000001")};
        settings.appWebHosts = {QStringLiteral("zeltoapp.com")};
        ClientSettings::override(settings);
    }
    void TearDown() override {
        zelto::clock::setForTests(nullptr);
        ClientSettings::reset();
    }
    FakeLoginSession _session;
};

TEST_F(PackageUtilsTest, IdentityOfThisBuild) {
    const PackageInfo info = PackageUtils::getPackageInfoCompat();
    EXPECT_EQ(info.packageName, QStringLiteral("com.dorviktech.zelto.fltwin"));
    EXPECT_EQ(info.version, QStringLiteral("4.2.2"));
    EXPECT_EQ(info.buildNumber, QStringLiteral("1345"));
    EXPECT_EQ(info.buildSignature, QString());
    EXPECT_EQ(PackageUtils::getMarket(), QStringLiteral("fltwin"));
}

TEST_F(PackageUtilsTest, BeautyWebUrl) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://zeltoapp.com/help?a=1", "https://zeltoapp.com/help?a=1&ztclient=zelto&ztvc=1345&os=7"},
        {"https://zeltoapp.com/help", "https://zeltoapp.com/help?&ztclient=zelto&ztvc=1345&os=7"},
        {"https://zeltoapp.com/?&ztclient=zelto&ztvc=1345&os=7",
         "https://zeltoapp.com/?&ztclient=zelto&ztvc=1345&os=7&ztclient=zelto&ztvc=1345&os=7"},
    };
    for (const auto& [address, expected] : cases) {
        EXPECT_EQ(PackageUtils::beautyWebUrl(QString::fromLatin1(address)), QString::fromLatin1(expected));
    }
}

TEST_F(PackageUtilsTest, UserAgentOfALoggedOutClient) {
    const QString agent = PackageUtils::getWebViewUserAgent(QUrl(QStringLiteral("https://zeltoapp.com/vip")));
    EXPECT_EQ(agent, QString::fromLatin1(kLoggedOutAgent));
    EXPECT_TRUE(agent.endsWith(QStringLiteral(";;")));
}

TEST_F(PackageUtilsTest, LoginProofOnlyForTheApplicationsOwnPages) {
    _session.userId = QStringLiteral("12345");
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash("salt123451234" "1700000000", QCryptographicHash::Md5).toHex());
    const QString withLogin = QString::fromLatin1(kLoggedOutAgent).chopped(1) +
                              QStringLiteral("uid=abcd12345yz;uenc=") + digest +
                              QStringLiteral(";time=1700000000;");

    const std::pair<const char*, bool> cases[] = {
        {"https://zeltoapp.com/vip", true},
        {"https://m.zeltoapp.com/help?x=1", true},
        {"HTTPS://ZELTOAPP.COM/", true},
        {"http://zeltoapp.com/vip", false},      // never in clear text
        {"https://zeltoapp.com.evil.net/", false},
        {"https://notzeltoapp.com/", false},
        {"https://example.org/", false},
        {"", false},
    };
    for (const auto& [page, proof] : cases) {
        const QString agent = PackageUtils::getWebViewUserAgent(QUrl(QString::fromLatin1(page)));
        EXPECT_EQ(agent, proof ? withLogin : QString::fromLatin1(kLoggedOutAgent)) << page;
    }
}

TEST_F(PackageUtilsTest, DebugInfoOnlyForDeveloperAccounts) {
    EXPECT_FALSE(logger::showDebugInfo());
    _session.userId = QStringLiteral("20000000000002");
    EXPECT_FALSE(logger::showDebugInfo());
    _session.userId = QStringLiteral("20000000000001");
    EXPECT_TRUE(logger::showDebugInfo());
}

}  // namespace
