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
