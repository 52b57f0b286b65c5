/*
 * Switches the client between its mainland and overseas locations and checks what follows: which
 * API host is in force, which mark is stored, and when the shared HTTP client is replaced. The
 * tests act through static classes, so HostConfigTest forgets their state around each test and
 * every case starts in the mainland location. A switch goes through updateLocation(), and the
 * results are read back from ServerHostConfig, KV and SharedHttpClient.
 */
#include "core/image_host_config.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QPointer>

#include "host_test_support.h"
#include "support/qt_printers.h"

namespace {

class LocationTest : public HostConfigTest {};

TEST_F(LocationTest, SwitchGoesToTheOtherSetAndBack) {
    // This reference is only read before restart(), which resets HostSettings.
    const HostSettings& builtIn = HostSettings::current();
    ASSERT_TRUE(ServerHostConfig::updateSelectHost(QStringLiteral("https://sel.example.com/")));
    EXPECT_FALSE(ImageHostConfig::isOverseas());
    EXPECT_EQ(ImageHostConfig::getLocationName(), QStringLiteral("Chinese mainland"));

    EXPECT_TRUE(ImageHostConfig::updateLocation(true));
    EXPECT_EQ(KV::getSysString(QStringLiteral("client_location_mark")), QStringLiteral("xp"));
    EXPECT_TRUE(ImageHostConfig::isOverseas());
    EXPECT_EQ(ImageHostConfig::getLocationConfig(), QStringLiteral("xp"));
    EXPECT_EQ(ImageHostConfig::getLocationName(), QStringLiteral("Not Chinese mainland"));
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), builtIn.overseasApiHost);
    // Each location has its own chosen host. None is chosen overseas yet, so the choice reads
    // empty and the built-in overseas host is in force.
    EXPECT_EQ(ServerHostConfig::getSelectHost(), QString());
    // The mainland choice stays for the way back.
    EXPECT_EQ(KV::getSysString(QStringLiteral("select_api_host")), QStringLiteral("https://sel.example.com/"));

    // A choice in the overseas set, and the mark, survive a restart.
    ASSERT_TRUE(ServerHostConfig::updateSelectHost(QStringLiteral("https://o-sel.example.com/")));
    restart();
    EXPECT_TRUE(ImageHostConfig::isOverseas());
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("https://o-sel.example.com/"));

    EXPECT_TRUE(ImageHostConfig::updateLocation(false));
    // The mainland is stored as the absence of the mark, so switching back removes the key.
    EXPECT_FALSE(KV::containsKey(QStringLiteral("client_location_mark")));
    EXPECT_FALSE(ImageHostConfig::isOverseas());
    EXPECT_EQ(ImageHostConfig::getLocationConfig(), QString());
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), QStringLiteral("https://sel.example.com/"));
}

TEST_F(LocationTest, LogEntryNamesTheOldMarkAndIsSavedAfterTheSwitch) {
    QStringList made;
    QStringList saved;
    // The hook works in two stages. It is called while the old mark is still in force, and the
    // function it returns runs after the switch. The message is therefore built at once and
    // captured by value; built later, it would show the new mark as the old one.
    ImageHostConfig::setSwitchLocationLog([&](const std::optional<QString>& newMark) {
        // What the user log writes: the mark in force, then the new one.
        const QString message = QStringLiteral("old=") + ImageHostConfig::getLocationConfig() +
                                QStringLiteral(";new=") + newMark.value_or(QStringLiteral("Empty"));
        made.append(message);
        return std::function<void()>([&saved, message, overseas = newMark.has_value()] {
            EXPECT_EQ(ImageHostConfig::isOverseas(), overseas) << "saved before the switch";
            EXPECT_FALSE(SharedHttpClient::exists()) << "saved before the client was dropped";
            saved.append(message);
        });
    });

    // A client exists before each switch, otherwise the exists() check in the second stage would
    // prove nothing.
    SharedHttpClient::client();
    ImageHostConfig::updateLocation(true);
    SharedHttpClient::client();
    ImageHostConfig::updateLocation(false);
    EXPECT_EQ(made, (QStringList{QStringLiteral("old=;new=xp"), QStringLiteral("old=xp;new=Empty")}));
    EXPECT_EQ(saved, made);
}

TEST_F(LocationTest, NextRequestAfterTheSwitchUsesANewClient) {
    QPointer<QNetworkAccessManager> before = SharedHttpClient::client();
    EXPECT_EQ(SharedHttpClient::baseUrl(), HostSettings::current().mainlandApiHost);

    ImageHostConfig::updateLocation(true);
    EXPECT_FALSE(SharedHttpClient::exists());
    EXPECT_NE(SharedHttpClient::client(), before.data());
    EXPECT_EQ(SharedHttpClient::baseUrl(), HostSettings::current().overseasApiHost);
    // No event loop runs here, so the pending deletion of the old client has to be delivered by
    // hand before the QPointer can turn null.
    processDeferredDeletes();
    EXPECT_TRUE(before.isNull()) << "an idle dropped client is deleted";
}

}  // namespace
