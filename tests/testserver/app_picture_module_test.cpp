/*
 * Fetches pictures from the test server by path and checks that they are real images and not just
 * answers with status 200. Each test starts a server of its own, decodes the body, and compares
 * the size and a few pixels, which tells a drawing from a plain area and one picture from another.
 * Two of the tests also ask for names close to the valid ones, to make sure that the server does
 * not hand out a picture for those.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

#include "support/test_server.h"

namespace {

TEST(AppPictureModuleTest, ServesTheCrossPlatformPictureInBothThemes) {
    TestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    QImage light, dark;
    // Each path is paired with the image it fills, because both images are compared after the
    // loop.
    for (const auto& [path, image] : {std::pair{"app/ios_crossplatform_light.png", &light},
                                      std::pair{"app/ios_crossplatform2.png", &dark}}) {
        const TestServer::Reply reply = server.call("GET", QString::fromLatin1(path));
        ASSERT_EQ(reply.status, 200) << path;
        ASSERT_TRUE(image->loadFromData(reply.body, "PNG")) << path;
        EXPECT_EQ(image->size(), QSize(256, 168)) << path;
    }
    // A light and a dark background, and a drawing on it: the laptop's lid
    // differs from the background around it.
    EXPECT_GT(qGray(light.pixel(2, 2)), 200);
    // qGray runs from 0 for black to 255 for white, so the limits 200 and 80 leave a wide gap
    // between the two themes.
    EXPECT_LT(qGray(dark.pixel(2, 2)), 80);
    EXPECT_NE(light.pixel(104, 28), light.pixel(2, 2));
    for (const char* path : {"app/other.png", "app/ios_crossplatform.png", "app/"})
        EXPECT_EQ(server.call("GET", QString::fromLatin1(path)).status, 404) << path;
}

TEST(AppPictureModuleTest, ServesTheBookPermissionAndImportDoneDrawings) {
    TestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    for (const char* path : {"app/ic_book_owner.svg", "app/ic_book_member2.svg", "app/ic_book_permission_notice.svg",
                             "app/ic_import_success.svg", "app/ic_import_mana.svg"}) {
        const TestServer::Reply reply = server.call("GET", QString::fromLatin1(path));
        ASSERT_EQ(reply.status, 200) << path;
        QImage drawing;
        // Qt reads SVG through an image plugin, so this also needs that plugin to be installed
        // where the test runs.
        ASSERT_TRUE(drawing.loadFromData(reply.body, "SVG")) << path;
        EXPECT_EQ(drawing.size(), QSize(64, 64)) << path;
        // The tile's centre carries the drawing, not the tile's tint.
        EXPECT_NE(drawing.pixel(32, 30), drawing.pixel(32, 4)) << path;
    }
}

}  // namespace

namespace {

TEST(BookCoverModuleTest, ServesEveryListedCoverTheDefaultAndTheUploadBackground) {
    TestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    // The names "settings/headimages" lists.
    QStringList paths;
    for (int n = 1; n <= 8; ++n) paths << QStringLiteral("bookcover_%1.png").arg(n);
    paths << QStringLiteral("bookcover_1.png!headimages") << QStringLiteral("headerimages2/book_default.jpg!headerimages2")
          << QStringLiteral("custom_book_cover.jpg!headerimages2");
    // There are 11 paths but only 10 different pictures, since "bookcover_1.png" with and without
    // "!headimages" is the same cover.
    QSet<QRgb> middles;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const TestServer::Reply reply = server.call("GET", path);
        ASSERT_EQ(reply.status, 200);
        QImage cover;
        // The body is read as PNG for the names ending in .jpg too; the format is the same
        // whatever the name says.
        ASSERT_TRUE(cover.loadFromData(reply.body, "PNG"));
        EXPECT_EQ(cover.size(), QSize(694, 280));
        // This is the middle of the 694 by 280 picture, and its colour stands for the whole cover
        // in the set.
        middles.insert(cover.pixel(347, 140));
    }
    // Each of the eight, the default and the upload background is its own picture.
    EXPECT_EQ(middles.size(), 10);
    // Other names get no picture.
    for (const char* path : {"bookcover_0.png", "bookcover_9.png", "bookcover_01.png", "bookcover_x.png",
                             "headerimages2/other.jpg", "custom_book_cover.png"}) {
        SCOPED_TRACE(path);
        const TestServer::Reply reply = server.call("GET", QString::fromLatin1(path));
        // An answer of 200 is accepted as long as its body is no PNG; fromData then gives a null
        // image, whose width is 0.
        EXPECT_FALSE(reply.status == 200 && QImage::fromData(reply.body, "PNG").width() > 0);
    }
}

}  // namespace
