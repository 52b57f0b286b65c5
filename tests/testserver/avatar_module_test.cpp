/*
 * Each test starts its own server, fetches generated PNG pictures over HTTP and decodes the reply
 * bodies to check size, corner transparency and that other names give other pictures. Afterwards
 * it asks for near-miss names and expects 404, which keeps the accepted name patterns strict.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "support/test_server.h"

namespace {

TEST(AvatarModuleTest, ServesTheNumberedPicturesOnly) {
    TestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    QImage first;
    // 1 and 748 are the two ends of the accepted range; the names with 0 and 749 below are
    // refused.
    for (int n : {1, 2, 748}) {
        const TestServer::Reply reply = server.call("GET", QStringLiteral("avatar/randv1_%1.png").arg(n));
        ASSERT_EQ(reply.status, 200) << n;
        QImage image;
        ASSERT_TRUE(image.loadFromData(reply.body, "PNG")) << n;
        EXPECT_EQ(image.size(), QSize(160, 160));
        // Opaque inside the disc, clear in the corner.
        EXPECT_EQ(qAlpha(image.pixel(80, 80)), 255);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        if (n == 1) first = image;
        else EXPECT_NE(image, first);
    }
    for (const char* path : {"avatar/randv1_0.png", "avatar/randv1_749.png", "avatar/randv1_01.png", "avatar/other.png"})
        EXPECT_EQ(server.call("GET", QString::fromLatin1(path)).status, 404) << path;
}

TEST(CurrencyLogoModuleTest, ServesATileForEachCodeOnly) {
    TestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    QImage usd;
    for (const char* code : {"USD", "CNY", "EUR"}) {
        const TestServer::Reply reply = server.call("GET", QStringLiteral("currencylogo/%1.png").arg(QLatin1String(code)));
        ASSERT_EQ(reply.status, 200) << code;
        QImage image;
        ASSERT_TRUE(image.loadFromData(reply.body, "PNG")) << code;
        EXPECT_EQ(image.size(), QSize(96, 64));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255);
        // A null image marks the first round, so CNY and EUR are each compared with the USD tile.
        if (usd.isNull()) usd = image;
        else EXPECT_NE(image, usd) << code;
    }
    // Codes must be in capitals and longer than one letter.
    for (const char* path : {"currencylogo/usd.png", "currencylogo/U.png", "currencylogo/USD.svg", "currencylogo/"})
        EXPECT_EQ(server.call("GET", QString::fromLatin1(path)).status, 404) << path;
}

}  // namespace
