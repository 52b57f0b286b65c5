#include "core/server_host_config.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QPointer>
#include <utility>
#include <vector>

#include "core/global/location_host_config.h"
#include "host_test_support.h"
#include "support/qt_printers.h"

namespace {

using Prefs = std::vector<std::pair<const char*, const char*>>;

struct PrecedenceCase {
    const char* name;
    Prefs prefs;
    // Empty: the built-in host of the set.
    const char* expected;
};

class ServerHostPrecedenceTest : public HostConfigTest {};

TEST_F(ServerHostPrecedenceTest, ChoiceWinsOverConfigurationWhichWinsOverDefault) {
    const HostSettings& builtIn = HostSettings::current();
    const std::vector<PrecedenceCase> cases = {
        {"mainland, nothing stored", {}, ""},
        {"mainland, own default host", {{"api_host", "https://own.example.com/"}}, "https://own.example.com/"},
        {"mainland, configuration over default",
         {{"api_host", "https://own.example.com/"}, {"configkit__api_host", "https://cfg.example.com"}},
         "https://cfg.example.com/"},
        {"mainland, choice over configuration",
         {{"configkit__api_host", "https://cfg.example.com/"}, {"select_api_host", "https://sel.example.com"}},
         "https://sel.example.com/"},
        {"mainland ignores the overseas values",
         {{"overseasselect_api_host", "https://o-sel.example.com/"},
          {"configkit_overseas_api_host", "https://o-cfg.example.com/"}},
         ""},
        {"mainland, local server over plain http", {{"select_api_host", "http://127.0.0.1:8080"}},
         "http://127.0.0.1:8080/"},
        {"mainland, refused stored choice falls back",
         {{"select_api_host", "http://sel.example.com/"}, {"configkit__api_host", "https://cfg.example.com/"}},
         "https://cfg.example.com/"},
        {"mainland, refused configuration host falls back", {{"configkit__api_host", "ftp://cfg.example.com/"}},
         ""},
        {"mainland, refused default host falls back", {{"api_host", "http://own.example.com/"}}, ""},
        {"overseas, nothing stored", {{"client_location_mark", "xp"}}, ""},
        {"overseas ignores the mainland values",
         {{"client_location_mark", "xp"},
          {"select_api_host", "https://sel.example.com/"},
          {"configkit__api_host", "https://cfg.example.com/"}},
         ""},
        {"overseas, configuration over default",
         {{"client_location_mark", "xp"}, {"configkit_overseas_api_host", "https://o-cfg.example.com"}},
         "https://o-cfg.example.com/"},
        {"overseas, choice over configuration",
         {{"client_location_mark", "xp"},
          {"configkit_overseas_api_host", "https://o-cfg.example.com/"},
          {"overseasselect_api_host", "https://o-sel.example.com/"}},
         "https://o-sel.example.com/"},
    };
    for (const PrecedenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        freshStart();
        bool overseas = false;
        for (const auto& [key, value] : c.prefs) {
            put(key, value);
            if (QLatin1String(key) == QLatin1String("client_location_mark")) overseas = true;
        }
        const QString expected = *c.expected ? QString::fromLatin1(c.expected)
                                             : (overseas ? builtIn.overseasApiHost : builtIn.mainlandApiHost);
        EXPECT_EQ(ServerHostConfig::getCurrentHost(), expected);
    }
}

TEST_F(ServerHostPrecedenceTest, ChoiceListOfEachSet) {
    const HostSettings& builtIn = HostSettings::current();
    QList<Host> list = ServerHostConfig::getSelectHostList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].url, builtIn.mainlandAltApiHost);
    EXPECT_EQ(list[0].name, QStringLiteral("client-api2"));
    EXPECT_EQ(list[1].url, builtIn.mainlandApiHost);
    EXPECT_EQ(list[1].name, QStringLiteral("client-api"));
    EXPECT_EQ(ServerHostConfig::getSelectHost(), QString());

    // The mainland default may come from the store; the alternative stays first.
    restart();
    put("api_host", "https://own.example.com/");
    list = ServerHostConfig::getSelectHostList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].url, QStringLiteral("https://own.example.com/"));
    EXPECT_EQ(list[1].name, QStringLiteral("client-own"));

    restart();
    put("client_location_mark", "xp");
    list = ServerHostConfig::getSelectHostList();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].url, builtIn.overseasApiHost);
    EXPECT_EQ(list[0].name, QStringLiteral("client-global"));
}

TEST_F(ServerHostPrecedenceTest, BuiltInHostsAreSettings) {
    HostSettings local;
    local.mainlandApiHost = QStringLiteral("http://127.0.0.1:9000/");
    local.resHost = QStringLiteral("http://127.0.0.1:9001/");
    HostSettings::override(local);
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("http://127.0.0.1:9000/"));
    EXPECT_EQ(ServerHostConfig::getResUrl(QStringLiteral("cover/1.png")),
              QStringLiteral("http://127.0.0.1:9001/cover/1.png"));
}

