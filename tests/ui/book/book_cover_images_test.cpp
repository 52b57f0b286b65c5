// Book covers: fetched once per address and size, decoded off the UI thread
// to cover the wanted size, and an address that cannot be had is not tried
// again.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QSignalSpy>

#include "imageupload/network_image_cache.h"
#include "support/test_home.h"
#include "support/thin_pictures.h"
#include "ui/base/shell_fixture.h"
#include "ui/book/list/book_cover_images.h"

namespace {

class BookCoverImagesTest : public ShellFixture {
protected:
    void TearDown() override {
        ShellFixture::TearDown();
        NetworkImageCache::resetForTests();
    }

    // A cached picture, left half red and right half blue, under a web address.
    static QString cachedCover(const char* name, const QSize& size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        for (int y = 0; y < size.height(); ++y)
            for (int x = size.width() / 2; x < size.width(); ++x) image.setPixel(x, y, qRgb(0, 0, 255));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QString url = QStringLiteral("https://img.zeltoapp.com/covers/") + QString::fromLatin1(name);
        NetworkImageCache::instance().putFile(url, bytes);
        return url;
    }

    static bool waitUntil(const std::function<bool()>& condition) {
        QDeadlineTimer deadline(30000);
        while (!condition()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    TestHome home;
};

TEST_F(BookCoverImagesTest, ACoverIsDecodedOnceToCoverTheSizeAndKept) {
    BookCoverImages& covers = BookCoverImages::instance();
    QSignalSpy ready(&covers, &BookCoverImages::imageReady);
    // Several covers at once, so decodings overlap on the worker threads.
    QStringList urls;
    for (int i = 0; i < 6; ++i) urls << cachedCover(QStringLiteral("wide%1.png").arg(i).toLatin1().constData(), QSize(400, 100));
    const QSize size(100, 100);
    for (const QString& url : urls) EXPECT_FALSE(covers.image(url, size));  // loading
    for (const QString& url : urls) covers.image(url, size);               // asked twice, loaded once
    ASSERT_TRUE(waitUntil([&] { return ready.count() >= urls.size(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.count(), urls.size());
    for (const QString& url : urls) {
        SCOPED_TRACE(url.toStdString());
        const std::optional<QImage> cover = covers.image(url, size);
        ASSERT_TRUE(cover);
        // Cropped from the middle of the wide picture: red on the left, blue on the right.
        EXPECT_EQ(cover->size(), size);
        EXPECT_EQ(QColor(cover->pixel(10, 50)), QColor(Qt::red));
        EXPECT_EQ(QColor(cover->pixel(90, 50)), QColor(Qt::blue));
        EXPECT_FALSE(covers.failed(url, size));
    }
}

// Covers and avatars of a shared book come from its other members: a long,
// thin picture of a few bytes becomes the cell from its middle, never the
// whole picture scaled to cover it (a 26881x1 GIF covers a 72-pixel cell
// only at 1,935,432 by 72), and a picture of a format no bill picture has
// is not read at all.
TEST_F(BookCoverImagesTest, AThinCoverBecomesTheCellAndOtherFormatsAreNotRead) {
    const auto bytesOf = [](const QImage& image, const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    QImage line(30000, 1, QImage::Format_RGB32);
    line.fill(Qt::red);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool read;
    };
    const Case cases[] = {
        {"a 26881x1 GIF of 35 bytes", thin_pictures::gif(26881, 1), true},
        {"a 1x29999 GIF", thin_pictures::gif(1, 29999), true},
        {"a 30000x1 PNG", bytesOf(line, "PNG"), true},
        {"a 1x30000 JPEG", bytesOf(line.transformed(QTransform().rotate(90)), "JPEG"), true},
        {"a TIFF", bytesOf(QImage(40, 40, QImage::Format_RGB32), "TIFF"), false},
    };
    BookCoverImages& covers = BookCoverImages::instance();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), 0);
        const QString url = QStringLiteral("https://img.zeltoapp.com/covers/thin%1.png").arg(++n);
        NetworkImageCache::instance().putFile(url, c.bytes);
        for (const QSize size : {QSize(72, 72), QSize(150, 150)}) {
            EXPECT_FALSE(covers.image(url, size));
            ASSERT_TRUE(waitUntil([&] { return covers.image(url, size) || covers.failed(url, size); }));
            const std::optional<QImage> cover = covers.image(url, size);
            EXPECT_EQ(cover.has_value(), c.read);
            if (cover) {
                EXPECT_EQ(cover->size(), size);
            }
        }
    }
}

TEST_F(BookCoverImagesTest, AnAddressThatCannotBeHadFailsOnceAndIsNotTriedAgain) {
    BookCoverImages& covers = BookCoverImages::instance();
    const QString url = QStringLiteral("http://127.0.0.1:9/covers/none.png");
    const QSize size(40, 20);
    EXPECT_FALSE(covers.image(url, size));
    ASSERT_TRUE(waitUntil([&] { return covers.failed(url, size); }));
    EXPECT_FALSE(covers.image(url, size));
    EXPECT_TRUE(covers.failed(QStringLiteral("file:///etc/passwd"), size));
}

}  // namespace
