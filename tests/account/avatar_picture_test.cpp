/*
 * Checks how a chosen picture is shrunk for use as an avatar: first the size arithmetic alone,
 * then real image files written to a temporary folder, scaled into a separate output folder and
 * read back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "account/avatar_picture.h"
#include "support/qt_printers.h"

namespace {

TEST(AvatarPictureTest, APictureIsBroughtDownToTheSquareNeverUp) {
    // The longer side is brought to 720 and the other follows: 2000x1000 becomes 720x360.
    // Fractions are dropped, so 721x10 gives 9 (from 9.98), but a side never falls below 1, as
    // 1x5000 shows.
    const struct {
        QSize full;
        QSize scaled;
    } cases[] = {
        {{2000, 1000}, {720, 360}}, {{1000, 3000}, {240, 720}}, {{720, 720}, {720, 720}},
        {{721, 10}, {720, 9}},     {{500, 300}, {500, 300}},   {{1, 5000}, {1, 720}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AvatarPicture::scaledSize(c.full, 720), c.scaled) << c.full.width() << 'x' << c.full.height();
}

TEST(AvatarPictureTest, TheScaledCopyIsANewFileAndAnUnreadableOneGivesNone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString large = dir.filePath(QStringLiteral("large.png"));
    QImage picture(2000, 1000, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(large));
    const QString small = dir.filePath(QStringLiteral("small.jpg"));
    ASSERT_TRUE(picture.scaled(400, 200).save(small));
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG not really");
    file.close();

    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const std::optional<QString> first = AvatarPicture::scaleDownNow(large, out, 720);
    ASSERT_TRUE(first);
    EXPECT_EQ(QImage(*first).size(), QSize(720, 360));
    EXPECT_EQ(QImage(large).size(), QSize(2000, 1000));  // the user's own file stays as it was
    // This picture already fits, so it keeps 400x200, yet it still gets its own file under a
    // different name.
    const std::optional<QString> second = AvatarPicture::scaleDownNow(small, out, 720);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    EXPECT_EQ(QImage(*second).size(), QSize(400, 200));
    EXPECT_FALSE(AvatarPicture::scaleDownNow(broken, out, 720));
    EXPECT_FALSE(AvatarPicture::scaleDownNow(dir.filePath(QStringLiteral("missing.png")), out, 720));
    // Two successful calls left two files; the broken and the missing picture must leave nothing
    // behind.
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 2);
}

}  // namespace