TEST_F(HostConfigTest, SelectedHostIsUsedAsGivenAndReadBackWithSlash) {
    EXPECT_TRUE(ServerHostConfig::updateSelectHost(QStringLiteral("https://sel.example.com")));
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("https://sel.example.com"));
    EXPECT_EQ(KV::getSysString(QStringLiteral("select_api_host")), QStringLiteral("https://sel.example.com"));
    restart();
    EXPECT_EQ(ServerHostConfig::getSelectHost(), QStringLiteral("https://sel.example.com/"));

    // The empty text clears the choice.
    EXPECT_TRUE(ServerHostConfig::updateSelectHost(QString()));
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), HostSettings::current().mainlandApiHost);
    EXPECT_FALSE(KV::containsKey(QStringLiteral("select_api_host")));
}

TEST_F(HostConfigTest, RefusedHostIsLoggedAndThePreviousStays) {
    ASSERT_TRUE(ServerHostConfig::updateSelectHost(QStringLiteral("https://sel.example.com/")));
    QPointer<QNetworkAccessManager> client = SharedHttpClient::client();
    logger::captureForTests(true);

    EXPECT_FALSE(ServerHostConfig::updateSelectHost(QStringLiteral("http://user:secret@plain.example.com/")));
    EXPECT_TRUE(loggedRefusal());
    for (const QString& line : logger::capturedLines()) EXPECT_FALSE(line.contains(QLatin1String("secret"))) << line.toStdString();
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("https://sel.example.com/"));
    EXPECT_EQ(KV::getSysString(QStringLiteral("select_api_host")), QStringLiteral("https://sel.example.com/"));
    EXPECT_EQ(SharedHttpClient::client(), client.data()) << "a refused host must not drop the client";

    logger::captureForTests(true);
    EXPECT_FALSE(ServerHostConfig::updateConfigHost(QStringLiteral("http://cfg.example.com/")));
    EXPECT_FALSE(ServerHostConfig::updateOverSeasConfigHost(QString()));
    EXPECT_TRUE(loggedRefusal());
    EXPECT_EQ(ServerHostConfig::_getChinaConfig().getConfigHost(), HostSettings::current().mainlandApiHost);
    EXPECT_FALSE(KV::containsKey(QStringLiteral("configkit__api_host")));
    EXPECT_FALSE(KV::containsKey(QStringLiteral("configkit_overseas_api_host")));
}

TEST_F(HostConfigTest, ConfigurationHostWaitsForTheNextClient) {
    const QString before = SharedHttpClient::baseUrl();
    QPointer<QNetworkAccessManager> client = SharedHttpClient::client();

    EXPECT_TRUE(ServerHostConfig::updateConfigHost(QStringLiteral("https://cfg.example.com/")));
    EXPECT_TRUE(ServerHostConfig::updateOverSeasConfigHost(QStringLiteral("https://o-cfg.example.com/")));
    EXPECT_EQ(ServerHostConfig::_getChinaConfig().getConfigHost(), QStringLiteral("https://cfg.example.com/"));
    EXPECT_EQ(ServerHostConfig::_getOverseasConfig().getConfigHost(), QStringLiteral("https://o-cfg.example.com/"));
    EXPECT_EQ(KV::getSysString(QStringLiteral("configkit__api_host")), QStringLiteral("https://cfg.example.com/"));
    EXPECT_EQ(SharedHttpClient::client(), client.data());
    EXPECT_EQ(SharedHttpClient::baseUrl(), before);

    SharedHttpClient::drop();
    EXPECT_EQ(SharedHttpClient::baseUrl(), QStringLiteral("https://cfg.example.com/"));
}

TEST_F(HostConfigTest, EnvironmentHostReplacesTheCurrentHost) {
    put("client_location_mark", "xp");
    put("overseasselect_api_host", "https://o-sel.example.com/");
    qputenv("ZELTO_API_HOST", "http://127.0.0.1:5555");
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("http://127.0.0.1:5555/"));
    EXPECT_EQ(SharedHttpClient::baseUrl(), QStringLiteral("http://127.0.0.1:5555/"));
    // The choice itself is untouched.
    EXPECT_EQ(ServerHostConfig::getSelectHost(), QStringLiteral("https://o-sel.example.com/"));

    // A refused address is logged once and ignored.
    logger::captureForTests(true);
    qputenv("ZELTO_API_HOST", "http://api.example.com/");
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("https://o-sel.example.com/"));
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("https://o-sel.example.com/"));
    EXPECT_EQ(logger::capturedLines().size(), 1);
    EXPECT_TRUE(loggedRefusal());
}

TEST_F(HostConfigTest, ResourceHost) {
    EXPECT_EQ(ServerHostConfig::getResUrl(QStringLiteral("a.png")), HostSettings::current().resHost + QStringLiteral("a.png"));
    EXPECT_TRUE(ServerHostConfig::updateResHost(QStringLiteral("http://res2.example.com/")));
    EXPECT_EQ(ServerHostConfig::getResUrl(QStringLiteral("a.png")), QStringLiteral("http://res2.example.com/a.png"));
    logger::captureForTests(true);
    EXPECT_FALSE(ServerHostConfig::updateResHost(QStringLiteral("file:///etc/")));
    EXPECT_TRUE(loggedRefusal());
    restart();
    EXPECT_EQ(ServerHostConfig::getResUrl(QStringLiteral("a.png")), QStringLiteral("http://res2.example.com/a.png"));
}

}  // namespace
